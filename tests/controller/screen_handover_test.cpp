#include "platform/screen_handover.h"
// The console includes both; their names must not clash.
#include "terminal/terminal_console.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

HandoverGlyph Glyph(char32_t ch, HandoverColour fg = {kHandoverDefault, {}},
                    HandoverColour bg = {kHandoverDefault, {}}, uint8_t style = 0) {
  HandoverGlyph g;
  std::memset(&g, 0, sizeof g);
  g.Chars[0] = ch;
  g.Width = 1;
  g.Style = style;
  g.Fg = fg;
  g.Bg = bg;
  return g;
}

HandoverColour Index(uint8_t i) { return {kHandoverIndex, {i, 0, 0}}; }
HandoverColour Rgb(uint8_t r, uint8_t g, uint8_t b) { return {kHandoverRgb, {r, g, b}}; }

HandoverScreen Blank(int rows, int cols) {
  HandoverScreen s;
  s.Rows = rows;
  s.Cols = cols;
  s.Glyphs.assign(static_cast<size_t>(rows) * cols, Glyph(0));
  return s;
}

TEST(ScreenHandover, CharactersAndAttributesStandForGlyphs) {
  struct Case {
    HandoverGlyph G;
    uint8_t Char, Attr;
  } cases[] = {
      {Glyph(0), ' ', 0x07},                                  // erased cell
      {Glyph('A'), 'A', 0x07},                                // default colours
      {Glyph(U'č', Index(1)), 0x87, 0x04},                    // CP895 letter, ANSI red = PC 4
      {Glyph(U'€', Index(4), Index(3)), '?', 0x61},           // no CP895 form; blue on yellow(brown)
      {Glyph('x', Index(12), Index(9)), 'x', 0xC9},           // bright red on bright red bg
      {Glyph('b', Index(2), {kHandoverDefault, {}}, kHandoverBold), 'b', 0x0A},  // bold lifts green
      {Glyph('r', Index(7), Index(0), kHandoverReverse), 'r', 0x70},
      {Glyph('g', Rgb(0xAA, 0x55, 0x00)), 'g', 0x06},         // exact VGA brown
      {Glyph('k', Index(196)), 'k', 0x04},                    // xterm cube red -> nearest red
      {Glyph(U'►'), 0x10, 0x07},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HandoverChar(c.G), c.Char) << static_cast<unsigned>(c.G.Chars[0]);
    EXPECT_EQ(HandoverAttribute(c.G), c.Attr) << static_cast<unsigned>(c.G.Chars[0]);
  }
  HandoverGlyph second = Glyph(0);
  second.Width = 0;
  EXPECT_EQ(HandoverChar(second), ' ');
}

TEST(ScreenHandover, RoundTripThroughTheEnvironment) {
  // 3 x 81 cells: an odd cell count still gives aligned glyph records.
  HandoverScreen s = Blank(3, 81);
  s.Glyphs[0] = Glyph(U'é', Index(10));
  s.Glyphs[81 * 2] = Glyph('z', {kHandoverDefault, {}}, Index(4));  // bottom row, blue bg
  s.Glyphs[5] = Glyph(U'😀');
  s.Glyphs[5].Width = 2;
  s.Glyphs[6].Width = 0;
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
  EXPECT_EQ(reinterpret_cast<uintptr_t>(h.Glyphs) % 4, 0u);
  EXPECT_EQ(h.Glyphs[5].Chars[0], static_cast<uint32_t>(U'😀'));
  std::string text;
  AppendGlyphText(h.Glyphs[5], text);
  AppendGlyphText(h.Glyphs[6], text);
  AppendGlyphText(h.Glyphs[7], text);
  EXPECT_EQ(text, "😀 ");
  ::close(fd);
}

TEST(ScreenHandover, RenditionReproducesTheColoursAsGiven) {
  struct Case {
    HandoverGlyph G;
    const char* Sgr;
  } cases[] = {
      {Glyph('a'), "\x1b[0m"},
      {Glyph('a', Index(1), Index(9)), "\x1b[0;31;101m"},
      {Glyph('a', Index(200), Rgb(1, 2, 3), kHandoverBold | kHandoverReverse | 0x20),
       "\x1b[0;1;4;7;38;5;200;48;2;1;2;3m"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendGlyphRendition(c.G, out);
    EXPECT_EQ(out, c.Sgr);
  }
  EXPECT_TRUE(SameRendition(Glyph('a', Index(3)), Glyph('b', Index(3))));
  EXPECT_FALSE(SameRendition(Glyph('a', Index(3)), Glyph('a', Rgb(3, 0, 0))));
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
