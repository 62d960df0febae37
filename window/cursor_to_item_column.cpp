#include "common/start_up.h"
#include "screen/screen_access.h"
#include "window/window_geometry.h"

void CursorToItemColumn(int j) {
  int column = gPlacement.WinLeft + 2 + j;
  int row = gPlacement.WinTop + 1 + Block().YCur;
  SetCursor(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
}
