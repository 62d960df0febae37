/*
 * Puts the cursor on window column j of row YCur, converted through gPlacement.
 */
#include "platform/start_up.h"
#include "screen/screen_access.h"
#include "window/window_geometry.h"

void CursorToItemColumn(int j) {
  SetCursor(static_cast<uint8_t>(ScreenColOf(j)), static_cast<uint8_t>(ScreenRowOf(Block().YCur)));
}
