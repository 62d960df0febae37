#include "platform/start_up.h"
#include "menu/item_editor.h"
#include "screen/screen_access.h"
#include "window/window_image.h"

namespace {

// Columns c..H-1 take their right neighbour; column H becomes a blank
// Command cell.
void ShiftRowLeft(int c) {
  const int i = Block().YCur;
  const int h = EditWidth();
  for (int r = c; r <= h - 1; ++r) PutCell(i, r, RowCell(r + 1));
  PutCell(i, h, MakeCell(' ', gStartUp.FrameColour));
}

// The span's only cell is blanked, never removed.
void BlankSpanCell(int c) {
  PutCurrentRowChar(' ', static_cast<uint8_t>(gStartUp.FrameColour | 0x80), c);
}

}  // namespace

void DeleteAtCursor(ItemEditor& e) {
  int& c = e.EditColumn;
  int& f = e.SpanFirst;
  int& l = e.SpanLast;
  if (f == l && c == f) {
    BlankSpanCell(c);
    return;
  }
  ShiftRowLeft(c);
  if (c < f) --f;
  if (c == l) {
    // On the span's last column the cursor follows the span's end.
    --c;
    --l;
  }
  if (c < l) --l;
}

void DeleteBeforeCursor(ItemEditor& e) {
  int& c = e.EditColumn;
  int& f = e.SpanFirst;
  int& l = e.SpanLast;
  if (c <= 1 || c == f) {
    Beep();
    return;
  }
  --c;
  if (f == l && c == f) {
    BlankSpanCell(c);
    return;
  }
  ShiftRowLeft(c);
  if (c < f) --f;
  if (c <= l) --l;
}
