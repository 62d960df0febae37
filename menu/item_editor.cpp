// The Item editor: the key table, the edit's loop, and its steps in the order
// the keys reach them. Notation as in the contracts: H = the text width,
// C = EditColumn, F = SpanFirst, L = SpanLast.
#include "menu/item_editor.h"

#include "platform/start_up.h"
#include "screen/screen_access.h"
#include "window/window_geometry.h"
#include "window/window_image.h"

// ---- The keys ---------------------------------------------------------------

const EditKey kGreyEditKeys[] = {
    {kKeyRight, EditAction::kRight},         {kKeyLeft, EditAction::kLeft},
    {kKeyCtrlRight, EditAction::kCtrlRight}, {kKeyCtrlLeft, EditAction::kCtrlLeft},
    {kKeyHome, EditAction::kHome},           {kKeyEnd, EditAction::kEnd},
    {kKeyInsert, EditAction::kToggleInsert}, {kKeyDelete, EditAction::kDelete},
    {kKeyCtrlInsert, EditAction::kCommentTyping},
    {kKeyCtrlHome, EditAction::kSpanStart},  {kKeyCtrlEnd, EditAction::kSpanEnd},
};
const size_t kGreyEditKeyCount = sizeof kGreyEditKeys / sizeof kGreyEditKeys[0];

const EditKey kExtendedEditKeys[] = {
    {kKeyAltInsert, EditAction::kReferenceTyping},
    {kKeyAltHome, EditAction::kHotKey},
    {kKeyAltEnd, EditAction::kMoveKey},
    {kKeySizeChanged, EditAction::kSizeChanged},
    {kKeyPaste, EditAction::kPaste},
};
const size_t kExtendedEditKeyCount = sizeof kExtendedEditKeys / sizeof kExtendedEditKeys[0];

// The action of key: a grey key by its table (else Refuse), an extended key by
// the copy range and its table (else None), a character by its byte.
EditAction EditActionOf(KeyCode key) {
  const uint8_t ch = KeyChar(key);
  if (ch == kGreyKeyChar) {
    for (size_t n = 0; n < kGreyEditKeyCount; ++n) {
      if (kGreyEditKeys[n].Key == key) return kGreyEditKeys[n].Action;
    }
    return EditAction::kRefuse;
  }
  if (ch == kExtendedKeyChar) {
    if (key >= kFirstCopyKey && key <= kLastCopyKey) return EditAction::kCopySpan;
    for (size_t n = 0; n < kExtendedEditKeyCount; ++n) {
      if (kExtendedEditKeys[n].Key == key) return kExtendedEditKeys[n].Action;
    }
    return EditAction::kNone;
  }
  // By the character alone: Ctrl+H, Ctrl+[ and Ctrl+M act as the keys.
  switch (ch) {
    case KeyChar(kKeyBackspace): return EditAction::kBackspace;
    case KeyChar(kKeyEsc): return EditAction::kEscape;
    case KeyChar(kKeyEnter): return EditAction::kEnter;
    default: return EditAction::kType;
  }
}

namespace {

// The steps below, in the order of this file.
void HandleEditKey(ItemEditor& e, KeyCode key);
int EditWidth();
Cell RowCell(int j);
struct RowSpan {
  int First;
  int Last;
};
RowSpan FindRowSpan(int i);
void MarkSpanCell(int i, int j);
void UnmarkSpanCell(int i, int j);
void TakeWorkingSpan(ItemEditor& e);
void ReplaceSpanByBlank(ItemEditor& e);
void DeleteAtCursor(ItemEditor& e);
void DeleteBeforeCursor(ItemEditor& e);
bool TypeItemChar(ItemEditor& e, uint8_t ch);
void TypePaste(ItemEditor& e);
void StartSpanAtCursor(ItemEditor& e);
void EndSpanAtCursor(ItemEditor& e);
void CopySpan(ItemEditor& e, KeyCode key);
void TakeRowSnapshot(RowSnapshot& s);
void PutRowSnapshotBack(const RowSnapshot& s);
void EscapeEdit(ItemEditor& e);
void EditHotKey(ItemEditor& e);
void EditMoveKey(ItemEditor& e);
void FollowSizeChange(ItemEditor& e);

}  // namespace

