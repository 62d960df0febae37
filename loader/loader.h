// Kesto, the configuration loader: its arguments, the search for the
// configuration file, the header, the Flag merge and the default menu. The
// menu lines are the parser's (menu_line.h). Every procedure works on the
// MenuBlock it is given; the messages of the search go through TalkLine and
// TalkText, which read Talk from the bound block (in kesto the same one).
#pragma once
#include <cstdint>

#include "common/line_cursor.h"
#include "common/menu_block.h"
#include "common/text.h"
#include "loader/load_notes.h"
#include "platform/menu_encoding.h"

// ---- The run ----

// Collects argv[4..argc) (parameters 4 and later): "&name" names the file,
// "/..." is ignored, anything else is the next positional parameter. An
// eighth and later positional parameter is not kept; %8 and %9 therefore
// always draw the report of a missing parameter.
void CollectArguments(int argc, char** argv, KestoArgs& a);

// Runs the whole load after the block is bound: find, load or default, fix
// YCur. Returns the exit code 0; a file error stops the program with its code.
// Under the Controller the file loaded, its encoding and the first error go
// into its note (menu_note.h).
int RunLoader(MenuBlock& b, const KestoArgs& a);

// ---- Its steps ----

// Tries the named file, the same name in MenuDir, ConfigPath and
// MenuDir\standard.cfg, in that order, with their Talk messages, and reads
// the first one found whole into file (at most kMaxMenuFileBytes; a larger
// one is found, with the error kErrTooLarge and a Talk line naming it). A
// file the file rules refuse (another user's, a link in a directory others
// can write, no regular file) counts as not found, with a Talk line naming
// it and why. MenuDir must be resolved. Leaves the path tried last in
// triedPath; true when a file was found, with `named` (when given) telling
// whether that is the file named with "&". Under the Controller each file
// named with "&" that cannot be opened goes into its note with the reason.
bool FindConfiguration(const KestoArgs& a, MenuFile& file, Text& triedPath, bool* named = nullptr);

// Loads a found file: a file above the bound stops at once (kErrTooLarge);
// otherwise its UTF-8 lost characters are reported on their menu lines, then
// come the header, blank keys for Items 1..VSize, the Flag merge keeping
// Talk, and the menu lines. The reports go to notes when given.
[[nodiscard]] LoadStop LoadConfiguration(MenuBlock& b, const MenuFile& file, const KestoArgs& a,
                                         LoadNotes* notes = nullptr);

// Reads the six header values into HMargin, HSize, VMargin, VSize, YCur and
// fileFlag, with the limits of HSize and VSize. Returns code 106 for a value
// that is not a number (its field then 0), or readError (the error met
// reading the file, when not 0) after the first value.
[[nodiscard]] LoadStop ReadHeader(MenuBlock& b, LineCursor& c, uint8_t& fileFlag,
                                  LoadNotes* notes = nullptr, int readError = 0);

// Sets the empty default menu when no file was found, with the message
// naming triedPath.
void SetDefaultMenu(MenuBlock& b, const Text& triedPath);

// Makes a YCur beyond the Items the QuitRow; 0 stays 0.
void FixYCur(MenuBlock& b);
