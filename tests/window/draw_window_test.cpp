// The window as drawn on the in-memory console, against golden screens.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/start_up.h"
#include "screen/screen_access.h"
#include "tests/support/window_test_util.h"
#include "window/help_screen.h"
#include "window/window_geometry.h"
#include "window/window_image.h"

namespace {

// Three Items of ten columns: classes and spans of every kind.
//  1: "dir /w" all Command, span 5..6
//  2: "cd A x" with A a Reference and x a Comment, span 1..1
//  3: "ed %T% rm" %T% Reference, "rm" Comment inside the span 8..9
MenuBlock SampleBlock(uint8_t flag, int yCur = 1) {
  MenuBlock b = MakeBlock(10, 3, flag, 1, 1, yCur);
  // The class string holds one digit per character: 0 Command, 1 Reference, 2 Comment. In "000102"
  // the 1 falls on A and the 2 on x.
  SetItem(b, 1, 'D', ' ', "dir /w", "", 5, 6);
  SetItem(b, 2, 'C', 'M', "cd A x", "000102", 1, 1);
  SetItem(b, 3, 'E', 'D', "ed %T% rm", "000111022", 8, 9);
  return b;
}

// Builds and shows the window on a console filled with dots.
void Show(MemoryConsole& con, MenuBlock& b) {
  // The dots show up in a golden screen wherever the window leaves a cell alone. Console and block
  // are set before StartMenuWindow, which takes no arguments and works on the current ones.
  con.Fill(MakeCell('.', 0x07));
  UseConsole(con);
  UseMenuBlock(b);
  StartMenuWindow();
  ShowWindow();
}

struct GoldenCase {
  const char* Name;
  uint8_t Flag;
  int YCur;
};

class AnchoringTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(AnchoringTest, MatchesGolden) {
  const GoldenCase& c = GetParam();
  MemoryConsole con(12, 24);
  MenuBlock b = SampleBlock(c.Flag, c.YCur);
  Show(con, b);
  EXPECT_EQ(CompareGolden(con, c.Name), "");
  EXPECT_EQ(con.Shape, 0xA080) << "the cursor is hidden while the window is shown";
}

INSTANTIATE_TEST_SUITE_P(
    Window, AnchoringTest,
    ::testing::Values(GoldenCase{"anchor_bottom_right", 0, 1},
                      GoldenCase{"anchor_top_right", kLastUp, 2},
                      GoldenCase{"anchor_bottom_left", kLastLeft, 3},
                      GoldenCase{"anchor_top_left", kLastLeft | kLastUp, 5},
                      GoldenCase{"justexec_on", kJustExec | kLastLeft | kLastUp, 1}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.Name); });

TEST(Window, RecolourGivesTheSameScreenAsBuildingInTheNewColour) {
  MemoryConsole con(12, 24);
  MenuBlock b = SampleBlock(kLastLeft | kLastUp, 1);
  Show(con, b);
  b.Flag |= kJustExec;
  RecolourWindow();
  EXPECT_EQ(CompareGolden(con, "justexec_on"), "");
  EXPECT_EQ(TypingColour(CursorMode::kCommand, gStartUp.FrameColour), 2) << "Command typing follows";
  b.Flag &= static_cast<uint8_t>(~kJustExec);
  RecolourWindow();
  // The grid is kept for comparison with a window built on a second console, from a block that
  // never had kJustExec set.
  std::vector<Cell> back = con.Grid;
  MemoryConsole fresh(12, 24);
  MenuBlock c = SampleBlock(kLastLeft | kLastUp, 1);
  Show(fresh, c);
  EXPECT_EQ(back, fresh.Grid) << "PgDn after PgUp gives back every cell, span bits included";
}

TEST(Window, RecolourWithoutChangeWritesNothing) {
  MemoryConsole con(12, 24);
  MenuBlock b = SampleBlock(kJustExec, 1);
  Show(con, b);
  // Counted after Show, so that writing back even identical cells fails the test; comparing grids
  // would miss that.
  int writes = con.CellWrites;
  RecolourWindow();
  EXPECT_EQ(con.CellWrites, writes);
}

TEST(Window, TooSmallScreenReducesTheWindowShownWithItsMessage) {
  MemoryConsole con(7, 24);
  MenuBlock b = SampleBlock(kTalk | kLastUp, 3);
  const MenuBlock before = b;
  // Capturing starts before Show, because the message comes while the window is being placed.
  OutputCapture out(&con);
  Show(con, b);
  // The window needs 5 rows besides its Items, so 7 rows leave 2; the QuitRow is then 2 + 2 = 4.
  EXPECT_EQ(gPlacement.ShownVSize, 2);
  EXPECT_EQ(CurrentRow(), 4) << "the current Item is not shown: the QuitRow stands for it";
  EXPECT_EQ(out.Bytes(), "Prilis mala obrazovka, redukuji VSize\r\n");
  EXPECT_EQ(CompareGolden(con, "reduced_vsize"), "");
  EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0) << "the block keeps VSize, YCur and Item 3";
}

TEST(Window, NoItems) {
  MemoryConsole con(8, 24);
  // YCur 1 names no Item here and moves to the QuitRow, 0 + 2.
  MenuBlock b = MakeBlock(10, 0, 0, 0, 0, 1);
  Show(con, b);
  EXPECT_EQ(b.YCur, 2);
  EXPECT_EQ(CompareGolden(con, "vsize_0"), "");
}

TEST(Window, HideGivesBackScreenAndCursor) {
  MemoryConsole con(12, 24);
  con.Fill(MakeCell('.', 0x07));
  con.Cursor = 0x0B05;
  con.Shape = 0x0607;
  std::vector<Cell> before = con.Grid;
  MenuBlock b = SampleBlock(0, 1);
  UseConsole(con);
  UseMenuBlock(b);
  ReadScreenInfo();
  BuildWindowImage();
  ShowWindow();
  // Without this check a ShowWindow that drew nothing would pass the comparisons below.
  EXPECT_NE(con.Grid, before);
  HideWindow();
  EXPECT_EQ(con.Grid, before);
  EXPECT_EQ(con.Cursor, 0x0B05);
  EXPECT_EQ(con.Shape, 0x0607);
}

}  // namespace
