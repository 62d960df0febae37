// The memory cursor over a text file: DOS line ends, Ctrl-Z, long lines cut,
// and the file's line counted as the bytes are taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/line_cursor.h"

namespace {

LineCursor Cursor(const std::string& bytes) {
  return MakeLineCursor(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Every line of c as ReadLine delivers it (up to max bytes), each with the
// line the cursor stood on when it began.
struct Lines {
  std::vector<std::string> Text;
  std::vector<uint32_t> At;
};

Lines ReadLines(LineCursor& c, size_t max = 255) {
  Lines lines;
  std::vector<uint8_t> buf(max);
  while (!AtEnd(c)) {
    lines.At.push_back(c.Line);
    size_t n = ReadLine(c, buf.data(), max);
    lines.Text.emplace_back(reinterpret_cast<char*>(buf.data()), n);
  }
  return lines;
}

TEST(LineCursor, LineEndsAndCtrlZ) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
    uint32_t endLine;  // the cursor's line after the last one
  } cases[] = {
      {"a\rb\r\nc\nd", {"a", "b", "c", "d"}, 4},   // CR, CR LF, LF alone, no end
      {"\r\n\r\n\n", {"", "", ""}, 4},
      {"a\n\rb", {"a", "", "b"}, 3},               // LF CR is two line ends
      {"a\r\r\nb", {"a", "", "b"}, 3},
      {"ab\x1A" "cd\r\nef", {"ab"}, 1},            // Ctrl-Z ends the file
      {"\x1A", {}, 1},
      {"", {}, 1},
      {std::string("x\0y\r\n", 5), {std::string("x\0y", 3)}, 2},  // a zero byte is a byte
  };
  for (const Case& c : cases) {
    LineCursor cursor = Cursor(c.bytes);
    Lines lines = ReadLines(cursor);
    EXPECT_EQ(lines.Text, c.lines) << testing::PrintToString(c.bytes);
    // Each line is read on the line after the one before.
    for (size_t k = 0; k < lines.At.size(); ++k) EXPECT_EQ(lines.At[k], k + 1);
    EXPECT_EQ(cursor.Line, c.endLine) << testing::PrintToString(c.bytes);
  }
}

TEST(LineCursor, LongLinesAreCutAndTheRestSkipped) {
  std::string bytes = std::string(300, 'a') + "b\r\nnext";
  LineCursor c = Cursor(bytes);
  Lines lines = ReadLines(c, 255);
  EXPECT_EQ(lines.Text, (std::vector<std::string>{std::string(255, 'a'), "next"}));
  EXPECT_EQ(lines.At, (std::vector<uint32_t>{1, 2}));
}

// Byte by byte, a line end counts once it is taken whole: CR LF at its LF,
// a CR alone at the CR.
TEST(LineCursor, BytesTakenOneByOneCountTheirLines) {
  const std::string bytes = "a\r\nb\rc\n\r";
  const uint32_t after[] = {1, 1, 2, 2, 3, 3, 4, 5};
  LineCursor c = Cursor(bytes);
  for (size_t k = 0; k < bytes.size(); ++k) {
    EXPECT_EQ(PeekByte(c), static_cast<uint8_t>(bytes[k]));
    EXPECT_EQ(NextByte(c), static_cast<uint8_t>(bytes[k]));
    EXPECT_EQ(c.Line, after[k]) << "after byte " << k;
  }
  EXPECT_EQ(PeekByte(c), -1);
  EXPECT_EQ(NextByte(c), -1);
  EXPECT_TRUE(AtEnd(c));
  EXPECT_EQ(c.Line, 5u);
}

}  // namespace
