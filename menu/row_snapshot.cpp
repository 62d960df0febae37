/*
 * Copies the current row's text and key cells into a snapshot and puts them back later.
 */
#include "platform/start_up.h"
#include "menu/item_editor.h"
#include "window/window_image.h"

void TakeRowSnapshot(RowSnapshot& s) {
  const int h = EditWidth();
  for (int j = 1; j <= h; ++j) s.Text[j - 1] = RowCell(j);
  s.HotKey = CellChar(RowCell(-1));
  s.MoveKey = CellChar(RowCell(h + 2));
}

void PutRowSnapshotBack(const RowSnapshot& s) {
  MenuBlock& b = Block();
  const int i = b.YCur;
  const int h = EditWidth();
  for (int j = 1; j <= h; ++j) PutCell(i, j, s.Text[j - 1]);
  // The snapshot holds only the key characters, so their colours come from the constants.
  PutCell(i, -1, MakeCell(s.HotKey, kHotKeyAttr));
  PutCell(i, h + 2, MakeCell(s.MoveKey, kMoveKeyAttr));
  HotKey(b, i) = s.HotKey;
  MoveKey(b, i) = s.MoveKey;
}