// ---- The edit ---------------------------------------------------------------

// Snapshot, Command typing, the working span (replaced by the first key with
// a character of its own), then one key after another until Done.
void EditItem(ItemEditor& e, KeyCode firstKey) {
  const MenuBlock& b = Block();
  // The main loop calls only on an Item row; a row without text columns
  // (HSize 0 on a screen narrower than the bare frame) has nothing to edit.
  if (!CurrentIsItem() || EditWidth() < 1) {
    Beep();
    return;
  }
  e.Done = false;
  e.CopyPending = false;
  TakeRowSnapshot(e.EntrySnapshot);
  SetCursorMode(CursorMode::kCommand);
  const RowSpan span = FindRowSpan(b.YCur);
  e.SpanFirst = span.First;
  e.SpanLast = span.Last;
  // A key with a character of its own replaces the span's contents, and so
  // does a paste, which types characters. A row without a span cell keeps
  // its text: there is nothing to replace, and the key acts on the span
  // [1, 1] as every other key does.
  const uint8_t ch = KeyChar(firstKey);
  const bool typesText = (ch != kExtendedKeyChar && ch != kGreyKeyChar) || firstKey == kKeyPaste;
  if (typesText && span.Last != 0) ReplaceSpanByBlank(e);
  e.EditColumn = e.SpanFirst;
  if (e.SpanLast == 0) e.SpanLast = 1;

  KeyCode key = firstKey;
  for (;;) {
    HandleEditKey(e, key);
    CursorToItemColumn(e.EditColumn);
    if (e.Done) break;
    key = ReadKey();
  }
  SetCursorMode(CursorMode::kHidden);
}

