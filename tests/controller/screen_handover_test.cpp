#include "platform/screen_handover.h"
// The console includes both; their names must not clash.
#include "terminal/terminal_console.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

OriginalCell Cell(char32_t ch, CellColour fg = {}, CellColour bg = {}, uint8_t style = 0) {
  OriginalCell g;
  g.Chars[0] = ch;
  g.Pen.Style = style;
  g.Pen.Fg = fg;
  g.Pen.Bg = bg;
  return g;
}

CellColour Index(uint8_t i) { return {kColourIndexed, {i, 0, 0}}; }
CellColour Rgb(uint8_t r, uint8_t g, uint8_t b) { return {kColourRgb, {r, g, b}}; }

HandoverScreen Blank(int rows, int cols) {
  HandoverScreen s;
  s.Rows = rows;
  s.Cols = cols;
  s.Originals.assign(static_cast<size_t>(rows) * cols, Cell(0));
  return s;
}

TEST(ScreenHandover, CharactersAndAttributesStandForCells) {
  struct Case {
    OriginalCell G;
    uint8_t Char, Attr;
  } cases[] = {
      {Cell(0), ' ', 0x07},                                  // erased cell
      {Cell('A'), 'A', 0x07},                                // default colours
      {Cell(U'č', Index(1)), 0x87, 0x04},                    // CP895 letter, ANSI red = PC 4
      {Cell(U'€', Index(4), Index(3)), '?', 0x61},           // no CP895 form; blue on yellow(brown)
      {Cell('x', Index(12), Index(9)), 'x', 0xC9},           // bright red on bright red bg
      {Cell('b', Index(2), {}, kStyleBold), 'b', 0x0A},      // bold lifts green
      {Cell('r', Index(7), Index(0), kStyleReverse), 'r', 0x70},
      {Cell('g', Rgb(0xAA, 0x55, 0x00)), 'g', 0x06},         // exact VGA brown
      {Cell('k', Index(196)), 'k', 0x04},                    // xterm cube red -> nearest red
      {Cell(U'►'), 0x10, 0x07},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VideoChar(c.G), c.Char) << static_cast<unsigned>(c.G.Chars[0]);
    EXPECT_EQ(VideoAttribute(c.G), c.Attr) << static_cast<unsigned>(c.G.Chars[0]);
  }
  OriginalCell second = Cell(0);
  second.Width = 0;
  EXPECT_EQ(VideoChar(second), ' ');
}

TEST(ScreenHandover, RoundTripThroughTheEnvironment) {
  // 3 x 81 cells: an odd cell count still gives aligned glyph records.
  HandoverScreen s = Blank(3, 81);
  s.Originals[0] = Cell(U'é', Index(10));
  s.Originals[81 * 2] = Cell('z', {}, Index(4));  // bottom row, blue bg
  s.Originals[5] = Cell(U'😀');
  s.Originals[5].Width = 2;
  s.Originals[6].Width = 0;
  s.CursorRow = 2;
  s.CursorCol = 80;
  s.CursorVisible = false;
  int fd = CreateScreenHandover();
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteScreenHandover(fd, s));
  ::setenv(kScreenHandoverVar, std::to_string(fd).c_str(), 1);
  ScreenHandover h;
  ASSERT_TRUE(ReadScreenHandover(h));
  ::unsetenv(kScreenHandoverVar);
  EXPECT_EQ(h.Rows, 3);
  EXPECT_EQ(h.Cols, 81);
  EXPECT_EQ(h.CursorRow, 2);
  EXPECT_EQ(h.CursorCol, 80);
  EXPECT_FALSE(h.CursorVisible);
  EXPECT_EQ(h.LastRowAttr, 0x17);
  EXPECT_EQ(h.Video[0], 0x82);  // é in CP895
  EXPECT_EQ(h.Video[1], 0x0A);
  EXPECT_EQ(h.Video[10], '?');
  EXPECT_EQ(reinterpret_cast<uintptr_t>(h.Originals) % 4, 0u);
  EXPECT_EQ(h.Originals[5].Chars[0], static_cast<uint32_t>(U'😀'));
  std::string text;
  AppendCellText(h.Originals[5], text);
  AppendCellText(h.Originals[6], text);
  AppendCellText(h.Originals[7], text);
  EXPECT_EQ(text, "😀 ");
  ::close(fd);
}

TEST(ScreenHandover, MalformedRegionsAreRefused) {
  ScreenHandover h;
  ::unsetenv(kScreenHandoverVar);
  EXPECT_FALSE(ReadScreenHandover(h));
  ::setenv(kScreenHandoverVar, "not-a-number", 1);
  EXPECT_FALSE(ReadScreenHandover(h));
  ::setenv(kScreenHandoverVar, "999", 1);  // not open
  EXPECT_FALSE(ReadScreenHandover(h));
  ::unsetenv(kScreenHandoverVar);

  int fd = CreateScreenHandover();
  ASSERT_TRUE(WriteScreenHandover(fd, Blank(25, 80)));
  ASSERT_TRUE(ReadScreenHandoverFd(fd, h));
  // Cut short: the header promises more than the region holds.
  ASSERT_EQ(::ftruncate(fd, 64 + 4000), 0);
  EXPECT_FALSE(ReadScreenHandoverFd(fd, h));
  EXPECT_EQ(h.Rows, 0);
  EXPECT_EQ(h.Video, nullptr);
  // A cursor outside the screen.
  ASSERT_TRUE(WriteScreenHandover(fd, Blank(2, 2)));
  HandoverHeader head;
  ASSERT_EQ(::pread(fd, &head, sizeof head, 0), static_cast<ssize_t>(sizeof head));
  head.CursorRow = 2;
  ASSERT_EQ(::pwrite(fd, &head, sizeof head, 0), static_cast<ssize_t>(sizeof head));
  EXPECT_FALSE(ReadScreenHandoverFd(fd, h));
  ::close(fd);
}

}  // namespace
