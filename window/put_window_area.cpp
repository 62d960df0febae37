/*
 * Copies a window-shaped buffer to the screen at the current placement.
 */
#include "platform/start_up.h"
#include "screen/screen_access.h"
#include "window/window_geometry.h"
#include "window/window_image.h"

void PutWindowArea(const WindowBuffer& buffer) {
  const MenuBlock& b = Block();
  // The frame is included: VSize 10 gives rows -1 to 13, 15 in all.
  for (int i = -1; i <= b.VSize + 3; ++i) {
    for (int j = -2; j <= b.HSize + 3; ++j) {
      SetScreenCell(ScreenRowOf(i), ScreenColOf(j), buffer.Get(i, j));
    }
  }
}
