// Kesto, the configuration loader: its arguments, the search for the
// configuration file, the header, the Flag merge and the default menu. The
// menu lines are the parser's (menu_line.h). Every procedure works on the
// MenuBlock it is given; the messages of the search go through TalkLine and
// TalkText, which read Talk from the bound block (in kesto the same one).
#pragma once
#include <cstdint>

#include "common/menu_block.h"
#include "common/text.h"
#include "platform/dos_file.h"
#include "platform/menu_encoding.h"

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
// whatever Talk says: with the file's own line numbers and in English.
struct LoadReport {
  bool Error = false;    // a line ignored or the load stopped; else a warning
  uint32_t Line = 0;     // the file's line, from 1; 0 when the report has none
  uint32_t Pos = 0;      // the position in that line, from 1; 0 when none
  Text LineText;         // the line as read (CP895); empty when none
  const char* What = ""; // what is wrong and what became of it
  char32_t Char = 0;     // the character that became "?", for that report
};

// What a load tells besides the block: the encoding the file was read in,
// and every report, to Report (when set) as it arises.
struct LoadNotes {
  MenuEncoding Encoding = MenuEncoding::kCp895;
  void (*Report)(void* context, const LoadReport& report) = nullptr;
  void* Context = nullptr;
};

// ---- The run ----

// Collects argv[4..argc) (parameters 4 and later): "&name" names the file,
// "/..." is ignored, anything else is the next positional parameter. An
// eighth and later positional parameter is not kept; %8 and %9 therefore
// always draw the report of a missing parameter.
void CollectArguments(int argc, char** argv, KestoArgs& a);

// The whole run after the block is bound: find, load or default, fix YCur.
// Returns the exit code 0; a file error stops the program with its code.
// Under the Controller the file loaded, its encoding and the first error go
// into its note (menu_note.h).
int RunLoader(MenuBlock& b, const KestoArgs& a);

// ---- Its steps ----

// Tries the named file, the same name in MenuDir, ConfigPath and
// MenuDir\standard.cfg, in that order, with their Talk messages. A file the
// file rules refuse (another user's, a link in a directory others can
// write, no regular file) counts as not found, with a Talk line naming it
// and why. MenuDir must be resolved. Leaves the path tried last in
// triedPath; true when f is open, with `named` (when given) telling whether
// that is the file named with "&". Under the Controller each file named
// with "&" that cannot be opened goes into its note with the reason.
bool FindConfiguration(const KestoArgs& a, TextFile& f, Text& triedPath, bool* named = nullptr);

// A found file: read whole and, when it is UTF-8, converted to CP895 (its
// lost characters reported on their menu lines); then the header, blank keys
// for Items 1..VSize, the Flag merge keeping Talk, and the menu lines. The
// encoding and the reports go to notes when given. The caller closes the
// file (f no longer reads anything when this returns).
[[nodiscard]] LoadStop LoadConfiguration(MenuBlock& b, TextFile& f, const KestoArgs& a,
                                         LoadNotes* notes = nullptr);

// Reads the six header values into HMargin, HSize, VMargin, VSize, YCur and
// fileFlag, with the limits of HSize and VSize. Returns code 106 for a value
// that is not a number (its field then 0) or the input error's code. With
// notes, f must read the whole file from memory (as LoadConfiguration has
// it), so that its reports can name their lines.
[[nodiscard]] LoadStop ReadHeader(MenuBlock& b, TextFile& f, uint8_t& fileFlag,
                                  LoadNotes* notes = nullptr);

// No file found: the message naming triedPath and the empty default menu.
void SetDefaultMenu(MenuBlock& b, const Text& triedPath);

// A YCur beyond the Items becomes the QuitRow; 0 stays 0.
void FixYCur(MenuBlock& b);
