#include "menu/edit_item.h"

#include "platform/start_up.h"
#include "menu/editor_keys.h"
#include "menu/item_editor.h"
#include "screen/screen_access.h"
#include "window/window_geometry.h"
#include "window/window_image.h"

ItemEditor gItemEditor;

namespace {

void ToggleTyping(uint8_t colour, uint8_t mode) {
  // A second press of the same key goes back to Command typing.
  SetCursorMode(gTypingColour == colour ? 1 : mode);
}

// One key of the edit, by the editor's key tables.
void HandleEditKey(ItemEditor& e, KeyCode key) {
  const int h = EditWidth();
  int& c = e.EditColumn;
  switch (EditActionOf(key)) {
    case EditAction::None:
      break;
    case EditAction::Refuse:
      Beep();
      break;
    case EditAction::Right:  // wraps inside the span
      c = c < e.SpanLast ? c + 1 : e.SpanFirst;
      break;
    case EditAction::Left:
      c = c > e.SpanFirst ? c - 1 : e.SpanLast;
      break;
    case EditAction::CtrlRight:  // wraps over the whole text
      c = c < h ? c + 1 : 1;
      break;
    case EditAction::CtrlLeft:
      c = c > 1 ? c - 1 : h;
      break;
    case EditAction::Home:
      c = e.SpanFirst;
      break;
    case EditAction::End:
      c = e.SpanLast;
      break;
    case EditAction::ToggleInsert:
      Block().Flag ^= kInsert;
      SetCursorMode(1);
      break;
    case EditAction::Delete:
      DeleteAtCursor(e);
      break;
    case EditAction::CommentTyping:
      ToggleTyping(8, 3);
      break;
    case EditAction::ReferenceTyping:
      ToggleTyping(5, 2);
      break;
    case EditAction::SpanStart:
      StartSpanAtCursor(e);
      break;
    case EditAction::SpanEnd:
      EndSpanAtCursor(e);
      break;
    case EditAction::CopySpan:
      CopySpan(e, key);
      break;
    case EditAction::HotKey:
      EditHotKey();
      break;
    case EditAction::MoveKey:
      EditMoveKey();
      break;
    case EditAction::Backspace:
      DeleteBeforeCursor(e);
      break;
    case EditAction::Escape:
      EscapeEdit(e);
      break;
    case EditAction::Enter:
      e.Done = true;
      break;
    case EditAction::Type:
      TypeItemChar(e, static_cast<uint8_t>(key >> 8));
      break;
  }
}

}  // namespace

void EditItem(KeyCode firstKey) {
  const MenuBlock& b = Block();
  // The main loop calls only on an Item row; a row without text columns
  // (HSize 0 on a screen narrower than the bare frame) has nothing to edit.
  if (b.YCur < 1 || b.YCur > UsedItems(b) || EditWidth() < 1) {
    Beep();
    return;
  }
  ItemEditor& e = gItemEditor;
  e.Done = false;
  e.CopyPending = false;
  TakeRowSnapshot(e.EntrySnapshot);
  SetCursorMode(1);
  const RowSpan span = FindRowSpan(b.YCur);
  e.SpanFirst = span.First;
  e.SpanLast = span.Last;
  // A key with a character of its own replaces the span's contents. A row
  // without a span cell keeps its text: there is nothing to replace, and
  // the key acts on the span [1, 1] as every other key does.
  const int ch = firstKey >> 8;
  if (ch != 0x00 && ch != 0xE0 && span.Last != 0) ReplaceSpanByBlank(e);
  e.EditColumn = e.SpanFirst;
  if (e.SpanLast == 0) e.SpanLast = 1;

  KeyCode key = firstKey;
  for (;;) {
    HandleEditKey(e, key);
    CursorToItemColumn(e.EditColumn);
    if (e.Done) break;
    key = ReadKey();
  }
  SetCursorMode(0);
}
