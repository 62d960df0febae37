// Screen access on the in-memory console: Alt letters, LineFeed, whole-screen
// save and restore on grids of every shape, teletype text, direct glyphs.
#include <gtest/gtest.h>

#include <string>

#include "screen/screen_access.h"
#include "tests/support/memory_console.h"

namespace {

TEST(AltKeyLetter, WholeRange) {
  // Index = scan code 0..60; '.' marks chr 7.
  const std::string expected =
      "................"     // 0-15
      "QWERTYUIOP[].."       // 16-29
      "ASDFGHJKL;\"~.|"      // 30-43
      "ZXCVBNM"              // 44-50
      "..........";          // 51-60
  ASSERT_EQ(expected.size(), 61u);
  for (int k = 0; k <= 60; ++k) {
    uint8_t want = expected[k] == '.' ? 7 : static_cast<uint8_t>(expected[k]);
    EXPECT_EQ(AltKeyLetter(static_cast<KeyCode>(k)), want) << k;
  }
  // Only the low byte positions 16-50 are letters: a KeyCode with a
  // character code is no Alt key.
  EXPECT_EQ(AltKeyLetter(0x1E61), 7);
}

struct ScreenFixture : testing::Test {
  MemoryConsole con{25, 80};
  void SetUp() override {
    UseConsole(con);
    ReadScreenInfo();
  }
};

TEST_F(ScreenFixture, LineFeedAboveTheBottomOnlyMovesTheCursor) {
  for (int r = 0; r < 25; ++r) con.SetCell(r, 0, MakeCell('a' + r, static_cast<uint8_t>(0x10 + r)));
  std::vector<Cell> before = con.Grid;
  SetCursor(5, 10);
  LineFeed();
  EXPECT_EQ(ReadCursor(), (11 << 8) | 5);
  EXPECT_EQ(con.Grid, before);
}

TEST_F(ScreenFixture, LineFeedOnTheBottomRowScrollsKeepingColours) {
  gScreenInfo.LastRowAttr = 0x1E;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) con.SetCell(r, c, MakeCell('a' + r % 26, static_cast<uint8_t>(0x20 + r)));
  }
  SetCursor(0, 24);
  LineFeed();
  EXPECT_EQ(ReadCursor(), 24 << 8);
  // The old bottom row moved up and its first cell kept its own colour.
  EXPECT_EQ(con.GetCell(23, 0), MakeCell('a' + 24, 0x20 + 24));
  EXPECT_EQ(con.GetCell(23, 1), MakeCell('a' + 24, 0x20 + 24));
  EXPECT_EQ(con.GetCell(0, 5), MakeCell('b', 0x21));
  for (int c = 0; c < 80; ++c) EXPECT_EQ(con.GetCell(24, c), MakeCell(' ', 0x1E)) << c;
}

TEST_F(ScreenFixture, WriteTextActsAsATeletype) {
  WriteText(MakeText("ab\rc\nd\x08" "e\x07" "f"), 0x4F, (3 << 8) | 10);
  EXPECT_EQ(con.GetCell(3, 10), MakeCell('a', 0x4F));
  EXPECT_EQ(con.GetCell(3, 11), MakeCell('b', 0x4F));
  EXPECT_EQ(con.GetCell(3, 0), MakeCell('c', 0x4F));   // CR: column 0
  EXPECT_EQ(con.GetCell(4, 0), kBlankCell);            // LF: next row, same column
  EXPECT_EQ(con.GetCell(4, 1), MakeCell('e', 0x4F));   // BS: one back, overwritten
  EXPECT_EQ(con.GetCell(4, 2), MakeCell('f', 0x4F));   // BEL takes no cell
  EXPECT_EQ(con.Bells, 1);
  EXPECT_EQ(ReadCursor(), (4 << 8) | 3);
  // BS in column 0 stays; the last column wraps, the bottom row scrolls.
  WriteText(MakeText("\x08"), 0x07, 10 << 8);
  EXPECT_EQ(ReadCursor(), 10 << 8);
  WriteText(MakeText("xy"), 0x07, (24 << 8) | 79);
  EXPECT_EQ(con.GetCell(23, 79), MakeCell('x', 0x07));
  EXPECT_EQ(con.GetCell(24, 0), MakeCell('y', 0x07));
  EXPECT_EQ(con.GetCell(3, 0), MakeCell(' ', 0x07));   // rows 4.. moved up one
  EXPECT_EQ(con.GetCell(2, 0), MakeCell('c', 0x4F));
  EXPECT_EQ(ReadCursor(), (24 << 8) | 1);
}

