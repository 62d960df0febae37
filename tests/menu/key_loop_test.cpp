// The key loop: (block, keys) -> (screen cells, block fields, way out).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/start_up.h"
#include "menu/run_menu.h"
#include "platform/dos_environment.h"
#include "screen/screen_access.h"
#include "tests/support/window_test_util.h"
#include "window/help_screen.h"
#include "window/window_geometry.h"
#include "window/window_image.h"

namespace {

constexpr KeyCode kUp = 0xE048, kDown = 0xE050, kEnter = 0x0D1C, kPadEnter = 0x0DE0, kEsc = 0x1B01,
                  kF1 = 0x003B, kShiftF1 = 0x0054, kPgUp = 0xE049, kPgDn = 0xE051, kAltQ = 0x0010,
                  kAltD = 0x0020, kAltC = 0x002E, kAltE = 0x0012, kAltZ = 0x002C, kCharX = 0x2D78;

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

struct LoopCase {
  const char* Name;
  MenuBlock Block;
  std::vector<KeyCode> Keys;
  bool End;              // left through the QuitRow
  std::string Command;   // CommandLine afterwards
  int YCur;              // afterwards (after the MoveKey when an Item ran)
  int Bells;
  int MarkedRowBeforeLastKey;  // window row holding ► when the last key was read
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.Name; }

std::vector<LoopCase> Cases() {
  return {
      {"DownDownEnterRunsItem3", ThreeItems(0, 1), {kDown, kDown, kEnter}, false, "/C edit    ", 1, 0, 3},
      {"DownFromLastItemReachesQuitRow", ThreeItems(0, 3), {kDown, kEnter}, true, "/C old", 5, 0, 5},
      {"DownFromQuitRowReachesItem1", ThreeItems(0, 5), {kDown, kPadEnter}, false, "/C dir     ", 2, 0, 1},
      {"UpFromItem1ReachesQuitRow", ThreeItems(0, 1), {kUp, kEnter}, true, "/C old", 5, 0, 5},
      {"UpFromQuitRowReachesLastItem", ThreeItems(0, 5), {kUp, kEnter}, false, "/C edit    ", 1, 0, 3},
      {"NoItemsKeepTheQuitRow", MakeBlock(8, 0, 0, 0, 0, 1), {kUp, kDown, kCharX, kEnter}, true, "/C ", 2, 1, 2},
      {"AltQSelectsQuitRowThenLeaves", ThreeItems(0, 1), {kAltQ, kAltQ}, true, "/C old", 5, 0, 5},
      {"AltQUnderJustExecLeavesAtOnce", ThreeItems(kJustExec, 1), {kAltQ}, true, "/C old", 5, 0, 1},
      {"AltOfCurrentItemRunsIt", ThreeItems(0, 2), {kAltC}, false, "/C cd      ", 3, 0, 2},
      {"AltSelectsThenRuns", ThreeItems(0, 1), {kAltE, kAltE}, false, "/C edit    ", 1, 0, 3},
      {"AltUnderJustExecRuns", ThreeItems(kJustExec, 3), {kAltD}, false, "/C dir     ", 2, 0, 3},
      {"AltOfUnknownLetterBeeps", ThreeItems(0, 1), {kAltZ, kEnter}, false, "/C dir     ", 2, 1, 1},
      {"EscConsumesTheNextKey", ThreeItems(0, 1), {kEsc, kDown, kEnter}, false, "/C dir     ", 2, 0, 1},
      {"EditingKeyOnQuitRowBeeps", ThreeItems(0, 5), {kCharX, kEnter}, true, "/C old", 5, 1, 5},
      {"ShiftF1WithoutTalkDoesNothing", ThreeItems(0, 1), {kShiftF1, kEnter}, false, "/C dir     ", 2, 0, 1},
  };
}

class KeyLoopTest : public ::testing::TestWithParam<LoopCase> {};

TEST_P(KeyLoopTest, Runs) {
  LoopCase c = GetParam();
  RecordingConsole con;
  con.Fill(MakeCell('.', 0x07));
  for (KeyCode k : c.Keys) con.Keys.push_back(k);
  UseConsole(con);
  UseMenuBlock(c.Block);
  OutputCapture out(&con);
  RunMenuProgram();
  const MenuBlock& b = c.Block;
  EXPECT_EQ((b.Flag & kEnd) != 0, c.End);
  EXPECT_EQ(CommandLineText(b), c.Command);
  EXPECT_EQ(b.YCur, c.YCur);
  EXPECT_EQ(con.Bells, c.Bells);
  EXPECT_TRUE(con.Keys.empty());
  ASSERT_EQ(con.Seen.size(), c.Keys.size());
  // Where ► stood when the last key was read.
  const std::vector<Cell>& last = con.Seen.back();
  int marked = -100;
  for (int i = -1; i <= b.VSize + 3; ++i) {
    int row = gPlacement.WinTop + 1 + i;
    int col = gPlacement.WinLeft + 2;
    if (CellChar(last[static_cast<size_t>(row) * con.Cols() + col]) == 16) marked = i;
  }
  EXPECT_EQ(marked, c.MarkedRowBeforeLastKey);
}

INSTANTIATE_TEST_SUITE_P(KeyLoop, KeyLoopTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<LoopCase>& info) {
                           return std::string(info.param.Name);
                         });

// One Down costs four cells: the two markers off, the two markers on.
TEST(KeyLoop, DownChangesOnlyTheFourMarkerCells) {
  RecordingConsole con;
  con.Fill(MakeCell('.', 0x07));
  con.Keys = {kDown, kEnter};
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
  con.Keys = {kPgUp, kPgUp, kPgDn, kEsc, kDown, kF1, kF1, kEnter};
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
  gHelpLoaded = false;
  ReadScreenInfo();
  BuildWindowImage();
  gWindowImage.Set(1, 1, MakeCell('X', 0x06));
  con.Keys = {kUp, kEnter};
  OutputCapture out(&con);
  RunMenu();
  EXPECT_EQ(ItemChar(b, 1, 1), 'd');
  EXPECT_NE(b.Flag & kEnd, 0);
}

}  // namespace
