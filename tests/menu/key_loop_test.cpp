// The key loop: (block, keys) -> (screen cells, block fields, way out). The
// runs of the table are key scripts in tests/fixtures/menu/key_loop.keys.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "menu/run_menu.h"
#include "platform/dos_environment.h"
#include "platform/start_up.h"
#include "screen/key_codes.h"
#include "screen/screen_access.h"
#include "tests/support/key_script.h"
#include "tests/support/window_test_util.h"
#include "window/help_screen.h"
#include "window/window_geometry.h"
#include "window/window_image.h"

namespace {

// A console that keeps the screen as it was when each key was read.
class RecordingConsole : public MemoryConsole {
 public:
  RecordingConsole() : MemoryConsole(12, 30) {}
  KeyCode ReadKey() override {
    Seen.push_back(Grid);
    return MemoryConsole::ReadKey();
  }
  std::vector<std::vector<Cell>> Seen;
};

// Three Items keyed D, C, E; Item 2 refers nowhere. JustExec as given.
MenuBlock ThreeItems(uint8_t flag, int yCur) {
  MenuBlock b = MakeBlock(8, 3, flag, 2, 1, yCur);
  SetItem(b, 1, 'D', 'C', "dir");
  SetItem(b, 2, 'C', 'E', "cd");
  SetItem(b, 3, 'E', 'D', "edit");
  b.CommandLineLen = 3;
  b.CommandLine[0] = 'o';
  b.CommandLine[1] = 'l';
  b.CommandLine[2] = 'd';
  return b;
}

// The "name value" pairs of a field.
std::map<std::string, std::string> Pairs(const ScriptField* f) {
  std::map<std::string, std::string> pairs;
  if (f == nullptr) return pairs;
  for (size_t k = 0; k + 1 < f->Values.size(); k += 2) pairs[f->Values[k].Text] = f->Values[k + 1].Text;
  return pairs;
}

class KeyLoopTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(KeyLoopTest, Runs) {
  const ScriptCase& c = GetParam();
  SCOPED_TRACE(c.Where());
  const ScriptField* keys = c.Find("keys");
  const ScriptField* ycur = c.Find("ycur");
  ASSERT_TRUE(keys != nullptr && ycur != nullptr && ycur->Values.size() == 1);
  std::map<std::string, std::string> want = Pairs(c.Find("expect"));
  ASSERT_EQ(want.size(), 5u) << "expect: end command ycur bells marked";
  const uint8_t flag = c.Find("flag") != nullptr ? kJustExec : 0;
  const ScriptField* menu = c.Find("menu");
  const bool empty = menu != nullptr && !menu->Values.empty() && menu->Values[0].Text == "empty";
  const int start = std::stoi(ycur->Values[0].Text);
  MenuBlock b = empty ? MakeBlock(8, 0, flag, 0, 0, start) : ThreeItems(flag, start);

  RecordingConsole con;
  con.Fill(MakeCell('.', 0x07));
  const std::vector<KeyCode> script = Keys(keys->Rest);
  ASSERT_FALSE(HasFailure()) << "the key script";
  for (KeyCode k : script) con.Keys.push_back(k);
  UseConsole(con);
  UseMenuBlock(b);
  OutputCapture out(&con);
  RunMenuProgram();
  EXPECT_EQ((b.Flag & kEnd) != 0 ? "yes" : "no", want["end"]);
  EXPECT_EQ(CommandLineText(b), want["command"]);
  EXPECT_EQ(std::to_string(b.YCur), want["ycur"]);
  EXPECT_EQ(std::to_string(con.Bells), want["bells"]);
  EXPECT_TRUE(con.Keys.empty());
  ASSERT_EQ(con.Seen.size(), script.size());
  // Where the left marker stood when the last key was read.
  const std::vector<Cell>& last = con.Seen.back();
  int marked = -100;
  for (int i = -1; i <= b.VSize + 3; ++i) {
    int row = gPlacement.WinTop + 1 + i;
    int col = gPlacement.WinLeft + 2;
    if (CellChar(last[static_cast<size_t>(row) * con.Cols() + col]) == kMarkLeft) marked = i;
  }
  EXPECT_EQ(std::to_string(marked), want["marked"]);
}

INSTANTIATE_TEST_SUITE_P(KeyLoop, KeyLoopTest, ::testing::ValuesIn(ReadScriptCases("menu", "key_loop.keys")),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) { return info.param.Name; });

