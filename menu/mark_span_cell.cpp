#include "menu/item_editor.h"
#include "window/window_image.h"

void MarkSpanCell(int i, int j) {
  Cell cell = gWindowImage.Get(i, j) | 0x8000;
  // A Comment cell on the span's dark grey is black (80h), not 88h.
  if (CellAttr(cell) == 0x88) cell &= 0xF7FF;
  PutCell(i, j, cell);
}

void UnmarkSpanCell(int i, int j) {
  Cell cell = gWindowImage.Get(i, j) & 0x7FFF;
  // Off the span a black Comment cell is dark grey again (08h).
  if (CellAttr(cell) == 0x00) cell |= 0x0800;
  PutCell(i, j, cell);
}
