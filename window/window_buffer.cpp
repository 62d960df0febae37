/*
 * Holds the window buffers; outside the array Get gives a blank and Set drops the write.
 */
#include "window/window_image.h"

WindowBuffer gWindowImage;
WindowBuffer gWindowBackground;
ScreenImage gScreenCopy;
uint8_t gTypingColour = 6;

Cell WindowBuffer::Get(int i, int j) const {
  // Window coordinates become array indexes: the corner (-1, -2) is Cells[0][0].
  int r = i + 1;
  int c = j + 2;
  if (r < 0 || r >= kRows || c < 0 || c >= kCols) return kBlankCell;
  return Cells[r][c];
}

void WindowBuffer::Set(int i, int j, Cell cell) {
  int r = i + 1;
  int c = j + 2;
  if (r < 0 || r >= kRows || c < 0 || c >= kCols) return;
  Cells[r][c] = cell;
}