// One Down costs four cells: the two markers off, the two markers on.
TEST(KeyLoop, DownChangesOnlyTheFourMarkerCells) {
  RecordingConsole con;
  con.Fill(MakeCell('.', 0x07));
  con.Keys = {kKeyDown, kKeyEnter};
  MenuBlock b = ThreeItems(0, 1);
  UseConsole(con);
  UseMenuBlock(b);
  OutputCapture out(&con);
  RunMenuProgram();
  ASSERT_EQ(con.Seen.size(), 2u);
  int changed = 0;
  for (size_t k = 0; k < con.Seen[0].size(); ++k) changed += con.Seen[0][k] != con.Seen[1][k];
  EXPECT_EQ(changed, 4);
}

// PgUp and PgDn recolour the window at once; Esc shows what lies behind it;
// F1 with no help file shows the window over the same screen.
TEST(KeyLoop, ModeKeysRedrawTheScreen) {
  const char* env[] = {"GRALLO=/nonexistent-menu-dir", nullptr};
  SetDosEnvironment(env);
  RecordingConsole con;
  con.Fill(MakeCell('.', 0x07));
  QueueKeys(con, "PgUp PgUp PgDn Esc Down F1 F1 Enter");
  MenuBlock b = ThreeItems(0, 1);
  UseConsole(con);
  UseMenuBlock(b);
  OutputCapture out(&con);
  RunMenuProgram();
  SetDosEnvironment(nullptr);
  const auto& s = con.Seen;  // s[k]: the screen when key k was read
  ASSERT_EQ(s.size(), 8u);
  const size_t corner = static_cast<size_t>(gPlacement.WinTop) * con.Cols() + gPlacement.WinLeft;
  EXPECT_EQ(s[0][corner], MakeCell(218, 0x06));
  EXPECT_EQ(s[1][corner], MakeCell(218, 0x02)) << "PgUp: green";
  EXPECT_EQ(s[2], s[1]) << "PgUp again changes nothing";
  EXPECT_EQ(s[3], s[0]) << "PgDn: brown again, span and all";
  EXPECT_EQ(s[4], std::vector<Cell>(s[4].size(), MakeCell('.', 0x07))) << "Esc: the screen behind";
  EXPECT_EQ(s[5], s[0]) << "the window is back; Down was consumed";
  EXPECT_EQ(s[6], s[0]) << "F1 without a help file: the user's screen behind the window";
  EXPECT_EQ(s[7], s[0]);
  EXPECT_EQ(b.Flag & kHelp, 0) << "F1 twice";
  EXPECT_EQ(CommandLineText(b), "/C dir     ");
}

// The QuitRow leaves Item edits in the window out of the block.
TEST(KeyLoop, QuitRowDoesNotWriteTheImageBack) {
  MemoryConsole con(12, 30);
  MenuBlock b = ThreeItems(0, 1);
  UseConsole(con);
  UseMenuBlock(b);
  StartMenuWindow();
  gWindowImage.Set(1, 1, MakeCell('X', 0x06));
  con.Keys = {kKeyUp, kKeyEnter};
  OutputCapture out(&con);
  RunMenu();
  EXPECT_EQ(ItemChar(b, 1, 1), 'd');
  EXPECT_NE(b.Flag & kEnd, 0);
}

