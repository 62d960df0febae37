// The menu line parser's pieces: one line of the file at a time, a cursor
// over it, and the framed reports.
#pragma once
#include <cstdint>

#include "common/menu_block.h"
#include "common/text.h"
#include "loader/loader.h"
#include "platform/dos_file.h"

// The parser's state for one run of ParseMenuLines.
struct MenuLine {
  Text LineText;       // the current line, at most 254 bytes
  uint8_t LinePos = 0; // position of the character last delivered, 0 before the first
  uint8_t LineChar = ' ';
  bool LineOk = false; // the line is still to be applied
  uint32_t LineNo = 0; // physical lines read since ParseMenuLines began
};

enum class MenuError : uint8_t {
  kMissingTarget,     // rejects
  kBadCondition,      // rejects
  kBadOperation,      // rejects
  kTooManyLines,      // rejects
  kParameterMissing,  // warning
  kParameterZero,     // warning
  kLineTooLong,       // warning
};

// Reads the next line that is not empty (empty ones are counted); at the end
// of the file the line is a single blank. LinePos 0, LineOk true.
void ReadMenuLine(TextFile& f, MenuLine& line);

// Moves the cursor one position. Past the end: LineOk false, a blank, and
// LinePos stays.
inline void NextChar(MenuLine& line) {
  if (line.LinePos < line.LineText.Len) {
    line.LineChar = line.LineText.Chars[line.LinePos];
    ++line.LinePos;
  } else {
    line.LineOk = false;
    line.LineChar = ' ';
  }
}

// The two-digit target first, second, limited to VSize + 1 and 25. A second
// that is no digit, or a target of 0 (no Item bears that number), rejects
// the line as a missing target number; the result is then not used.
int TargetNumber(const MenuBlock& b, MenuLine& line, uint8_t first, uint8_t second);

// Prints one framed report (only while Talk is set); a rejecting kind sets
// LineOk false whatever Talk says.
void ReportMenuError(MenuLine& line, MenuError kind);

// One line from position 1: target, condition, operation, then keys and text
// into the Item it names.
void ApplyMenuLine(MenuBlock& b, MenuLine& line, const KestoArgs& a);

// The text part (the cursor stands on position 7) into Item n, 1..25: class
// and span markers, stored characters and % references.
void ApplyLineText(MenuBlock& b, MenuLine& line, int n, const KestoArgs& a);
