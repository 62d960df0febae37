// The mouse, pastes and the cursor on the selected line, in the key loop on
// the in-memory console: clicks, the wheel, the QuitRow, frame drags; pastes
// typed by the editor; the pointer on only while the window is up and of no
// use in the editor, the hot-key cell and the move mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/run_menu.h"
#include "platform/start_up.h"
#include "screen/key_codes.h"
#include "screen/screen_access.h"
#include "tests/support/key_script.h"
#include "tests/support/window_test_util.h"
#include "window/window_geometry.h"
#include "window/window_image.h"

namespace {

// Three Items keyed D, C, E on a 12 x 30 screen; the window at its place.
MenuBlock ThreeItems(uint8_t flag, int yCur = 1) {
  MenuBlock b = MakeBlock(8, 3, flag, 2, 1, yCur);
  SetItem(b, 1, 'D', 'D', "dir");
  SetItem(b, 2, 'C', 'C', "cd");
  SetItem(b, 3, 'E', 'E', "edit");
  return b;
}

// A console and a block bound, the window placed: events can name the
// window's cells before the run.
struct MenuRun {
  explicit MenuRun(uint8_t flag, int yCur = 1, int rows = 12) : B(ThreeItems(flag, yCur)), Con(rows, 30) {
    Con.Fill(MakeCell('.', 0x07));
    UseConsole(Con);
    UseMenuBlock(B);
    ReadScreenInfo();
    PlaceWindow();
  }
  // A mouse event on window cell (i, j).
  void Mouse(MouseKind kind, int i, int j, bool modified = false) {
    MouseEvent m;
    m.Kind = kind;
    m.Row = ScreenRowOf(i);
    m.Col = ScreenColOf(j);
    m.Modified = modified;
    Con.QueueMouse(m);
  }
  void Click(int i, int j, bool modified = false) {
    Mouse(MouseKind::kPress, i, j, modified);
    Mouse(MouseKind::kRelease, i, j, modified);
  }
  void Go() {
    OutputCapture out(&Con);
    RunMenuProgram();
    EXPECT_TRUE(Con.Keys.empty()) << "keys left over";
  }
  // CommandLine without the Item's trailing blanks.
  std::string Command() const {
    std::string c = CommandLineText(B);
    return c.substr(0, c.find_last_not_of(' ') + 1);
  }
  bool Ended() const { return (B.Flag & kEnd) != 0; }

