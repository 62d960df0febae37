#include "platform/screen_handover.h"
// The console includes both; their names must not clash.
#include "terminal/terminal_console.h"

#include "screen/console.h"
#include "screen_copy/screen_copy.h"
#include "terminal/terminal_renderer.h"
#include "tests/terminal/vterm_screen.h"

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
  // A region's characters reach the terminal only as printable text: no
  // ESC, C1 control, surrogate or value beyond Unicode from a bad region.
  OriginalCell bad = Cell(0x1B);
  bad.Chars[1] = 0x9B;
  bad.Chars[2] = 0xD800;
  bad.Chars[3] = 0x110000;
  bad.Chars[4] = 0x0301;
  std::string text;
  AppendCellText(bad, text);
  EXPECT_EQ(text, "????\u0301");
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

// A command's output with every rendition libvterm's cells can hold, and
// those the rendition carrier keeps for it.
const std::string kRichOutput =
    "e\u0301\u0302\u0303\u0304\u0305 x\u0301 \x1b[1mB\x1b[0m \x1b[2mF\x1b[22m \x1b[1;2mb\x1b[0m \x1b[3mI\x1b[23m "
    "\x1b[4mU\x1b[24m \x1b[21mD\x1b[24m \x1b[4:3mC\x1b[24m\r\n"
    "\x1b[5mK\x1b[25m \x1b[7mR\x1b[27m \x1b[8mH\x1b[28m \x1b[9mS\x1b[29m \x1b[2;8;3;21;5;9;7mall\x1b[0m "
    "\x1b[38;5;208;48;5;27m256\x1b[0m \x1b[38;2;1;2;3;48;2;200;100;50mrgb\x1b[0m\r\n"
    "\x1b[31mr\x1b[91mR\x1b[42mg\x1b[102mG\x1b[0m \x1b[33m\u6F22\u5B57\x1b[0m \x1b[2;38;5;99m\u6F22\x1b[0m \u20AC\r\n"
    "\x1b[44;2m erased \x1b[K\x1b[0m\r\n"
    "\x1b[4:4mT\x1b[24m \x1b[4:5mW\x1b[24m \x1b[53mO\x1b[55m \x1b[4;58:5:196mu\x1b[0m \x1b[4:5;58:2::10:20:30mv\x1b[0m "
    "\x1b[53;2;58:5:9mo\x1b[0m\r\n";  // (the test's terminal, libvterm, reads 58;5;9 as blink)

