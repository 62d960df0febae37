// What a load is given and what it tells, shared by the loader and its
// menu-line parser: kesto's arguments, a stop on a file error, and the
// reports with the file's own lines as the Controller's note and the menu
// tool give them.
#pragma once
#include <cstdint>

#include "common/text.h"

// Room for the positional parameters that %1..%9 insert.
constexpr int kMaxParams = 7;

// What Kesto takes from its command line, parameters 4 and later.
struct KestoArgs {
  Text Params[kMaxParams];  // %1 is Params[0]
  uint8_t ParCount = 0;     // never above kMaxParams
  Text CfgName;             // the first "&" argument without its "&"
  uint8_t CfgCount = 0;     // number of "&" arguments, held at 255
};

// A stop on a file error: the exit code (0 when none) and the place.
struct LoadStop {
  int Code = 0;
  const char* Location = "";
};

// One report of a load as the Controller's note and the menu tool give it,
// whatever Talk says: with the file's own line numbers and in English, a
// message id that whoever shows the report looks up (Tr), so that a load
// whose reports nobody reads looks up nothing.
struct LoadReport {
  bool Error = false;    // a line ignored or the load stopped; else a warning
  uint32_t Line = 0;     // the file's line, from 1; 0 when the report has none
  uint32_t Pos = 0;      // the position in that line, from 1; 0 when none
  Text LineText;         // the line as read (CP895); empty when none
  const char* What = ""; // what is wrong and what became of it
  char32_t Char = 0;     // the character that became "?", for that report
};

// Where a load's reports go besides Talk: to Report (when set), each as it
// arises.
struct LoadNotes {
  void (*Report)(void* context, const LoadReport& report) = nullptr;
  void* Context = nullptr;
};
