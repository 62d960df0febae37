#include "loader/loader.h"
#include "loader/menu_line.h"

void ParseMenuLines(MenuBlock& b, TextFile& f, const KestoArgs& a) {
  MenuLine line;
  line.LineNo = 0;
  // At least one line, also when the file is at its end from the start.
  do {
    ReadMenuLine(f, line);
    ApplyMenuLine(b, line, a);
  } while (!AtEnd(f));
}
