#include "loader/loader.h"
#include "platform/cp895.h"

void CollectArguments(int argc, char** argv, KestoArgs& a) {
  a = KestoArgs{};
  for (int i = 4; i < argc; ++i) {
    Text word = Utf8ToCp895(argv[i]);
    if (word.Len > 0 && word.Chars[0] == '&') {
      if (a.CfgCount < 255) ++a.CfgCount;  // held, so that a count never wraps back to "none"
      if (a.CfgCount == 1) a.CfgName = MakeText(word.Chars + 1, word.Len - 1u);
    } else if (word.Len > 0 && word.Chars[0] == '/') {
      // a switch: ignored
    } else if (a.ParCount < kMaxParams) {
      a.Params[a.ParCount++] = word;
    }
    // Positional parameters beyond the table's seven are dropped.
  }
}
