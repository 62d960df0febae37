#include "platform/start_up.h"
#include "menu/item_editor.h"
#include "window/window_image.h"

void TypeItemChar(ItemEditor& e, uint8_t ch) {
  const int i = Block().YCur;
  const int h = EditWidth();
  int& c = e.EditColumn;
  int& f = e.SpanFirst;
  int& l = e.SpanLast;
  if (Block().Flag & kInsert) {
    // The span would be pushed past the last column: nothing, not even a bell.
    if (c < f && f >= h) return;
    for (int r = h; r >= c + 1; --r) PutCell(i, r, RowCell(r - 1));
    PutCurrentRowChar(ch, gTypingColour, c);
    if (f <= c && c <= l) MarkSpanCell(i, c);
    if (c < f) ++f;
    if (c <= l && l < h) ++l;
    if (c < h) ++c;
    return;
  }
  PutCurrentRowChar(ch, gTypingColour, c);
  if (f <= c && c <= l) MarkSpanCell(i, c);
  // On the span's last column the cursor stays: the next character
  // overwrites the same cell.
  if (c < h && c != l) ++c;
}
