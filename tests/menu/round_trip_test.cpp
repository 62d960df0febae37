// A menu saved by the writer and loaded by the loader's code comes back the
// same, with the exceptions of the format: Talk is the loader's own, text
// positions above HSize come back blank.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/config_format.h"
#include "loader/loader.h"
#include "menu/save_configuration.h"
#include "platform/dos_file.h"
#include "platform/start_up.h"
#include "tests/support/window_test_util.h"

namespace {

// Text bytes that the format carries as they are: no "%" (a reference for
// the reader), no marker byte, no line or file end.
uint8_t SafeByte(uint32_t& seed) {
  for (;;) {
    seed = seed * 1103515245u + 12345u;
    uint8_t c = static_cast<uint8_t>(seed >> 16);
    if (c == '%' || c == '\r' || c == '\n' || c == kCtrlZ || c == kMarkCommand || c == kMarkReference ||
        c == kMarkComment || c == kMarkSpanStart || c == kMarkSpanEnd)
      continue;
    return c;
  }
}

// Every Item different: texts, keys, classes and spans from a fixed seed.
MenuBlock FullMenu(int hSize, int vSize, uint32_t seed) {
  MenuBlock b = MakeBlock(hSize, vSize, 0xAF, 7, 200, vSize + 2);
  for (int i = 1; i <= vSize; ++i) {
    HotKey(b, i) = SafeByte(seed);
    MoveKey(b, i) = SafeByte(seed);
    for (int j = 1; j <= kItemChars; ++j) {
      ItemChar(b, i, j) = SafeByte(seed);
      SetCharClass(b, i, j, static_cast<uint8_t>((seed >> 8) % 3));
    }
    int a = 1 + static_cast<int>(seed % static_cast<uint32_t>(hSize));
    int z = a + static_cast<int>((seed >> 4) % static_cast<uint32_t>(hSize - a + 1));
    Item(b, i).SpanStart = static_cast<uint8_t>(a);
    Item(b, i).SpanEnd = static_cast<uint8_t>(z);
  }
  return b;
}

// Writes b with the writer and loads it into a fresh (zero) block.
MenuBlock SaveAndLoad(const MenuBlock& b, std::string& bytes) {
  ConfigText text;
  FormatConfiguration(b, text);
  bytes.assign(reinterpret_cast<const char*>(text.Bytes), text.Len);
  char path[] = "/tmp/menu-roundtrip-XXXXXX";
  int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, text.Bytes, text.Len), static_cast<ssize_t>(text.Len));
  close(fd);
  MenuBlock loaded;
  std::memset(&loaded, 0, sizeof loaded);
  UseMenuBlock(loaded);  // Talk clear: the loader says nothing
  FileBytes read = ReadUsersFile(MakeText(path), kMaxMenuFileBytes);
  EXPECT_TRUE(read.Opened);
  KestoArgs args;
  LoadStop stop = LoadConfiguration(loaded, MakeMenuFile(std::move(read.Bytes)), args);
  EXPECT_EQ(stop.Code, 0);
  unlink(path);
  return loaded;
}

void ExpectSameMenu(const MenuBlock& a, const MenuBlock& b) {
  EXPECT_EQ(b.HMargin, a.HMargin);
  EXPECT_EQ(b.HSize, a.HSize);
  EXPECT_EQ(b.VMargin, a.VMargin);
  EXPECT_EQ(b.VSize, a.VSize);
  EXPECT_EQ(b.YCur, a.YCur);
  EXPECT_EQ(b.Flag, a.Flag & ~kTalk);
  for (int i = 1; i <= a.VSize; ++i) {
    SCOPED_TRACE("Item " + std::to_string(i));
    EXPECT_EQ(HotKey(b, i), HotKey(a, i));
    EXPECT_EQ(MoveKey(b, i), MoveKey(a, i));
    EXPECT_EQ(Item(b, i).SpanStart, Item(a, i).SpanStart);
    EXPECT_EQ(Item(b, i).SpanEnd, Item(a, i).SpanEnd);
    for (int j = 1; j <= kItemChars; ++j) {
      const bool shown = j <= a.HSize;
      EXPECT_EQ(ItemChar(b, i, j), shown ? ItemChar(a, i, j) : ' ') << "position " << j;
      EXPECT_EQ(GetCharClass(b, i, j), shown ? GetCharClass(a, i, j) : kCommand) << "position " << j;
    }
  }
}

TEST(RoundTrip, TwentyFiveItemsComeBackInPlace) {
  MenuBlock a = FullMenu(50, 25, 7);
  std::string bytes;
  MenuBlock b = SaveAndLoad(a, bytes);
  ExpectSameMenu(a, b);
}

TEST(RoundTrip, PositionsAboveHSizeComeBackBlank) {
  MenuBlock a = FullMenu(12, 5, 99);
  std::string bytes;
  MenuBlock b = SaveAndLoad(a, bytes);
  ExpectSameMenu(a, b);
}

TEST(RoundTrip, NoItems) {
  MenuBlock a = MakeBlock(20, 0, kTalk | kJustExec, 1, 2, 2);
  std::string bytes;
  MenuBlock b = SaveAndLoad(a, bytes);
  ExpectSameMenu(a, b);
}

// A line end or Ctrl-Z in an Item (typed into the editor, or from a
// variable's value) would end the line or the whole file for the reader and
// lose every Item behind it: the writer puts "?" in its place.
TEST(RoundTrip, LineAndFileEndsInTextDoNotCutTheFile) {
  MenuBlock a = MakeBlock(6, 3, 0, 0, 0, 1);
  SetItem(a, 1, 'A', ' ', "a\x1a" "b");
  SetItem(a, 2, 'B', ' ', "c\rd\ne");
  SetItem(a, 3, 'C', ' ', "last");
  std::string bytes;
  MenuBlock b = SaveAndLoad(a, bytes);
  EXPECT_EQ(bytes.find('\x1a'), std::string::npos);
  ASSERT_EQ(b.VSize, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&ItemChar(b, 1, 1)), 6), "a?b   ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&ItemChar(b, 2, 1)), 6), "c?d?e ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&ItemChar(b, 3, 1)), 6), "last  ");
}

}  // namespace