// Every rendition of a command's output goes from the Controller's copy
// through the region to the menu's renderer, and comes back exactly when a
// window over it is hidden, or when the whole screen is drawn again.
TEST(ScreenHandover, EveryRenditionComesBackThroughCopyRegionAndRenderer) {
  const int rows = 8, cols = 40;
  ScreenCopy copy;
  copy.Start(rows, cols);
  copy.Feed(kRichOutput.data(), kRichOutput.size());
  HandoverScreen screen;
  copy.Snapshot(screen);
  copy.Stop();
  int fd = CreateScreenHandover();
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteScreenHandover(fd, screen));
  ScreenHandover read;
  ASSERT_TRUE(ReadScreenHandoverFd(fd, read));
  ::close(fd);
  ASSERT_EQ(read.Rows, rows);
  ASSERT_EQ(read.Cols, cols);

  // What the region holds, cell by cell.
  const CellColour none;
  struct Expected {
    int Row, Col;
    uint32_t First, Last;  // the first and the last of the cell's characters
    uint8_t Width, Style, Underline;
    CellColour Fg, Bg;
    CellColour UnderlineColour = CellColour{};
  } expected[] = {
      {0, 0, 'e', 0x0305, 1, 0, kUnderlineNone, none, none},  // five combining marks
      {0, 2, 'x', 0x0301, 1, 0, kUnderlineNone, none, none},
      {0, 4, 'B', 'B', 1, kStyleBold, kUnderlineNone, none, none},
      {0, 6, 'F', 'F', 1, kStyleFaint, kUnderlineNone, none, none},
      {0, 8, 'b', 'b', 1, kStyleBold | kStyleFaint, kUnderlineNone, none, none},
      {0, 10, 'I', 'I', 1, kStyleItalic, kUnderlineNone, none, none},
      {0, 12, 'U', 'U', 1, 0, kUnderlineSingle, none, none},
      {0, 14, 'D', 'D', 1, 0, kUnderlineDouble, none, none},
      {0, 16, 'C', 'C', 1, 0, kUnderlineCurly, none, none},
      {1, 0, 'K', 'K', 1, kStyleBlink, kUnderlineNone, none, none},
      {1, 2, 'R', 'R', 1, kStyleReverse, kUnderlineNone, none, none},
      {1, 4, 'H', 'H', 1, kStyleConceal, kUnderlineNone, none, none},
      {1, 6, 'S', 'S', 1, kStyleStrike, kUnderlineNone, none, none},
      {1, 8, 'a', 'a', 1,
       kStyleFaint | kStyleConceal | kStyleItalic | kStyleBlink | kStyleStrike | kStyleReverse, kUnderlineDouble,
       none, none},
      {1, 12, '2', '2', 1, 0, kUnderlineNone, Index(208), Index(27)},
      {1, 16, 'r', 'r', 1, 0, kUnderlineNone, Rgb(1, 2, 3), Rgb(200, 100, 50)},
      {2, 0, 'r', 'r', 1, 0, kUnderlineNone, Index(1), none},
      {2, 1, 'R', 'R', 1, 0, kUnderlineNone, Index(9), none},
      {2, 2, 'g', 'g', 1, 0, kUnderlineNone, Index(9), Index(2)},
      {2, 3, 'G', 'G', 1, 0, kUnderlineNone, Index(9), Index(10)},
      {2, 5, 0x6F22, 0x6F22, 2, 0, kUnderlineNone, Index(3), none},
      {2, 6, 0, 0, 0, 0, kUnderlineNone, none, none},  // its right half: drawn with it
      {2, 10, 0x6F22, 0x6F22, 2, kStyleFaint, kUnderlineNone, Index(99), none},
      {2, 13, 0x20AC, 0x20AC, 1, 0, kUnderlineNone, none, none},
      {3, 1, 'e', 'e', 1, kStyleFaint, kUnderlineNone, none, Index(4)},
      {4, 0, 'T', 'T', 1, 0, kUnderlineDotted, none, none},
      {4, 2, 'W', 'W', 1, 0, kUnderlineDashed, none, none},
      {4, 4, 'O', 'O', 1, kStyleOverline, kUnderlineNone, none, none},
      {4, 6, 'u', 'u', 1, 0, kUnderlineSingle, none, none, Index(196)},
      {4, 8, 'v', 'v', 1, 0, kUnderlineDashed, none, none, Rgb(10, 20, 30)},
      {4, 10, 'o', 'o', 1, kStyleOverline | kStyleFaint, kUnderlineNone, none, none, Index(9)},
  };
  for (const Expected& e : expected) {
    const OriginalCell& o = read.Originals[static_cast<size_t>(e.Row) * cols + e.Col];
    SCOPED_TRACE(testing::Message() << "cell " << e.Row << "," << e.Col);
    int n = 0;
    while (n < kCellChars && o.Chars[n] != 0) ++n;
    EXPECT_EQ(o.Chars[0], e.First);
    EXPECT_EQ(n == 0 ? 0u : o.Chars[n - 1], e.Last);
    EXPECT_EQ(o.Width, e.Width);
    if (e.Width == 0) continue;
    EXPECT_EQ(o.Pen.Style, e.Style);
    EXPECT_EQ(o.Pen.Underline, e.Underline);
    EXPECT_TRUE(o.Pen.Fg == e.Fg);
    EXPECT_TRUE(o.Pen.Bg == e.Bg);
    EXPECT_TRUE(o.Pen.UnderlineColour == e.UnderlineColour);
  }

  // The user's terminal shows the output; the menu's window covers part of
  // it and is hidden again.
  VtScreen shown(rows, cols), reference(rows, cols);
  shown.Feed(kRichOutput);
  reference.Feed(kRichOutput);
  TerminalScreen menu;
  InitTerminalScreen(menu, rows, cols, false, &read);
  menu.CursorRow = read.CursorRow;
  menu.CursorCol = read.CursorCol;
  menu.TermRow = read.CursorRow;
  menu.TermCol = read.CursorCol;
  for (int r = 0; r < 4; ++r) {
    for (int c = 3; c < 30; ++c) PutScreenCell(menu, r, c, MakeCell(0xB0, 0x1F));
  }
  std::vector<uint8_t> bytes;
  RenderChanges(menu, bytes);
  shown.Feed(bytes);
  ASSERT_EQ(shown.CellAt(1, 8).chars[0], 0x2591u);  // the window is there
  for (int r = 0; r < 4; ++r) {
    for (int c = 3; c < 30; ++c) {
      RestoreScreenCell(menu, r, c, menu.StartCells[static_cast<size_t>(r) * cols + c], /*original=*/true);
    }
  }
  bytes.clear();
  RenderChanges(menu, bytes);
  shown.Feed(bytes);
  // The whole screen drawn again on a terminal that shows nothing of it.
  VtScreen redrawn(rows, cols);
  TerminalScreen again;
  InitTerminalScreen(again, rows, cols, false, &read);
  again.CursorRow = read.CursorRow;
  again.CursorCol = read.CursorCol;
  bytes.clear();
  RenderWholeScreen(again, bytes);
  redrawn.Feed(bytes);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      ASSERT_EQ(shown.Describe(r, c), reference.Describe(r, c)) << "after the window, cell " << r << "," << c;
      ASSERT_EQ(redrawn.Describe(r, c), reference.Describe(r, c)) << "drawn again, cell " << r << "," << c;
    }
  }
  EXPECT_EQ(shown.Cursor().row, reference.Cursor().row);
  EXPECT_EQ(shown.Cursor().col, reference.Cursor().col);
  EXPECT_EQ(redrawn.Cursor().row, reference.Cursor().row);
  EXPECT_EQ(redrawn.Cursor().col, reference.Cursor().col);
}

}  // namespace
