/*
 * Finds a row's span by bit 15 of its window cells and sets the editor's working span from it.
 */
#include "platform/start_up.h"
#include "menu/item_editor.h"
#include "window/window_image.h"

int EditWidth() { return UsedWidth(Block()); }

Cell RowCell(int j) { return gWindowImage.Get(Block().YCur, j); }

RowSpan FindRowSpan(int i) {
  const int h = EditWidth();
  // Stays as it is when no cell is marked, so that Last - First + 1 gives a length of 0.
  RowSpan span{1, 0};
  for (int j = 1; j <= h; ++j) {
    if (gWindowImage.Get(i, j) & 0x8000) {
      span.First = j;
      break;
    }
  }
  for (int j = h; j >= 1; --j) {
    if (gWindowImage.Get(i, j) & 0x8000) {
      span.Last = j;
      break;
    }
  }
  return span;
}

void TakeWorkingSpan(ItemEditor& e) {
  const RowSpan span = FindRowSpan(Block().YCur);
  e.SpanFirst = span.First;
  // A row without a marked cell gets the working span [1, 1].
  e.SpanLast = span.Last == 0 ? 1 : span.Last;
}
