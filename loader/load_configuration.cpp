#include "loader/loader.h"

LoadStop LoadConfiguration(MenuBlock& b, TextFile& f, const KestoArgs& a) {
  uint8_t fileFlag = 0;
  LoadStop stop = ReadHeader(b, f, fileFlag);
  if (stop.Code != 0) return stop;
  // The loaded Items keep text, span and classes; their keys come from the lines.
  for (int i = 1; i <= UsedItems(b); ++i) {
    HotKey(b, i) = ' ';
    MoveKey(b, i) = ' ';
  }
  b.Flag = static_cast<uint8_t>((fileFlag & ~kTalk) | (b.Flag & kTalk));
  ParseMenuLines(b, f, a);
  return LoadStop{};
}