namespace {

// Reference or Comment typing on; a second press of the same key goes back
// to Command typing.
void ToggleTyping(CursorMode mode) {
  SetCursorMode(gCursorMode == mode ? CursorMode::kCommand : mode);
}

// One key of the edit, by the key table.
void HandleEditKey(ItemEditor& e, KeyCode key) {
  const int h = EditWidth();
  int& c = e.EditColumn;
  switch (EditActionOf(key)) {
    case EditAction::kNone:
      break;
    case EditAction::kRefuse:
      Beep();
      break;
    case EditAction::kRight:  // wraps inside the span
      c = c < e.SpanLast ? c + 1 : e.SpanFirst;
      break;
    case EditAction::kLeft:
      c = c > e.SpanFirst ? c - 1 : e.SpanLast;
      break;
    case EditAction::kCtrlRight:  // wraps over the whole text
      c = c < h ? c + 1 : 1;
      break;
    case EditAction::kCtrlLeft:
      c = c > 1 ? c - 1 : h;
      break;
    case EditAction::kHome:
      c = e.SpanFirst;
      break;
    case EditAction::kEnd:
      c = e.SpanLast;
      break;
    case EditAction::kToggleInsert:
      Block().Flag ^= kInsert;
      SetCursorMode(CursorMode::kCommand);
      break;
    case EditAction::kDelete:
      DeleteAtCursor(e);
      break;
    case EditAction::kCommentTyping:
      ToggleTyping(CursorMode::kComment);
      break;
    case EditAction::kReferenceTyping:
      ToggleTyping(CursorMode::kReference);
      break;
    case EditAction::kSpanStart:
      StartSpanAtCursor(e);
      break;
    case EditAction::kSpanEnd:
      EndSpanAtCursor(e);
      break;
    case EditAction::kCopySpan:
      CopySpan(e, key);
      break;
    case EditAction::kHotKey:
      EditHotKey(e);
      break;
    case EditAction::kMoveKey:
      EditMoveKey(e);
      break;
    case EditAction::kSizeChanged:
      FollowSizeChange(e);
      break;
    case EditAction::kBackspace:
      DeleteBeforeCursor(e);
      break;
    case EditAction::kEscape:
      EscapeEdit(e);
      break;
    case EditAction::kEnter:
      e.Done = true;
      break;
    case EditAction::kType:
      TypeItemChar(e, KeyChar(key));
      break;
    case EditAction::kPaste:
      TypePaste(e);
      break;
  }
}

// ---- The row and its span ---------------------------------------------------

// H: the text width the editor works on, the width the window shows.
int EditWidth() { return gPlacement.ShownHSize; }

// Cell j of the current row.
Cell RowCell(int j) { return gWindowImage.Get(Block().YCur, j); }

// First and last text columns of row i in the span; 1 and 0 when none.
RowSpan FindRowSpan(int i) {
  const int h = EditWidth();
  RowSpan span{1, 0};
  for (int j = 1; j <= h; ++j) {
    if (InSpan(gWindowImage.Get(i, j))) {
      span.First = j;
      break;
    }
  }
  for (int j = h; j >= 1; --j) {
    if (InSpan(gWindowImage.Get(i, j))) {
      span.Last = j;
      break;
    }
  }
  return span;
}

// Puts cell (i, j) into the span (MarkSpan).
void MarkSpanCell(int i, int j) { PutCell(i, j, MarkSpan(gWindowImage.Get(i, j))); }

// Takes cell (i, j) out of the span (UnmarkSpan).
void UnmarkSpanCell(int i, int j) { PutCell(i, j, UnmarkSpan(gWindowImage.Get(i, j))); }

// F and L from the current row's span, L raised to 1 when 0.
void TakeWorkingSpan(ItemEditor& e) {
  const RowSpan span = FindRowSpan(Block().YCur);
  e.SpanFirst = span.First;
  e.SpanLast = span.Last == 0 ? 1 : span.Last;
}

// ---- The first key ----------------------------------------------------------

// The span's contents give way to one blank Command cell at F; the text behind
// the span moves left to follow it, and L := F.
void ReplaceSpanByBlank(ItemEditor& e) {
  const int i = Block().YCur;
  const int h = EditWidth();
  const int gap = e.SpanLast - e.SpanFirst;
  const uint8_t frame = gStartUp.FrameColour;
  for (int r = e.SpanLast; r <= h; ++r) PutCell(i, r - gap, RowCell(r));
  for (int r = h - gap + 1; r <= h; ++r) PutCell(i, r, MakeCell(' ', frame));
  e.SpanLast = e.SpanFirst;
  PutCurrentRowChar(' ', ClassAttribute(kCommand, true, frame), e.SpanFirst);
}

// ---- Delete and Backspace ---------------------------------------------------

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
  PutCurrentRowChar(' ', ClassAttribute(kCommand, true, gStartUp.FrameColour), c);
}

// Delete: the cell under the cursor removed and the row shifted left; the
// span's only cell is blanked instead.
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

// Backspace: the cell left of the cursor removed; refused (a bell) at column
// 1 and at the span's first column.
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

// ---- Typing -----------------------------------------------------------------

// True when a cell of columns first..last (of the row's h) holds a
// character that is no blank: a shift to the right would push it out.
bool TextInColumns(int first, int last) {
  for (int j = first; j <= last; ++j) {
    if (CellChar(RowCell(j)) != ' ') return true;
  }
  return false;
}

// ch in TypingColour at the cursor: inserted (the row shifts right, the span
// grows) or overwriting; a cell in the span stays marked. An insert that
// would push a character that is no blank past the last column is refused
// with a bell: the Item's text loses nothing unseen. False when refused.
bool TypeItemChar(ItemEditor& e, uint8_t ch) {
  const int i = Block().YCur;
  const int h = EditWidth();
  int& c = e.EditColumn;
  int& f = e.SpanFirst;
  int& l = e.SpanLast;
  if (Block().Flag & kInsert) {
    // The span would be pushed past the last column: nothing, not even a bell.
    if (c < f && f >= h) return true;
    if (c < h && TextInColumns(h, h)) {
      Beep();
      return false;
    }
    for (int r = h; r >= c + 1; --r) PutCell(i, r, RowCell(r - 1));
    PutCurrentRowChar(ch, TypingColour(gCursorMode, gStartUp.FrameColour), c);
    if (f <= c && c <= l) MarkSpanCell(i, c);
    if (c < f) ++f;
    if (c <= l && l < h) ++l;
    if (c < h) ++c;
    return true;
  }
  PutCurrentRowChar(ch, TypingColour(gCursorMode, gStartUp.FrameColour), c);
  if (f <= c && c <= l) MarkSpanCell(i, c);
  // On the span's last column the cursor stays: the next character
  // overwrites the same cell.
  if (c < h && c != l) ++c;
  return true;
}

