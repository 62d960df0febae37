// The Item editor's own state and steps: the working span, the cursor
// column, the two snapshots, and the operations EditItem dispatches to.
// Every step works on the current row (YCur) of the window image and writes
// cell by cell through PutCell or PutCurrentRowChar; none writes outside text
// columns 1..EditWidth(), the HotKey column -1 and the MoveKey column
// EditWidth() + 2.
#pragma once
#include <cstdint>

#include "common/menu_block.h"
#include "screen/console.h"

// Text columns 1..H of a row with the HotKey and MoveKey characters.
struct RowSnapshot {
  Cell Text[kItemChars];
  uint8_t HotKey = ' ';
  uint8_t MoveKey = ' ';
};

// The state of one edit; EditColumn keeps its last value after the edit.
struct ItemEditor {
  int EditColumn = 1;    // C: text column of the editing cursor, 1..H
  int SpanFirst = 1;     // F: working first column of the span
  int SpanLast = 1;      // L: working last column of the span
  RowSnapshot EntrySnapshot;
  RowSnapshot CopySnapshot;
  bool CopyPending = false;
  bool Done = false;
};

extern ItemEditor gItemEditor;

// First and last text columns with bit 15 set in a row; 1 and 0 when none.
struct RowSpan {
  int First;
  int Last;
};

// H: the text width the editor works on, HSize kept to the table's 50.
int EditWidth();
// A cell of the current row.
Cell RowCell(int j);

RowSpan FindRowSpan(int i);
// Sets or clears bit 15 of cell (i, j); a Comment cell in the span is 80h,
// outside it 08h.
void MarkSpanCell(int i, int j);
void UnmarkSpanCell(int i, int j);

// F := first, L := last of the current row's span, L raised to 1 when 0.
void TakeWorkingSpan(ItemEditor& e);

// The first key replaces the span's contents by one blank Command cell.
void ReplaceSpanByBlank(ItemEditor& e);

void DeleteAtCursor(ItemEditor& e);      // Delete
void DeleteBeforeCursor(ItemEditor& e);  // Backspace
void TypeItemChar(ItemEditor& e, uint8_t ch);
void StartSpanAtCursor(ItemEditor& e);   // Ctrl+Home
void EndSpanAtCursor(ItemEditor& e);     // Ctrl+End
void CopySpan(ItemEditor& e, KeyCode key);  // Alt + letter
void EscapeEdit(ItemEditor& e);          // Esc

void TakeRowSnapshot(RowSnapshot& s);
void PutRowSnapshotBack(const RowSnapshot& s);

// Alt+grey Home and Alt+grey End: read one key and make it the current
// Item's HotKey or MoveKey, in the block and in the row at once.
void EditHotKey();
void EditMoveKey();
