// The keys of the help editor: KeyCode -> what the key does. Only the grey
// cursor block (E0h in the character byte) moves the cursor or steps colours;
// every key not in the table writes its character code at the cursor.
#pragma once
#include <cstddef>

#include "screen/console.h"

enum class HelpKeyAction {
  Write,       // not in the table: the character byte in the pen colour
  Left,        // column - 1, from 0 round to 79 on the same row
  Right,       // column + 1, from 79 round to 0 on the same row
  Up,          // row - 1, from 0 round to 24
  Down,        // row + 1, from 24 round to 0
  CellDown,    // the attribute under the cursor - 1
  CellUp,      // the attribute under the cursor + 1
  PenDown,     // pen - 1, and the cell under the cursor takes it
  PenUp,       // pen + 1, and the cell under the cursor takes it
  Leave,       // the user's screen back, nothing saved
  Save,        // the screen into the help file, then leave
};

struct HelpKey {
  KeyCode Key;
  HelpKeyAction Action;
};

constexpr HelpKey kHelpKeys[] = {
    {0xE04B, HelpKeyAction::Left},     {0xE04D, HelpKeyAction::Right},
    {0xE048, HelpKeyAction::Up},       {0xE050, HelpKeyAction::Down},
    {0xE073, HelpKeyAction::CellDown}, {0xE074, HelpKeyAction::CellUp},
    {0xE091, HelpKeyAction::PenDown},  {0xE08D, HelpKeyAction::PenUp},
    {0x1B01, HelpKeyAction::Leave},    {0x0054, HelpKeyAction::Leave},  // Esc, Shift-F1
    {0x003C, HelpKeyAction::Save},                                      // F2
};

constexpr size_t kHelpKeyCount = sizeof kHelpKeys / sizeof kHelpKeys[0];

constexpr HelpKeyAction HelpKeyActionFor(KeyCode k) {
  for (size_t n = 0; n < kHelpKeyCount; ++n) {
    if (kHelpKeys[n].Key == k) return kHelpKeys[n].Action;
  }
  return HelpKeyAction::Write;
}
