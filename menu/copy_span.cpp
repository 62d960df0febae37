#include "platform/start_up.h"
#include "menu/item_editor.h"
#include "screen/screen_access.h"
#include "window/window_image.h"

void CopySpan(ItemEditor& e, KeyCode key) {
  MenuBlock& b = Block();
  const int i = b.YCur;
  const int h = EditWidth();
  int& c = e.EditColumn;
  uint8_t s = 0;
  // Only an Item row is a source; the QuitRow's "Q" is never asked for here.
  if (!FindItemByHotKey(b, AltKeyLetter(key), s) || s < 1 || s > UsedItems(b)) {
    Beep();
    return;
  }
  if (c < e.SpanFirst || c > e.SpanLast) {  // the cursor must stand in the span
    Beep();
    return;
  }
  e.CopyPending = true;
  TakeRowSnapshot(e.CopySnapshot);
  const RowSpan source = FindRowSpan(s);
  const int n = source.Last - source.First + 1;  // 0 when the source has no span
  if (b.Flag & kInsert) {
    for (int r = h - n; r >= c; --r) PutCell(i, r + n, RowCell(r));
  }
  // The source is read whole before any cell is written: when it is this
  // row, cell-by-cell reading would meet cells the copy has just written
  // and repeat them. In insert mode it is the row after the shift.
  Cell cells[kItemChars];
  for (int k = 0; k < n && k < kItemChars; ++k) cells[k] = gWindowImage.Get(s, source.First + k);
  int last = c + source.Last - source.First;
  if (last > h) last = h;
  for (int r = c; r <= last; ++r) PutCell(i, r, cells[r - c]);
  c = last;
  if (c < h) ++c;
  TakeWorkingSpan(e);
}