// A paste: each of its characters typed in TypingColour, one after another
// as typed keys would be, up to one the row has no room for (its bell ends
// the paste); one bell when the console dropped the rest of it (what
// followed its first line end, which is never an Enter).
void TypePaste(ItemEditor& e) {
  const PasteText paste = LastPaste();
  for (int k = 0; k < paste.Len; ++k) {
    if (!TypeItemChar(e, paste.Chars[k])) return;
  }
  if (paste.Cut) Beep();
}

// ---- The span's bounds ------------------------------------------------------

// Ctrl+Home: the span starts at the cursor; [C, C] when it ended before it.
void StartSpanAtCursor(ItemEditor& e) {
  const int i = Block().YCur;
  const int c = e.EditColumn;
  const RowSpan span = FindRowSpan(i);
  if (span.First < c) {
    for (int j = span.First; j <= c - 1; ++j) UnmarkSpanCell(i, j);
  } else {
    for (int j = c; j <= span.First - 1; ++j) MarkSpanCell(i, j);
  }
  e.SpanFirst = c;
  e.SpanLast = span.Last;
  if (e.SpanLast < e.SpanFirst) {
    e.SpanLast = e.SpanFirst;
    MarkSpanCell(i, c);
  }
}

// Ctrl+End: the span ends at the cursor; [C, C] when it started after it.
void EndSpanAtCursor(ItemEditor& e) {
  const int i = Block().YCur;
  const int c = e.EditColumn;
  const RowSpan span = FindRowSpan(i);
  if (span.Last > c) {
    for (int j = c + 1; j <= span.Last; ++j) UnmarkSpanCell(i, j);
  } else {
    for (int j = span.Last + 1; j <= c; ++j) MarkSpanCell(i, j);
  }
  e.SpanLast = c;
  e.SpanFirst = span.First;
  if (e.SpanLast < e.SpanFirst) {
    e.SpanFirst = e.SpanLast;
    MarkSpanCell(i, c);
  }
}

// ---- Span copy --------------------------------------------------------------

