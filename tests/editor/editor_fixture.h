// A menu window on the in-memory console for the Item editor's tests: rows
// written as text plus attribute letters, the window built and shown, and
// the current row read back from the screen, also at every key read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/menu_block.h"
#include "menu/item_editor.h"
#include "tests/support/memory_console.h"

// A row as the tests write it: the text columns, one attribute letter per
// column (y Command, m Reference, d Comment; upper case inside the span, as
// AttrLetter gives them), and the HotKey and MoveKey characters.
struct RowState {
  std::string Text;
  std::string Attrs;
  std::string Keys;  // HotKey then MoveKey
  int Column = 0;    // the cursor's text column (0 when not asked for)
  bool operator==(const RowState& o) const {
    return Text == o.Text && Attrs == o.Attrs && Keys == o.Keys && Column == o.Column;
  }
};
std::ostream& operator<<(std::ostream& os, const RowState& r);

// Item n's text, classes and span from a text and its attribute letters;
// without an upper-case letter the Item's span is empty (start 2, end 1).
void SetRow(MenuBlock& b, int n, char hotKey, char moveKey, const std::string& text,
            const std::string& attrs);

// Keeps the current row as it was each time a key is read.
class EditorConsole : public MemoryConsole {
 public:
  using MemoryConsole::MemoryConsole;
  KeyCode ReadKey() override;
  std::vector<RowState> Seen;
};

// The window of `block` built and shown on a console of rows x cols filled
// with a pattern, so any cell written outside the window shows.
struct EditorWindow {
  EditorWindow(const MenuBlock& block, int rows = 12, int cols = 30);
  // Runs EditItem on Editor with keys[0] as the first key and the rest queued.
  void Edit(const std::vector<KeyCode>& keys);
  // Row i as the screen shows it; the cursor column on the current row.
  RowState Row(int i) const;
  // Screen cells that differ from the screen before Edit, other than the
  // current row's HotKey, text and MoveKey cells ("" when none); also every
  // window cell whose image differs from the screen.
  std::string StrayWrites() const;

  MenuBlock Block;
  EditorConsole Console;
  ItemEditor Editor;
  std::vector<Cell> Before;
};