  MenuBlock B;
  MemoryConsole Con;
};

constexpr int kQuitRow = 5;  // VSize + 2

TEST(Pointer, ClicksTheWheelAndTheQuitRow) {
  struct Case {
    const char* Name;
    uint8_t Flag;
    void (*Events)(MenuRun&);
    const char* Keys;  // after the events
    const char* Command;
    bool End;
    int Bells;
  } cases[] = {
      {"a click selects, Enter runs", 0, [](MenuRun& r) { r.Click(3, 2); }, "Enter", "/C edit", false, 0},
      {"a second click runs", 0, [](MenuRun& r) { r.Click(3, 2); r.Click(3, 5); }, "", "/C edit", false, 0},
      {"a click on the selected Item runs", 0, [](MenuRun& r) { r.Click(1, 0); }, "", "/C dir", false, 0},
      {"under JustExec one click runs", kJustExec, [](MenuRun& r) { r.Click(2, 9); }, "", "/C cd", false, 0},
      {"a click on the QuitRow quits", 0, [](MenuRun& r) { r.Click(kQuitRow, 1); }, "", "/C old", true, 0},
      {"released elsewhere: selected only", 0,
       [](MenuRun& r) {
         r.Mouse(MouseKind::kPress, 1, 2);
         r.Mouse(MouseKind::kRelease, 2, 2);
       },
       "Enter", "/C dir", false, 0},
      {"a key between press and release", 0,
       [](MenuRun& r) {
         r.Mouse(MouseKind::kPress, 1, 2);
         r.Con.Keys.push_back(kKeyPgDn);
         r.Mouse(MouseKind::kRelease, 1, 2);
       },
       "Enter", "/C dir", false, 0},
      {"the wheel moves the selection", 0,
       [](MenuRun& r) {
         r.Mouse(MouseKind::kWheelDown, 0, 0);
         r.Mouse(MouseKind::kWheelDown, 0, 0);
       },
       "Enter", "/C edit", false, 0},
      {"the wheel goes round to the QuitRow", 0, [](MenuRun& r) { r.Mouse(MouseKind::kWheelUp, 1, 1); }, "Enter",
       "/C old", true, 0},
      {"a Shift click is the terminal's", 0, [](MenuRun& r) { r.Click(3, 2, true); }, "Enter", "/C dir", false, 0},
      {"outside the window, the separator row", 0,
       [](MenuRun& r) {
         r.Click(-3, 0);
         r.Click(4, 2);
         r.Click(0, 2);
         r.Mouse(MouseKind::kPress, 2, 2);
         r.Con.Mice.back().Button = 2;  // the right button
       },
       "Enter", "/C dir", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MenuRun r(c.Flag);
    r.B.CommandLineLen = 3;
    r.B.CommandLine[0] = 'o';
    r.B.CommandLine[1] = 'l';
    r.B.CommandLine[2] = 'd';
    c.Events(r);
    QueueKeys(r.Con, c.Keys);
    r.Go();
    EXPECT_EQ(r.Command(), c.Command);
    EXPECT_EQ(r.Ended(), c.End);
    EXPECT_EQ(r.Con.Bells, c.Bells);
    EXPECT_FALSE(r.Con.PointerInput) << "off once the window is gone";
    ASSERT_FALSE(r.Con.PointerChanges.empty());
    EXPECT_TRUE(r.Con.PointerChanges.front());
  }
}

// On a screen too small for the window the pointer finds the lines as they
// are shown: the QuitRow stands right below the Items shown, and choosing it
// leaves VSize + 2 of the whole menu in the block.
TEST(Pointer, OnAReducedWindowTheLinesAreThoseShown) {
  for (int yCur : {1, 3}) {  // Item 3 is not shown: it stands on the QuitRow
    SCOPED_TRACE(yCur);
    MenuRun r(0, yCur, 7);
    ASSERT_EQ(gPlacement.ShownVSize, 2);
    r.Click(2, 1);  // selects Item 2
    r.Click(4, 1);  // the QuitRow as shown
    r.Go();
    EXPECT_TRUE(r.Ended());
    EXPECT_EQ(r.B.YCur, 5) << "the QuitRow of the whole menu";
    EXPECT_EQ(r.B.VSize, 3) << "the block keeps every Item";
  }
}

// A press on the frame drags the window: it follows the pointer, stays on the
// screen, and anchors toward the way it went; F2 and the run store it.
TEST(Pointer, DraggingTheFrameMovesTheWindow) {
  MenuRun r(kLastLeft | kLastUp);
  const WindowPlacement start = gPlacement;
  r.Mouse(MouseKind::kPress, -1, 3);  // the top frame line
  MouseEvent drag;
  drag.Kind = MouseKind::kDrag;
  drag.Row = ScreenRowOf(-1) + 2;  // two rows down, three columns right
  drag.Col = ScreenColOf(3) + 3;
  r.Con.QueueMouse(drag);
  drag.Col += 40;  // far past the right edge: kept on the screen
  r.Con.QueueMouse(drag);
  MouseEvent release = drag;
  release.Kind = MouseKind::kRelease;
  r.Con.QueueMouse(release);
  QueueKeys(r.Con, "Enter");
  r.Go();
  EXPECT_EQ(gPlacement.WinTop, start.WinTop + 2);
  EXPECT_EQ(gPlacement.WinRightGap, 0);
  EXPECT_EQ(gPlacement.WinLeft, start.WinLeft + start.WinRightGap);
  EXPECT_EQ(r.B.Flag & (kLastLeft | kLastUp), 0) << "anchored toward the bottom right";
  EXPECT_EQ(r.B.HMargin, 0) << "stored from the right edge when the Item ran";
  EXPECT_EQ(r.B.VMargin, gPlacement.WinBottomGap);
  EXPECT_EQ(r.Command(), "/C dir");
  EXPECT_EQ(r.Con.Bells, 0) << "a drag at the edge is quiet";
}

// A key during a drag ends it; it does nothing else.
TEST(Pointer, AKeyEndsADrag) {
  MenuRun r(kLastLeft | kLastUp);
  const WindowPlacement start = gPlacement;
  r.Mouse(MouseKind::kPress, 1, -2);  // the left frame line
  MouseEvent drag;
  drag.Kind = MouseKind::kDrag;
  drag.Row = ScreenRowOf(1) + 1;
  drag.Col = ScreenColOf(-2);
  r.Con.QueueMouse(drag);
  QueueKeys(r.Con, "Down Enter");  // Down ends the drag; Enter runs Item 1
  r.Go();
  EXPECT_EQ(gPlacement.WinTop, start.WinTop + 1);
  EXPECT_EQ(gPlacement.WinLeft, start.WinLeft);
  EXPECT_EQ(r.B.Flag & (kLastLeft | kLastUp), kLastLeft) << "down: no longer anchored at the top";
  EXPECT_EQ(r.Command(), "/C dir");
}

// In the editor, the hot-key cell and the move mode the mouse has no use:
// nothing happens in the editor and the move mode, the hot-key cell refuses
// it as any key that is no Alt letter.
TEST(Pointer, NoUseInTheEditorTheKeyCellsAndTheMoveMode) {
  MenuRun r(kInsert);
  QueueKeys(r.Con, "Home x");
  r.Click(2, 3);
  QueueKeys(r.Con, "Enter AltHome");
  r.Click(2, 3);
  QueueKeys(r.Con, "Enter CtrlF5");
  r.Click(2, 3);
  QueueKeys(r.Con, "Enter Enter");
  r.Go();
  EXPECT_EQ(r.Command(), "/C xdir");
  EXPECT_EQ(HotKey(r.B, 1), 'D');
  EXPECT_EQ(r.Con.Bells, 1) << "the hot-key cell's refusal only";
}

// A paste is typed into the current Item as typed keys would be, in the
// current class, the span replaced first; what the console dropped of it
// (the rest after a line end) rings once; on the QuitRow it is refused.
TEST(Pointer, PastesAreTypedIntoTheItem) {
  {
    MenuRun r(kInsert);
    r.Con.QueuePaste("ab");  // the span's "d" gives way to them
    QueueKeys(r.Con, "CtrlInsert");
    r.Con.QueuePaste("zz\r", true);  // a CR the console left in is a character, never Enter
    QueueKeys(r.Con, "Enter Enter");
    r.Go();
    std::string text;
    for (int j = 1; j <= 8; ++j) text += static_cast<char>(ItemChar(r.B, 1, j));
    EXPECT_EQ(text, "abzz\r ir");
    const uint8_t classes[] = {kCommand, kCommand, kComment, kComment, kComment, kCommand};
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(GetCharClass(r.B, 1, j), classes[j - 1]) << j;
    EXPECT_EQ(r.Con.Bells, 1) << "the cut paste";
  }
  {
    MenuRun r(0, kQuitRow);
    r.Con.QueuePaste("ab");
    QueueKeys(r.Con, "Enter");
    r.Go();
    EXPECT_TRUE(r.Ended());
    EXPECT_EQ(r.Con.Bells, 1);
  }
}

// While the menu waits for a key, the hidden cursor stands on the current
// line's marker and the console knows the selected line; after the run the
// cursor is back where it was.
class CursorWatch : public MemoryConsole {
 public:
  CursorWatch() : MemoryConsole(12, 30) {}
  KeyCode ReadKey() override {
    Cursors.push_back(Cursor);
    Rows.push_back(SelectionRow);
    Firsts.push_back(SelectionFirst);
    Lasts.push_back(SelectionLast);
    Hidden.push_back((Shape & 0x2000) != 0);
    return MemoryConsole::ReadKey();
  }
  std::vector<uint16_t> Cursors;
  std::vector<int> Rows, Firsts, Lasts;
  std::vector<bool> Hidden;
};

TEST(Pointer, HiddenCursorOnTheSelectedLineWhileWaiting) {
  MenuBlock b = ThreeItems(0, 2);
  CursorWatch con;
  con.Cursor = (11 << 8) | 4;
  QueueKeys(con, "Down Down Enter");
  UseConsole(con);
  UseMenuBlock(b);
  OutputCapture out(&con);
  RunMenuProgram();
  const int lines[] = {2, 3, kQuitRow};
  ASSERT_EQ(con.Cursors.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(con.Hidden[k]);
    EXPECT_EQ(con.Cursors[k], ScreenRowOf(lines[k]) << 8 | ScreenColOf(0));
    EXPECT_EQ(con.Rows[k], ScreenRowOf(lines[k]));
    EXPECT_EQ(con.Firsts[k], ScreenColOf(-1));
    EXPECT_EQ(con.Lasts[k], ScreenColOf(b.HSize + 2));
  }
  EXPECT_EQ(con.SelectionRow, -1) << "no selection once the window is gone";
  EXPECT_EQ(con.Cursor, (11 << 8) | 4);
}

}  // namespace
