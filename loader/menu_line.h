// The menu-line parser: the lines behind the header, one at a time, applied
// to the Item table of the block it is given, with a cursor over the line
// and the framed reports (printed only while that block's Talk is set).
// It reads the parameters it is given and, for %NAME% outside references,
// the environment (EnvValue).
#pragma once
#include <cstdint>

#include "common/line_cursor.h"
#include "common/menu_block.h"
#include "common/text.h"
#include "loader/load_notes.h"
#include "platform/menu_encoding.h"

// What the parser knows of the file besides its bytes (LoadConfiguration):
// the characters of a UTF-8 file that became "?" (by their offsets in those
// bytes), and where the reports go besides Talk's output.
struct MenuSource {
  const LostChar* Lost = nullptr;  // in the order of their offsets
  size_t LostCount = 0;
  size_t NextLost = 0;             // the first not yet reported
  LoadNotes* Notes = nullptr;
};

// The parser's state for one run of ParseMenuLines.
struct MenuLine {
  Text LineText;       // the current line, at most 254 bytes
  uint8_t LinePos = 0; // position of the character last delivered, 0 before the first
  uint8_t LineChar = ' ';
  bool LineOk = false; // the line is still to be applied
  uint32_t LineNo = 0; // physical lines read since ParseMenuLines began
  uint32_t FileLine = 0;            // the file's line of LineText, from 1
  bool AtFileEnd = false;           // the line is the blank given at the end of the file
  MenuSource* Source = nullptr;     // set by ParseMenuLines when it is given one
};

enum class MenuError : uint8_t {
  kMissingTarget,     // rejects
  kBadCondition,      // rejects
  kBadOperation,      // rejects
  kTooManyLines,      // rejects
  kParameterMissing,  // warning
  kParameterZero,     // warning
  kLineTooLong,       // warning
  kNoCp895Form,       // warning: a character of a UTF-8 file became "?"
  kBeyondHSize,       // warning: text beyond HSize, never shown, run or saved
  kNameAtLoad,        // warning, notes only: %NAME% outside reference text
  kLineLeftOut,       // warning, notes only: the condition '?' left the line out
};

// Applies the menu lines from where f stands to its end (at least one line,
// a single blank when f is at its end already) to the Item table of b.
void ParseMenuLines(MenuBlock& b, LineCursor& f, const KestoArgs& a, MenuSource* source = nullptr);

// ---- One line ----

// Reads the next line that is not empty (empty ones are counted); at the end
// of the file the line is a single blank. LinePos 0, LineOk true. With a
// source, the characters of the line that became "?" are reported.
void ReadMenuLine(const MenuBlock& b, LineCursor& f, MenuLine& line);

// Moves the cursor one position. Past the end: LineOk false, a blank, and
// LinePos stays.
void NextChar(MenuLine& line);

// One line from position 1: target, condition, operation, then keys and text
// into the Item it names.
void ApplyMenuLine(MenuBlock& b, MenuLine& line, const KestoArgs& a);

// The two-digit target first, second, limited to VSize + 1 and 25. A second
// that is no digit, or a target of 0 (no Item bears that number), rejects
// the line as a missing target number; the result is then not used.
int TargetNumber(const MenuBlock& b, MenuLine& line, uint8_t first, uint8_t second);

// The text part (the cursor stands on position 7) into Item n, 1..25: class
// and span markers, stored characters and % references.
void ApplyLineText(MenuBlock& b, MenuLine& line, int n, const KestoArgs& a);

// ---- Reports ----

// Prints one framed report while b's Talk is set (a kind for the notes
// only prints nothing), and gives it to the source's notes; a rejecting
// kind sets LineOk false whatever Talk says.
void ReportMenuError(const MenuBlock& b, MenuLine& line, MenuError kind);

// What a report of this kind says in English, as the menu tool and the
// Controller give it (a message id, looked up where it is shown).
const char* MenuErrorWhat(MenuError kind);
