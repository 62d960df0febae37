// The CP895 table and the UTF-8 edges.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/cp895.h"

namespace {

std::string Str(const Text& t) { return std::string(reinterpret_cast<const char*>(t.Chars), t.Len); }

TEST(Cp895, EveryCodeComesBackFromItsGlyph) {
  for (int code = 0; code < 256; ++code) {
    uint8_t c = static_cast<uint8_t>(code);
    std::string utf8 = Cp895ToUtf8(&c, 1, /*glyphs=*/true);
    Text back = Utf8ToCp895(utf8.c_str());
    ASSERT_EQ(back.Len, 1) << code;
    // Code 0 shows as a blank, and § stands at 15h and ADh: the letter code wins.
    int want = code == 0 ? 0x20 : code == 0x15 ? 0xAD : code;
    EXPECT_EQ(back.Chars[0], want) << "code " << code << " glyph " << utf8;
  }
}

TEST(Cp895, GlyphsAreDistinctAndSpotChecked) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) seen.insert(kCp895Glyph[code]);
  EXPECT_EQ(seen.size(), 254u);  // 255 codes, one shared glyph (§)
  struct Spot {
    uint8_t code;
    const char* utf8;
  } spots[] = {{0x01, "☺"}, {0x10, "►"}, {0x11, "◄"}, {0x7F, "⌂"}, {0x80, "Č"}, {0x88, "ě"},
               {0x9E, "Ř"}, {0xA0, "á"}, {0xA9, "ř"}, {0xAE, "«"}, {0xAF, "»"}, {0xB3, "│"},
               {0xC9, "╔"}, {0xDB, "█"}, {0xDC, "▄"}, {0xDF, "▀"}, {0xE1, "ß"}, {0xFE, "■"}};
  for (const Spot& s : spots) EXPECT_EQ(Cp895ToUtf8(&s.code, 1, true), s.utf8) << int(s.code);
}

TEST(Cp895, Utf8InAndOut) {
  struct Case {
    const char* utf8;
    const char* cp895;
  } cases[] = {
      {"Příliš žluťoučký", "P\xA9\xA1li\xA8 \x91lu\x9Fou\x87k\x98"},
      {"€ and 日", "? and ?"},      // no CP895 form
      {"a\xC3", "a?"},              // cut off at the end
      {"\xC0\x80x", "??x"},         // an overlong zero is no zero byte
      {"\xED\xA0\x80", "???"},      // a surrogate
      {"\xFF", "?"},
      {"\x07\x1B", "\x07\x1B"},     // controls stay themselves
  };
  for (const Case& c : cases) EXPECT_EQ(Str(Utf8ToCp895(c.utf8)), c.cp895) << c.utf8;
  EXPECT_EQ(Utf8ToCp895(std::string(300, 'x').c_str()).Len, 255);
  const uint8_t bytes[] = {'\a', 0x88, '\r', '\n', 0x01};
  EXPECT_EQ(Cp895ToUtf8(bytes, 5, /*glyphs=*/false), "\aě\r\n\x01");
  EXPECT_EQ(Cp895ToUtf8(bytes, 5, /*glyphs=*/true), "•ě♪◙☺");
}

}  // namespace
