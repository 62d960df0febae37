/*
 * Builds the blocks that loader tests start from and turns results into strings that read well
 * when a comparison fails. BlockWithItems fills a block with recognisable old content, and
 * DescribeItem reads an Item back through accessors that count Items and positions from 1.
 * MenuReport composes the framed message, so a test states just line, position and text.
 */
#include "loader_test_support.h"

#include <cstring>

const std::string kCmd = "\xDB", kRef = "\xDC", kCom = "\xDF", kSpanOn = "\xAF", kSpanOff = "\xAE";

MenuBlock BlockWithItems(const std::string& hotKeys) {
  MenuBlock b;
  std::memset(&b, 0xEE, sizeof b);
  b.Flag = kTalk;
  b.VSize = static_cast<uint8_t>(hotKeys.size());
  // Clears the Items beyond VSize too, so none of them keeps 0xEE.
  for (int n = 1; n <= kMaxItems; ++n) ClearItem(b, n);
  for (int n = 1; n <= b.VSize; ++n) {
    HotKey(b, n) = static_cast<uint8_t>(hotKeys[n - 1]);
    std::string text = "old" + std::to_string(n);
    std::memcpy(b.ItemChars[n - 1], text.data(), text.size());
  }
  return b;
}

std::string DescribeItem(const MenuBlock& b, int n) {
  auto key = [](uint8_t k) { return k == ' ' ? '_' : static_cast<char>(k); };
  std::string s;
  s += key(HotKey(b, n));
  s += key(MoveKey(b, n));
  s += " " + std::to_string(Item(b, n).SpanStart) + "-" + std::to_string(Item(b, n).SpanEnd) + " ";
  int last = 0, lastClass = 0;
  for (int pos = 1; pos <= kItemChars; ++pos) {
    if (ItemChar(b, n, pos) != ' ') last = pos;
    if (GetCharClass(b, n, pos) != kCommand) lastClass = pos;
  }
  for (int pos = 1; pos <= last; ++pos) s += static_cast<char>(ItemChar(b, n, pos));
  if (lastClass > 0) {
    s += "/";
    int upTo = last > lastClass ? last : lastClass;
    // Classes 0, 1 and 2 pick C, R and -. The list runs to the later of last text and last class,
    // so a class left behind the text stays visible.
    for (int pos = 1; pos <= upTo; ++pos) s += "CR-"[GetCharClass(b, n, pos)];
  }
  return s;
}

std::vector<std::string> DescribeItems(const MenuBlock& b) {
  std::vector<std::string> items;
  for (int n = 1; n <= UsedItems(b); ++n) items.push_back(DescribeItem(b, n));
  return items;
}

std::string MenuReport(const std::string& line, int lineNo, int pos, const std::string& message,
                       bool rejects) {
  return "\r\n" + line + "\r\n   ***** Menu error *****   v radku " + std::to_string(lineNo) +
         " na pozici " + std::to_string(pos) + ". \r\n" + message + (rejects ? ", ignoruji radek." : "") +
         "\r\n";
}
