// Window placement and the margins stored back.
#include <gtest/gtest.h>

#include "platform/start_up.h"
#include "screen/screen_access.h"
#include "tests/support/window_test_util.h"
#include "window/window_geometry.h"

namespace {

struct PlaceCase {
  const char* Name;
  int Rows, Cols;
  int HSize, VSize, HMargin, VMargin;
  uint8_t Flag;
  int WinTop, WinBottomGap, WinLeft, WinRightGap;
  int ShownHSize, ShownVSize;
  const char* Talk;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.Name; }

class PlaceWindowTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceWindowTest, Places) {
  const PlaceCase& c = GetParam();
  MemoryConsole con(c.Rows, c.Cols);
  UseConsole(con);
  ReadScreenInfo();
  MenuBlock b = MakeBlock(c.HSize, c.VSize, static_cast<uint8_t>(c.Flag | kTalk), c.HMargin, c.VMargin);
  UseMenuBlock(b);
  OutputCapture out(&con);
  gPlacement = WindowPlacement{};
  PlaceWindow();
  EXPECT_EQ(gPlacement.WinTop, c.WinTop);
  EXPECT_EQ(gPlacement.WinBottomGap, c.WinBottomGap);
  EXPECT_EQ(gPlacement.WinLeft, c.WinLeft);
  EXPECT_EQ(gPlacement.WinRightGap, c.WinRightGap);
  EXPECT_EQ(gPlacement.ShownHSize, c.ShownHSize);
  EXPECT_EQ(gPlacement.ShownVSize, c.ShownVSize);
  EXPECT_EQ(out.Bytes(), c.Talk);
  // The screen changes only the window shown: sizes and margins stay (sizes
  // beyond the table's are held to it).
  EXPECT_EQ(b.HSize, c.HSize > 50 ? 50 : c.HSize);
  EXPECT_EQ(b.VSize, c.VSize > 25 ? 25 : c.VSize);
  EXPECT_EQ(b.HMargin, c.HMargin);
  EXPECT_EQ(b.VMargin, c.VMargin);
  // Stored back and placed again, the window stays where it is, the margins
  // that gave way to the screen are stored as they were, and a reduction
  // already reported is not reported again.
  WindowPlacement first = gPlacement;
  StoreMargins();
  EXPECT_EQ(b.HMargin, c.HMargin);
  EXPECT_EQ(b.VMargin, c.VMargin);
  PlaceWindow();
  EXPECT_EQ(gPlacement.WinTop, first.WinTop);
  EXPECT_EQ(gPlacement.WinLeft, first.WinLeft);
  EXPECT_EQ(out.Bytes(), c.Talk);
}

const char kShrinkV[] = "Prilis mala obrazovka, redukuji VSize\r\n";
const char kShrinkH[] = "Prilis mala obrazovka, redukuji HSize\r\n";

INSTANTIATE_TEST_SUITE_P(
    Geometry, PlaceWindowTest,
    ::testing::Values(
        PlaceCase{"FullHeightReducesVSize", 25, 80, 10, 25, 0, 0, kLastUp, 0, 0, 64, 0, 10, 20, kShrinkV},
        PlaceCase{"MarginGivesWayFirst", 25, 80, 10, 10, 0, 12, 0, 0, 10, 64, 0, 10, 10, ""},
        PlaceCase{"HugeMarginGivesDistanceFromAnchor", 25, 80, 10, 10, 0, 200, kLastUp, 10, 0, 64, 0, 10, 10,
                  ""},
        PlaceCase{"LeftAnchored", 25, 80, 50, 10, 3, 0, kLastLeft, 10, 0, 3, 21, 50, 10, ""},
        PlaceCase{"RightAnchored", 25, 80, 50, 10, 3, 0, 0, 10, 0, 21, 3, 50, 10, ""},
        PlaceCase{"NarrowScreenReducesHSize", 25, 40, 50, 10, 3, 0, kLastLeft, 10, 0, 0, 0, 34, 10, kShrinkH},
        // Sizes from a block the loader did not write are held to 25 and 50.
        PlaceCase{"SizesBeyondTheTable", 50, 200, 255, 255, 0, 0, kLastUp | kLastLeft, 0, 20, 0, 144, 50, 25,
                  ""},
        // A screen smaller than the bare frame leaves no Item and no column.
        PlaceCase{"ScreenSmallerThanTheFrame", 3, 4, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                  "Prilis mala obrazovka, redukuji VSize\r\nPrilis mala obrazovka, redukuji HSize\r\n"}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.Name); });

TEST(Geometry, CursorToItemColumn) {
  MemoryConsole con(25, 80);
  UseConsole(con);
  ReadScreenInfo();
  MenuBlock b = MakeBlock(10, 5, kLastUp | kLastLeft, 4, 3, 2);
  UseMenuBlock(b);
  PlaceWindow();
  CursorToItemColumn(1);
  EXPECT_EQ(con.Cursor, (3 + 1 + 2) << 8 | (4 + 2 + 1));
}

}  // namespace
