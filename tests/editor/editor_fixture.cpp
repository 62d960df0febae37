/*
 * Runs the Item editor on a console held in memory and reads the outcome back from its cells.
 * Building an EditorWindow draws the menu window and keeps a copy of the grid, Edit feeds the
 * keys, and Row and StrayWrites then inspect the screen. The current block, gPlacement and
 * gWindowImage are shared globals, so a test should finish with one window before it builds
 * another.
 */
#include "tests/editor/editor_fixture.h"

#include <cstdio>
#include <ostream>

#include "platform/start_up.h"
#include "screen/screen_access.h"
#include "tests/support/window_test_util.h"
#include "window/window_geometry.h"
#include "window/window_image.h"

namespace {

uint8_t ClassOfLetter(char a) {
  switch (a) {
    case 'm': case 'M': return kReference;
    case 'd': case 'D': return kComment;
    default: return kCommand;
  }
}

RowState ReadRow(const MemoryConsole& con, int i) {
  const MenuBlock& b = Block();
  const int h = UsedWidth(b);
  // j is a text column counted from 1. The HotKey stands at -1 and the MoveKey at h + 2, which is
  // 12 in a window of 10 columns.
  auto at = [&](int j) {
    return con.GetCell(gPlacement.WinTop + 1 + i, gPlacement.WinLeft + 2 + j);
  };
  RowState r;
  for (int j = 1; j <= h; ++j) {
    r.Text += static_cast<char>(CellChar(at(j)));
    r.Attrs += AttrLetter(CellAttr(at(j)));
  }
  r.Keys += static_cast<char>(CellChar(at(-1)));
  r.Keys += static_cast<char>(CellChar(at(h + 2)));
  const uint16_t cursor = con.GetCursor();
  // The cursor holds its row in the high byte and its column in the low one. Column keeps its
  // default when the cursor is on another row.
  if ((cursor >> 8) == gPlacement.WinTop + 1 + i) r.Column = (cursor & 0xFF) - gPlacement.WinLeft - 2;
  return r;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const RowState& r) {
  return os << "{\"" << r.Text << "\", \"" << r.Attrs << "\", \"" << r.Keys << "\", " << r.Column
            << "}";
}

void SetRow(MenuBlock& b, int n, char hotKey, char moveKey, const std::string& text,
            const std::string& attrs) {
  // A letter gives the class of its column and a capital also puts it in the span: "yyYMDyyyyy"
  // has capitals at k = 2 to 4, so first is 3 and last is 5.
  std::string classes;
  int first = 0, last = 0;
  for (size_t k = 0; k < attrs.size(); ++k) {
    classes += static_cast<char>('0' + ClassOfLetter(attrs[k]));
    if (attrs[k] >= 'A' && attrs[k] <= 'Z') {
      if (first == 0) first = static_cast<int>(k) + 1;
      last = static_cast<int>(k) + 1;
    }
  }
  // Without a capital the span is empty, written as a start one past its end.
  if (first == 0) {
    first = 2;
    last = 1;
  }
  SetItem(b, n, hotKey, moveKey, text, classes, first, last);
}

KeyCode EditorConsole::ReadKey() {
  // The row is recorded before the key is taken, so each entry shows the effect of the keys before
  // it.
  Seen.push_back(ReadRow(*this, ::Block().YCur));
  return MemoryConsole::ReadKey();
}

EditorWindow::EditorWindow(const MenuBlock& block, int rows, int cols)
    : Block(block), Console(rows, cols) {
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      // Neighbouring cells differ both across and down, so text shifted by one cell shows up in a
      // comparison.
      Console.SetCell(r, c, MakeCell(static_cast<uint8_t>('a' + (r + c) % 26), 0x17));
    }
  }
  UseConsole(Console);
  UseMenuBlock(Block);
  StartMenuWindow();
  ShowWindow();
  // Copied only after the window is drawn, so that later differences come from the edit alone.
  Before = Console.Grid;
}

void EditorWindow::Edit(const std::vector<KeyCode>& keys) {
  // The first key goes to EditItem as its argument; queueing it too would make it act twice.
  for (size_t k = 1; k < keys.size(); ++k) Console.Keys.push_back(keys[k]);
  OutputCapture out(&Console);
  EditItem(Editor, keys.empty() ? 0 : keys[0]);
}

RowState EditorWindow::Row(int i) const { return ReadRow(Console, i); }

std::string EditorWindow::StrayWrites() const {
  const int h = UsedWidth(Block);
  std::string out;
  char line[96];
  for (int r = 0; r < Console.Rows(); ++r) {
    for (int c = 0; c < Console.Cols(); ++c) {
      const int i = r - gPlacement.WinTop - 1;
      const int j = c - gPlacement.WinLeft - 2;
      const Cell now = Console.GetCell(r, c);
      // Only the current row's text and two key cells may change; the gaps at columns 0 and h + 1
      // may not.
      const bool editable = i == Block.YCur && (j == -1 || (j >= 1 && j <= h) || j == h + 2);
      if (!editable && now != Before[static_cast<size_t>(r) * Console.Cols() + c]) {
        std::snprintf(line, sizeof line, "screen (%d, %d) changed to %04X\n", r, c, now);
        out += line;
      }
      // Editable cells are compared here too, since the image must follow the screen everywhere in
      // the window.
      const bool inWindow = i >= -1 && i <= Block.VSize + 3 && j >= -2 && j <= h + 3;
      if (inWindow && gWindowImage.Get(i, j) != now) {
        std::snprintf(line, sizeof line, "image (%d, %d) %04X, screen %04X\n", i, j,
                      gWindowImage.Get(i, j), now);
        out += line;
      }
    }
  }
  return out;
}
