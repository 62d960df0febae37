// The widths of today's terminals in the copy: characters libvterm gives
// another width than the C library, before a marker whose column tells the
// width, fed whole and cut at every byte; the stand-ins read back.
#include "screen_copy/char_widths.h"

#include <gtest/gtest.h>
#include <string>

#include "common/cp895.h"
#include "screen_copy/screen_model.h"
#include "tests/support/copy_replay.h"

namespace {

std::string Utf8(char32_t c) {
  std::string out;
  AppendUtf8(out, c);
  return out;
}

TEST(CharWidths, EveryCharacterTakesTheColumnsTerminalsGiveIt) {
  if (!WidthTableMade()) GTEST_SKIP() << "built without a UTF-8 locale: libvterm's widths";
  struct Case {
    std::string Text;   // printed at column 0, then "Z"
    int Column;         // where Z lands
    std::string Cell0;  // the first cell's characters as the snapshot has them
    bool Diverged;
  } cases[] = {
      // Newer than libvterm's table: wide, of no width, narrow.
      {Utf8(U'\U0001F972'), 2, Utf8(U'\U0001F972'), false},
      {Utf8(U'\U0001FAE0'), 2, Utf8(U'\U0001FAE0'), false},
      {"a" + Utf8(U'\uD7B0'), 1, "a" + Utf8(U'\uD7B0'), false},  // a mark, on the cell before
      {"a" + Utf8(U'\u2066'), 1, "a" + Utf8(U'\u2066'), false},
      {"a" + Utf8(U'\u1AB0') + Utf8(U'\u0301'), 1, "a" + Utf8(U'\u1AB0') + Utf8(U'\u0301'), false},
      {Utf8(U'\u0600'), 1, Utf8(U'\u0600'), false},
      {Utf8(U'\U0001F93B'), 1, Utf8(U'\U0001F93B'), false},
      // Marks libvterm takes for wide (and crashes on narrow screens).
      {"x" + Utf8(U'\u302A'), 1, "x" + Utf8(U'\u302A'), false},
      {"x" + Utf8(U'\u3099'), 1, "x" + Utf8(U'\u3099'), false},
      // The stand-ins' own characters.
      {"a" + Utf8(U'\U000E0001'), 1, "a" + Utf8(U'\U000E0001'), false},
      {Utf8(U'\u845B') + Utf8(U'\U000E0100'), 2, Utf8(U'\u845B') + Utf8(U'\U000E0100'), false},
      {Utf8(U'\U0003F005'), 1, Utf8(U'\uFFFD'), true},
      // No width in the C library: U+FFFD, and the copy may differ.
      {Utf8(U'\U0010FFFF'), 1, Utf8(U'\uFFFD'), true},
      {Utf8(U'\u0378'), 1, Utf8(U'\uFFFD'), true},
      // Right before, and still.
      {Utf8(U'\U0001F600'), 2, Utf8(U'\U0001F600'), false},
      {Utf8(U'\u5B57'), 2, Utf8(U'\u5B57'), false},
      {Utf8(U'\u2764') + Utf8(U'\uFE0F'), 1, Utf8(U'\u2764') + Utf8(U'\uFE0F'), false},
      {Utf8(U'\U0001F1E8') + Utf8(U'\U0001F1FF'), 2, Utf8(U'\U0001F1E8'), false},
      {Utf8(U'\u0E01') + Utf8(U'\u0E34'), 1, Utf8(U'\u0E01') + Utf8(U'\u0E34'), false},
      {"a" + Utf8(U'\u200B'), 1, "a" + Utf8(U'\u200B'), false},
      {Utf8(U'\u00AD'), 1, Utf8(U'\u00AD'), false},
      // A joined sequence: each of its characters by its own width.
      {Utf8(U'\U0001F468') + Utf8(U'\u200D') + Utf8(U'\U0001F469'), 4,
       Utf8(U'\U0001F468') + Utf8(U'\u200D'), false},
  };
  for (const Case& c : cases) {
    const std::string output = c.Text + "Z";
    const std::string what = testing::PrintToString(output);
    for (size_t cut = 0; cut <= output.size(); ++cut) {
      ScreenModel model;
      model.Start(2, 10);
      model.Feed(output.data(), cut);
      model.Feed(output.data() + cut, output.size() - cut);
      EXPECT_EQ(model.TakeDiverged(), c.Diverged) << what << " cut at " << cut;
      HandoverScreen s;
      model.Snapshot(s);
      ASSERT_EQ(CheckSnapshot(s, 2, 10), "") << what;
      std::string cell0;
      AppendCellText(s.Originals[0], cell0);
      EXPECT_EQ(cell0, c.Cell0) << what << " cut at " << cut;
      int z = -1;
      for (int col = 0; col < 10; ++col) {
        if (s.Originals[static_cast<size_t>(col)].Chars[0] == 'Z') z = col;
      }
      EXPECT_EQ(z, c.Column) << what << " cut at " << cut;
    }
  }
}

// A wide character that libvterm thought narrow wraps as a wide one at the
// right edge, and a row of them shifts nothing behind it.
TEST(CharWidths, ANewWideCharacterWrapsAtTheEdge) {
  if (!WidthTableMade()) GTEST_SKIP() << "built without a UTF-8 locale: libvterm's widths";
  ScreenModel model;
  model.Start(3, 10);
  const std::string output = "abcdefghi" + Utf8(U'\U0001F972') + "Z\r\n" + Utf8(U'\U0001FAE0') + Utf8(U'\U0001FAE0') + "Y";
  model.Feed(output.data(), output.size());
  HandoverScreen s;
  model.Snapshot(s);
  EXPECT_EQ(SnapshotRowText(s, 0), "abcdefghi");
  EXPECT_EQ(SnapshotRowText(s, 1), Utf8(U'\U0001F972') + "Z");
  EXPECT_EQ(SnapshotRowText(s, 2), Utf8(U'\U0001FAE0') + Utf8(U'\U0001FAE0') + "Y");
  EXPECT_EQ(s.Originals[10].Width, 2);
  EXPECT_EQ(s.Originals[11].Width, 0);
  EXPECT_EQ(s.Originals[24].Chars[0], static_cast<uint32_t>('Y'));
}

// Stand-ins as libvterm may keep them: whole, a mark cut short by a full
// cell, digits with no U+E0001 before them (real characters).
TEST(CharWidths, StandInsAreReadBack) {
  if (!WidthTableMade()) GTEST_SKIP() << "built without a UTF-8 locale: libvterm's widths";
  std::string sent;
  AppendForLibvterm(0xD7B0, sent);
  ASSERT_EQ(sent.size(), 12u);
  uint32_t mark[3] = {};
  for (int i = 0; i < 3; ++i) {
    const std::string one = sent.substr(static_cast<size_t>(i) * 4, 4);
    mark[i] = (static_cast<uint32_t>(one[0] & 0x07) << 18) | (static_cast<uint32_t>(one[1] & 0x3F) << 12) |
              (static_cast<uint32_t>(one[2] & 0x3F) << 6) | static_cast<uint32_t>(one[3] & 0x3F);
  }
  struct Case {
    uint32_t In[6];
    uint32_t Out[6];
  } cases[] = {
      {{'a', mark[0], mark[1], mark[2], 0x301, 0}, {'a', 0xD7B0, 0x301, 0, 0, 0}},
      {{'a', 0x301, 0x302, 0x303, mark[0], mark[1]}, {'a', 0x301, 0x302, 0x303, 0, 0}},
      {{0x845B, kMarkDigit, 0, 0, 0, 0}, {0x845B, kMarkDigit, 0, 0, 0, 0}},
      {{kNarrowStandIn + 0x600, 0, 0, 0, 0, 0}, {0x600, 0, 0, 0, 0, 0}},
      {{kWideStandInEnd - 1, 0, 0, 0, 0, 0}, {0xFFFD, 0, 0, 0, 0, 0}},  // no such stand-in
  };
  for (const Case& c : cases) {
    uint32_t chars[6];
    for (int i = 0; i < 6; ++i) chars[i] = c.In[i];
    TakeStandIns(chars, 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(chars[i], c.Out[i]) << "slot " << i << " of case " << &c - cases;
  }
}

}  // namespace
