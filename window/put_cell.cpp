/*
 * Changes a window cell in the image and on the screen together, so ImageToBlock later reads what
 * is shown.
 */
#include "platform/start_up.h"
#include "screen/screen_access.h"
#include "window/window_geometry.h"
#include "window/window_image.h"

void PutCell(int i, int j, Cell cell) {
  gWindowImage.Set(i, j, cell);
  SetScreenCell(ScreenRowOf(i), ScreenColOf(j), cell);
}

void PutCurrentRowChar(uint8_t ch, uint8_t attr, int j) { PutCell(Block().YCur, j, MakeCell(ch, attr)); }
