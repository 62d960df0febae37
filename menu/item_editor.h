// The Item editor: one edit of the current Item in place, in the window. It
// works on the current row (YCur) of the window image and writes cell by
// cell through PutCell or PutCurrentRowChar; it never writes outside text
// columns 1..HSize (the width shown), the HotKey column -1 and the MoveKey
// column HSize + 2. Text, spans and classes reach the block only through
// ImageToBlock; HotKey and MoveKey edits go into the block at once. Text
// beyond the columns shown stays where it is.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/menu_block.h"
#include "screen/console.h"
#include "screen/key_codes.h"

// Text columns 1..50 of a row with the HotKey and MoveKey characters: those
// shown as the window shows them, the others as the block holds them.
struct RowSnapshot {
  Cell Text[kItemChars] = {};
  uint8_t HotKey = ' ';
  uint8_t MoveKey = ' ';
};

// The state of one edit, held by the key loop; EditColumn keeps its last
// value after the edit.
struct ItemEditor {
  int EditColumn = 1;    // C: text column of the editing cursor, 1..H
  int SpanFirst = 1;     // F: working first column of the span
  int SpanLast = 1;      // L: working last column of the span
  RowSnapshot EntrySnapshot;
  RowSnapshot CopySnapshot;
  bool CopyPending = false;
  bool Done = false;
};

// One edit of Item YCur, starting with firstKey, until Enter or Esc; only
// while YCur names an Item of at least one text column (else a bell alone).
void EditItem(ItemEditor& editor, KeyCode firstKey);

// ---- The editor's keys ------------------------------------------------------
// Grey keys (character byte E0h), extended keys (character byte 00h) and the
// character keys with a meaning of their own. A grey key missing from its
// table beeps; an extended one is ignored; every other character is typed.

enum class EditAction {
  kNone,             // extended key not in the table: ignored
  kRefuse,           // grey key not in the table: Beep
  kRight,
  kLeft,
  kCtrlRight,
  kCtrlLeft,
  kHome,
  kEnd,
  kToggleInsert,
  kDelete,
  kCommentTyping,    // Ctrl+Insert
  kReferenceTyping,  // Alt+Insert
  kSpanStart,        // Ctrl+Home
  kSpanEnd,          // Ctrl+End
  kCopySpan,         // Alt + a letter key from W to M
  kHotKey,           // Alt+Home
  kMoveKey,          // Alt+End
  kSizeChanged,      // the screen's size changed: the window placed again
  kBackspace,
  kEscape,
  kEnter,
  kType,
  kPaste,            // a paste: its characters typed as keys would type them
};

struct EditKey {
  KeyCode Key;
  EditAction Action;
};

extern const EditKey kGreyEditKeys[];
extern const size_t kGreyEditKeyCount;
extern const EditKey kExtendedEditKeys[];
extern const size_t kExtendedEditKeyCount;

// Alt with a letter-row key from W to M; Alt+Q is left out, so the
// QuitRow's "Q" never becomes a copy source.
constexpr KeyCode kFirstCopyKey = kKeyAltW;
constexpr KeyCode kLastCopyKey = kKeyAltM;

// What the editor does with key.
EditAction EditActionOf(KeyCode key);