// Alt + letter: the span of the Item with that hot key copied in at the
// cursor, which must stand in the span; inserted or overwriting, cut at H.
void CopySpan(ItemEditor& e, KeyCode key) {
  MenuBlock& b = Block();
  const int i = b.YCur;
  const int h = EditWidth();
  int& c = e.EditColumn;
  uint8_t s = 0;
  // Only an Item row shown is a source; the QuitRow's "Q" is never asked for here.
  if (!FindShownItemByHotKey(AltKeyLetter(key), s) || s < 1 || s > gPlacement.ShownVSize) {
    Beep();
    return;
  }
  if (c < e.SpanFirst || c > e.SpanLast) {
    Beep();
    return;
  }
  const RowSpan source = FindRowSpan(s);
  const int n = source.Last - source.First + 1;  // 0 when the source has no span
  // Inserted, the copy would push text past the last column: refused.
  if ((b.Flag & kInsert) && n > 0 && TextInColumns(h - n + 1 > c ? h - n + 1 : c, h)) {
    Beep();
    return;
  }
  e.CopyPending = true;
  TakeRowSnapshot(e.CopySnapshot);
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

// ---- Snapshots and Esc ------------------------------------------------------

// The current row's text cells, HotKey and MoveKey into s; the text columns
// the window does not show as the block holds them.
void TakeRowSnapshot(RowSnapshot& s) {
  const MenuBlock& b = Block();
  const int i = b.YCur;
  const int h = EditWidth();
  for (int j = 1; j <= kItemChars; ++j) {
    s.Text[j - 1] = j <= h ? RowCell(j) : MakeCell(ItemChar(b, i, j), CharAttribute(i, j));
  }
  s.HotKey = CellChar(RowCell(-1));
  s.MoveKey = CellChar(RowCell(h + 2));
}

// s back into the current row, its keys into the row and the block. Text
// columns the window no longer shows (the screen shrank since s was taken)
// go back into the block, with the span s has there.
void PutRowSnapshotBack(const RowSnapshot& s) {
  MenuBlock& b = Block();
  const int i = b.YCur;
  const int h = EditWidth();
  for (int j = 1; j <= h; ++j) PutCell(i, j, s.Text[j - 1]);
  PutCell(i, -1, MakeCell(s.HotKey, kHotKeyAttr));
  PutCell(i, h + 2, MakeCell(s.MoveKey, kMoveKeyAttr));
  HotKey(b, i) = s.HotKey;
  MoveKey(b, i) = s.MoveKey;
  const int width = UsedWidth(b);
  if (h >= width) return;
  int first = 0;
  int last = 0;
  for (int j = 1; j <= width; ++j) {
    if (j > h) CellToItemChar(b, i, j, s.Text[j - 1]);
    if (InSpan(s.Text[j - 1])) {
      if (first == 0) first = j;
      last = j;
    }
  }
  Item(b, i).SpanStart = static_cast<uint8_t>(first == 0 ? 1 : first);
  Item(b, i).SpanEnd = static_cast<uint8_t>(last == 0 ? 1 : last);
}

// Esc: undoes the latest span copy; without one it undoes the whole edit,
// the first key's replacement included, and ends it.
void EscapeEdit(ItemEditor& e) {
  if (e.CopyPending) {
    PutRowSnapshotBack(e.CopySnapshot);
  } else {
    PutRowSnapshotBack(e.EntrySnapshot);
    e.Done = true;
  }
  e.CopyPending = false;
  TakeWorkingSpan(e);
}

// ---- HotKey and MoveKey -----------------------------------------------------

// The cursor on the key's cell (the HotKey's, or the MoveKey's when moveKey),
// one key read: an extended key gives its Alt letter (chr 7 when it has
// none), the space bar clears the key, anything else is refused. A size
// change meanwhile places the window again; the key is read anew, or the
// edit ends when its row is no longer shown.
void EditKeyCell(ItemEditor& e, bool moveKey, uint8_t attr, uint8_t& key) {
  const int i = Block().YCur;
  KeyCode k = 0;
  for (;;) {
    CursorToItemColumn(moveKey ? EditWidth() + 2 : -1);
    k = ReadKey();
    if (k != kKeySizeChanged) break;
    FollowSizeChange(e);
    if (e.Done) return;
  }
  if (k == kKeyMouse || k == kKeyPaste) {
    Beep();
    return;
  }
  const int j = moveKey ? EditWidth() + 2 : -1;
  if (KeyChar(k) == kExtendedKeyChar) {
    key = AltKeyLetter(k);
  } else if (k == kKeySpace) {
    key = ' ';
  } else {
    Beep();
    return;
  }
  PutCell(i, j, MakeCell(key, attr));
}

// Alt+grey Home: one key read becomes the current Item's HotKey.
void EditHotKey(ItemEditor& e) { EditKeyCell(e, false, kHotKeyAttr, HotKey(Block(), Block().YCur)); }

// Alt+grey End: one key read becomes the current Item's MoveKey.
void EditMoveKey(ItemEditor& e) { EditKeyCell(e, true, kMoveKeyAttr, MoveKey(Block(), Block().YCur)); }

// ---- A size change ----------------------------------------------------------

// The window placed again for the screen's new size, the Items as edited
// kept; the edit goes on with the cursor shape it had and the span as the
// row now shows it, or ends when the row is no longer shown.
void FollowSizeChange(ItemEditor& e) {
  const CursorMode typing = gCursorMode;
  ShowWindowAgain();
  if (!CurrentIsItem() || EditWidth() < 1) {
    e.Done = true;
    return;
  }
  SetCursorMode(typing == CursorMode::kHidden ? CursorMode::kCommand : typing);
  TakeWorkingSpan(e);
  if (e.EditColumn > EditWidth()) e.EditColumn = EditWidth();
}

}  // namespace