// The screen a start on a console of rows x cols shows: the window over
// `dots` (dots where r < dotRows and c < dotCols, blanks elsewhere).
std::vector<Cell> FreshScreen(const MenuBlock& block, int rows, int cols, int dotRows, int dotCols) {
  MemoryConsole fresh(rows, cols);
  for (int r = 0; r < rows && r < dotRows; ++r)
    for (int c = 0; c < cols && c < dotCols; ++c) fresh.SetCell(r, c, MakeCell('.', 0x07));
  MenuBlock b = block;
  UseConsole(fresh);
  UseMenuBlock(b);
  StartMenuWindow();
  ShowWindow();
  return fresh.Grid;
}

// A size change while the menu shows places the window again by the rules
// of a start on that screen: a shrink shows a reduced window with its
// QuitRow and takes the keys that follow, a storm of changes leaves one
// window, where a start at the last size puts it. The block keeps its sizes
// and margins throughout, and the Item runs whole.
TEST(KeyLoop, SizeChangesPlaceTheWindowAgain) {
  MenuBlock b = MakeBlock(12, 4, 0, 2, 1, 1);
  SetItem(b, 1, 'D', ' ', "dir /w /p /s");
  SetItem(b, 2, 'C', ' ', "cd");
  SetItem(b, 3, 'E', ' ', "edit");
  SetItem(b, 4, 'F', ' ', "find");
  const MenuBlock before = b;
  RecordingConsole con;  // 12 x 30
  con.Fill(MakeCell('.', 0x07));
  con.QueueSizeChange(8, 16);  // 3 of the 4 Items, 10 of the 12 columns
  QueueKeys(con, "Down");
  // A terminal of one cell among them: no room even for the frame.
  for (auto size : {std::pair<int, int>{20, 60}, {7, 14}, {1, 1}, {9, 40}, {12, 30}}) {
    con.QueueSizeChange(size.first, size.second);
  }
  QueueKeys(con, "Up Enter");
  UseConsole(con);
  UseMenuBlock(b);
  OutputCapture out(&con);
  RunMenuProgram();
  const auto& seen = con.Seen;  // the screen as each key was read
  ASSERT_EQ(seen.size(), 9u);
  EXPECT_EQ(seen[1], FreshScreen(before, 8, 16, 8, 16)) << "after the shrink";
  // After the storm: the window where a start on 12 x 30 puts it, over the
  // dots that every size kept, no copy of it anywhere else.
  MenuBlock moved = before;
  moved.YCur = 2;
  EXPECT_EQ(seen[7], FreshScreen(moved, 12, 30, 1, 1)) << "after the storm";
  EXPECT_EQ(CommandLineText(b), "/C dir /w /p /s") << "Item 1 ran whole";
  EXPECT_EQ(b.HSize, 12);
  EXPECT_EQ(b.VSize, 4);
  EXPECT_EQ(b.HMargin, 2);
  EXPECT_EQ(b.VMargin, 1);
}

// On a screen that shows 3 of 4 Items, a current line on Item 4 shows on the
// QuitRow and counts as it; Item 4's hot key finds nothing. The block keeps
// Item 4 as its current line when the menu is left.
TEST(KeyLoop, AnItemNotShownCannotBeChosen) {
  struct Case {
    const char* Keys;
    bool End;
    int YCur, Bells;
    const char* Command;
  } cases[] = {
      {"AltF Enter", true, 4, 1, "/C old"},
      {"AltQ", true, 4, 0, "/C old"},        // the QuitRow is current: its key leaves
      {"Up Enter", false, 1, 0, "/C edit    "},  // from the QuitRow up to Item 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Keys);
    MenuBlock b = ThreeItems(0, 4);
    b.VSize = 4;
    SetItem(b, 4, 'F', ' ', "find");
    MemoryConsole con(8, 30);
    QueueKeys(con, c.Keys);
    UseConsole(con);
    UseMenuBlock(b);
    OutputCapture out(&con);
    RunMenuProgram();
    EXPECT_EQ((b.Flag & kEnd) != 0, c.End);
    EXPECT_EQ(b.YCur, c.YCur);
    EXPECT_EQ(con.Bells, c.Bells);
    EXPECT_EQ(CommandLineText(b), c.Command);
    EXPECT_EQ(b.VSize, 4);
  }
}

}  // namespace