TEST_F(ScreenFixture, WriteCellDrawsControlCodesAsGlyphs) {
  SetCursor(7, 2);
  for (uint8_t ch : {uint8_t{7}, uint8_t{8}, uint8_t{10}, uint8_t{13}, uint8_t{16}}) {
    WriteCell(ch, 0x1F);
    EXPECT_EQ(con.GetCell(2, 7), MakeCell(ch, 0x1F));
    EXPECT_EQ(ReadCursor(), (2 << 8) | 7);
  }
  EXPECT_EQ(con.Bells, 0);
}

// SaveScreen and RestoreScreen move the top-left 80 x 25 of any grid. On a
// smaller grid the cells beyond it save as blanks in 07h and restoring them
// writes nothing.
struct GridShape {
  int Rows, Cols;
};
class SaveRestore : public testing::TestWithParam<GridShape> {};

TEST_P(SaveRestore, TopLeftImageOnly) {
  GridShape g = GetParam();
  MemoryConsole con(g.Rows, g.Cols);
  UseConsole(con);
  ReadScreenInfo();
  auto pattern = [](int r, int c) { return MakeCell(static_cast<uint8_t>(r * 7 + c), static_cast<uint8_t>(r + c)); };
  for (int r = 0; r < g.Rows; ++r) {
    for (int c = 0; c < g.Cols; ++c) con.SetCell(r, c, pattern(r, c));
  }
  ScreenImage image;
  SaveScreen(image);
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      Cell want = r < g.Rows && c < g.Cols ? pattern(r, c) : kBlankCell;
      ASSERT_EQ(image.Bytes[r * 160 + c * 2], CellChar(want)) << r << "," << c;
      ASSERT_EQ(image.Bytes[r * 160 + c * 2 + 1], CellAttr(want)) << r << "," << c;
    }
  }
  con.Fill(MakeCell('#', 0x70));
  RestoreScreen(image);
  for (int r = 0; r < g.Rows; ++r) {
    for (int c = 0; c < g.Cols; ++c) {
      Cell want = r < 25 && c < 80 ? pattern(r, c) : MakeCell('#', 0x70);
      ASSERT_EQ(con.GetCell(r, c), want) << r << "," << c;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, SaveRestore,
                         testing::Values(GridShape{25, 80}, GridShape{50, 132}, GridShape{43, 80},
                                         GridShape{20, 40}, GridShape{30, 60}));

TEST(ScreenInfoTest, ReadsTheConsoleFacts) {
  MemoryConsole con(50, 132);
  con.SetCell(49, 0, MakeCell('x', 0x1E));
  con.MoveCursor(10, 20);
  UseConsole(con);
  ReadScreenInfo();
  EXPECT_EQ(gScreenInfo.ScreenRows, 50);
  EXPECT_EQ(gScreenInfo.ScreenCols, 132);
  EXPECT_EQ(gScreenInfo.LastRowAttr, 0x1E);
  EXPECT_EQ(gScreenInfo.SavedCursorPos, (10 << 8) | 20);
  EXPECT_EQ(gScreenInfo.SavedCursorShape, 0x0607);
  SetCursorShape(0xA080);
  SetCursor(1, 1);
  RestoreCursor();
  EXPECT_EQ(ReadCursor(), (10 << 8) | 20);
  EXPECT_EQ(con.Shape, 0x0607);
}

TEST(StandardOutput, PassesThroughTheGridAsTeletype) {
  MemoryConsole con(25, 80);
  UseConsole(con);
  con.SetCell(5, 0, MakeCell(' ', 0x1F));
  con.MoveCursor(5, 0);
  WriteTeletype(reinterpret_cast<const uint8_t*>("Hi\x07\r\n"), 5);
  EXPECT_EQ(con.GetCell(5, 0), MakeCell('H', 0x1F));  // the cell's own colour
  EXPECT_EQ(con.GetCell(5, 1), MakeCell('i', 0x07));
  EXPECT_EQ(con.Bells, 1);
  EXPECT_EQ(ReadCursor(), 6 << 8);
}

}  // namespace
