#include "tests/support/window_test_util.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/cp895.h"

MenuBlock MakeBlock(int hSize, int vSize, uint8_t flag, int hMargin, int vMargin, int yCur) {
  MenuBlock b;
  std::memset(&b, 0, sizeof b);
  for (int n = 1; n <= kMaxItems; ++n) ClearItem(b, n);
  b.HSize = static_cast<uint8_t>(hSize);
  b.VSize = static_cast<uint8_t>(vSize);
  b.Flag = flag;
  b.HMargin = static_cast<uint8_t>(hMargin);
  b.VMargin = static_cast<uint8_t>(vMargin);
  b.YCur = static_cast<uint8_t>(yCur);
  return b;
}

void SetItem(MenuBlock& b, int n, char hotKey, char moveKey, const std::string& text,
             const std::string& classes, int spanStart, int spanEnd) {
  ClearItem(b, n);
  HotKey(b, n) = static_cast<uint8_t>(hotKey);
  MoveKey(b, n) = static_cast<uint8_t>(moveKey);
  // Item positions count from 1, string indexes from 0; text beyond kItemChars is cut off.
  for (size_t k = 0; k < text.size() && k < kItemChars; ++k) {
    ItemChar(b, n, static_cast<int>(k) + 1) = static_cast<uint8_t>(text[k]);
  }
  for (size_t k = 0; k < classes.size() && k < kItemChars; ++k) {
    // Turns a digit into its number: classes "02" gives position 1 class 0 and position 2 class 2.
    // Positions past the end of the string keep what ClearItem set.
    SetCharClass(b, n, static_cast<int>(k) + 1, static_cast<uint8_t>(classes[k] - '0'));
  }
  Item(b, n).SpanStart = static_cast<uint8_t>(spanStart);
  Item(b, n).SpanEnd = static_cast<uint8_t>(spanEnd);
}

std::string CommandLineText(const MenuBlock& b) {
  // The length comes from CommandLineLen, so no terminating zero is needed.
  return std::string(reinterpret_cast<const char*>(b.CommandLine), b.CommandLineLen);
}

char AttrLetter(uint8_t attr) {
  switch (attr) {
    case 0x07: return '.';  // light grey on black: the screen around
    case 0x06: return 'y';  // brown: frame colour, JustExec clear
    case 0x02: return 'g';  // green: frame colour, JustExec set
    case 0x04: return 'r';  // red: hot keys
    case 0x03: return 'c';  // cyan: move keys
    case 0x05: return 'm';  // magenta: Reference
    case 0x08: return 'd';  // dark grey: Comment
    case 0x86: return 'Y';  // the same on dark grey (span)
    case 0x82: return 'G';
    case 0x85: return 'M';
    case 0x80: return 'D';  // black on dark grey: Comment in the span
    default: return '?';
  }
}

std::string ScreenText(const MemoryConsole& con) {
  std::string out;
  for (int r = 0; r < con.Rows(); ++r) {
    for (int c = 0; c < con.Cols(); ++c) AppendUtf8(out, kCp895Glyph[CellChar(con.GetCell(r, c))]);
    out += '\n';
  }
  out += '\n';
  // Colours form a second block in the same row order: a console of 2 rows gives 2 glyph lines, an
  // empty line and 2 letter lines.
  for (int r = 0; r < con.Rows(); ++r) {
    for (int c = 0; c < con.Cols(); ++c) out += AttrLetter(CellAttr(con.GetCell(r, c)));
    out += '\n';
  }
  return out;
}

std::string CompareGolden(const MemoryConsole& con, const std::string& name) {
  const char* dir = std::getenv("MENU_FIXTURES");
  std::string path = std::string(dir != nullptr ? dir : MENU_SOURCE_DIR "/tests/fixtures") +
                     "/window/" + name + ".txt";
  std::string actual = ScreenText(con);
  const char* update = std::getenv("MENU_UPDATE_GOLDEN");
  if (update != nullptr && std::strcmp(update, "1") == 0) {
    // The old comment lines are collected before the file is opened for writing, which empties it.
    // They all end up at the top, above the new screen.
    std::ifstream old(path);
    std::string comments, line;
    while (std::getline(old, line)) {
      if (!line.empty() && line[0] == '#') comments += line + "\n";
    }
    std::ofstream(path) << comments << actual;
    return "";
  }
  std::ifstream in(path);
  if (!in) return "missing fixture " + path;
  std::string expected, line;
  // getline drops the line end and one is added back, so a fixture without a final newline still
  // matches. The empty line between the blocks is kept as part of the expected text.
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#') continue;
    expected += line + "\n";
  }
  if (expected == actual) return "";
  return "screen differs from " + path + "\n--- expected\n" + expected + "--- actual\n" + actual;
}
