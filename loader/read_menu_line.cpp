#include "loader/menu_line.h"

void ReadMenuLine(TextFile& f, MenuLine& line) {
  uint8_t bytes[kTextMax];
  size_t n = 0;
  for (;;) {
    if (AtEnd(f)) {
      bytes[0] = ' ';
      n = 1;
    } else {
      n = ReadLine(f, bytes, kTextMax);  // the rest of a longer line is skipped
    }
    ++line.LineNo;
    if (n < kTextMax) bytes[n++] = ' ';  // a full line has no room for it
    // An empty line is now one blank: skipped, but counted.
    if (!(n == 1 && bytes[0] == ' ')) break;
  }
  // Drops the blank added above, or the 255th byte of a full line.
  line.LineText = MakeText(bytes, n - 1);
  line.LinePos = 0;
  line.LineChar = ' ';
  line.LineOk = true;
}
