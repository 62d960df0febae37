// Menu files in UTF-8 or CP895: which one a file is taken for, the
// conversion in with the characters it loses, the way out and back.
#include "platform/menu_encoding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(MenuEncoding, TellsUtf8FromCp895) {
  struct Case {
    const char* Name;
    std::string File;
    MenuEncoding Expected;
  } cases[] = {
      {"ASCII only", "01=A A echo hi\r\n", MenuEncoding::kCp895},
      {"a Czech letter in UTF-8", "01=A A P\u0159\u00edkaz\n", MenuEncoding::kUtf8},
      {"markers alone in UTF-8", "01=A A \u2580x\u2588\u00bby\u00ab\n", MenuEncoding::kUtf8},
      {"the signature, then ASCII", "\xEF\xBB\xBF" "01=A A x\n", MenuEncoding::kUtf8Signature},
      {"the signature, then CP895 bytes", "\xEF\xBB\xBF\xA0\xA9", MenuEncoding::kUtf8Signature},
      // CP895 whose bytes form UTF-8 pairs of characters CP895 lacks.
      {"CP895 \u2588\u00bb then text", "01=A A \xDB\xAFls -la\r\n", MenuEncoding::kCp895},
      {"CP895 \u2588\u00bb, text and \u00ab", "01=A A \xDB\xAFls\xAE\r\n", MenuEncoding::kCp895},
      {"CP895 \u2584 then a letter", "\xDC\x8D\xDC\xA0", MenuEncoding::kCp895},
      {"CP895 \u2580 then \u00e1", "01=A A \xDF\xA0", MenuEncoding::kCp895},
      {"CP895 \u252c\u00bb", "\xC2\xAF", MenuEncoding::kCp895},
      {"CP895 \u03b1 and two letters", "\xE0\xA0\x80", MenuEncoding::kCp895},
      {"CP895 letters alone", "01=A A Adres\xA0\xA9\r\n", MenuEncoding::kCp895},
      {"UTF-8 without a CP895 character", "\u2603 \u4e2d", MenuEncoding::kCp895},
      {"UTF-8 with one malformed byte", "P\u0159\u00edkaz \xFF", MenuEncoding::kCp895},
      {"UTF-8 cut off at the end", "\u0159\xC3", MenuEncoding::kCp895},
      {"an overlong form", "\u0159\xC0\xAF", MenuEncoding::kCp895},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectMenuEncoding(Bytes(c.File), c.File.size()), c.Expected) << c.Name;
  }
}

TEST(MenuEncoding, Utf8BecomesCp895AndLostCharactersKeepTheirPlace) {
  std::string file =
      "\xEF\xBB\xBF" "  5  HSize \u2588\r\n"              // line 1, the signature dropped
      "01=A A \u2580P\u0159\u00edkaz\t\u2588\u00bbx\u00ab\n"  // line 2: tab kept
      "02=B B \u2603 \u266a\u25d9\u2192 \xFF\r"             // line 3: lost, ends at CR alone
      "03=C C \u00a7\u25ba\u00a0";                          // line 4
  std::vector<LostChar> lost;
  size_t n = MenuUtf8ToCp895(reinterpret_cast<uint8_t*>(&file[0]), file.size(), lost);
  EXPECT_EQ(file.substr(0, n),
            "  5  HSize \xDB\r\n"
            "01=A A \xDFP\xA9\xA1kaz\t\xDB\xAFx\xAE\n"
            "02=B B ? ??? ?\r"
            "03=C C \xAD\x10\xFF");
  struct Expect {
    uint32_t Line, Column;
    char32_t Char;
  } expected[] = {
      {3, 8, 0x2603}, {3, 10, 0x266A}, {3, 11, 0x25D9}, {3, 12, 0x2192}, {3, 14, 0xFFFD},
  };
  ASSERT_EQ(lost.size(), 5u);
  for (size_t i = 0; i < lost.size(); ++i) {
    EXPECT_EQ(lost[i].Line, expected[i].Line) << i;
    EXPECT_EQ(lost[i].Column, expected[i].Column) << i;
    EXPECT_EQ(lost[i].Char, expected[i].Char) << i;
    EXPECT_EQ(file[lost[i].Offset], '?') << i;
  }
}

// Every byte of a CP895 file goes out as UTF-8 that is taken for UTF-8 and
// comes back as that byte, with and without the signature.
TEST(MenuEncoding, EveryByteGoesToUtf8AndBack) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  for (MenuEncoding e : {MenuEncoding::kUtf8, MenuEncoding::kUtf8Signature}) {
    std::string out = EncodeMenuFile(Bytes(all), all.size(), e);
    EXPECT_EQ(out.compare(0, 3, "\xEF\xBB\xBF") == 0, e == MenuEncoding::kUtf8Signature);
    EXPECT_EQ(DetectMenuEncoding(Bytes(out), out.size()), e);
    std::vector<LostChar> lost;
    out.resize(MenuUtf8ToCp895(reinterpret_cast<uint8_t*>(&out[0]), out.size(), lost));
    EXPECT_EQ(out, all);
    EXPECT_TRUE(lost.empty());
  }
  EXPECT_EQ(EncodeMenuFile(Bytes(all), all.size(), MenuEncoding::kCp895), all);
}

TEST(MenuEncoding, NamesAndTheEnvironment) {
  for (MenuEncoding e : {MenuEncoding::kCp895, MenuEncoding::kUtf8, MenuEncoding::kUtf8Signature}) {
    MenuEncoding back = MenuEncoding::kCp895;
    ASSERT_TRUE(ParseMenuEncoding(MenuEncodingName(e), back));
    EXPECT_EQ(back, e);
    ::setenv(kMenuEncodingVar, MenuEncodingName(e), 1);
    EXPECT_EQ(MenuEncodingFromEnvironment(), e);
  }
  ::setenv(kMenuEncodingVar, "UTF-8", 1);  // not a name the Controller gives
  EXPECT_EQ(MenuEncodingFromEnvironment(), MenuEncoding::kCp895);
  ::unsetenv(kMenuEncodingVar);
  EXPECT_EQ(MenuEncodingFromEnvironment(), MenuEncoding::kCp895);
}

// The menu file as one value: the bytes as read, or converted from UTF-8,
// with the encoding and what was lost on the way.
TEST(MenuEncoding, AMenuFileHoldsItsBytesEncodingAndLosses) {
  struct Case {
    std::string bytes;
    std::string cp895;
    MenuEncoding encoding;
    size_t lost;
  } cases[] = {
      {"01=A  \xDBls\r\n", "01=A  \xDBls\r\n", MenuEncoding::kCp895, 0},
      {"01=A  \u2588ls \u263A\r\n", "01=A  \xDBls \x01\r\n", MenuEncoding::kUtf8, 0},
      {"\xEF\xBB\xBF\u2588\u4E00", "\xDB?", MenuEncoding::kUtf8Signature, 1},
  };
  for (const Case& c : cases) {
    const MenuFile f = MakeMenuFile(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()), 7);
    EXPECT_EQ(std::string(f.Bytes.begin(), f.Bytes.end()), c.cp895);
    EXPECT_EQ(f.Encoding, c.encoding);
    EXPECT_EQ(f.Lost.size(), c.lost);
    EXPECT_EQ(f.Error, 7);
  }
}

}  // namespace
