// The help screen behind the menu window: menu.hlp in the menu directory, one
// 80 x 25 screen image, read at most once per run; and its full-screen editor.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/text.h"
#include "screen/console.h"
#include "screen/screen_access.h"

// The help screen of one run. StartMenuWindow begins each run with a fresh
// record, so menu.hlp is read again by the next run, never twice in one.
struct HelpScreen {
  ScreenImage Image;    // what ShowWindow puts behind the window while Help is set
  bool Loaded = false;  // set when the first attempt to fill Image begins
  bool FromFile = false;  // Image holds menu.hlp (not the screen copy)
  // The screen around the image on one larger than 80 x 25, while the help
  // screen covers it: its size then, and its cells with their forms.
  int AroundRows = 0, AroundCols = 0;
  std::vector<Cell> Around;
  std::vector<uint8_t> AroundOriginal;
};

extern HelpScreen gHelpScreen;

// Gives the path of menu.hlp in the menu directory, formed afresh.
Text HelpFilePath();
// Fills gHelpScreen.Image once per run: from the file, or from userScreen
// (the screen as the user left it) when there is none (called by ShowWindow).
void LoadHelpImage(const ScreenImage& userScreen);
// Runs the full-screen help editor on the file's content until F2 (save) or
// Esc, then puts userScreen back.
void EditHelpScreen(const ScreenImage& userScreen);

// On a screen larger than 80 x 25, while the help screen from the file shows:
// the cells around its image saved, then blank in its colours (each row's
// right in the colour of its last cell, the rows below in that of the
// bottom-right one), so that nothing of the screen below is seen beside it;
// UncoverAroundHelp puts them back. Nothing happens without a help file (the
// help screen is then the user's own) or on a screen of 80 x 25 or less.
void CoverAroundHelp();
void UncoverAroundHelp();

// The help editor's keys: KeyCode -> what the key does. Only the grey cursor
// block moves the cursor or steps colours; every key not in the table writes
// its character code at the cursor.
enum class HelpKeyAction {
  kWrite,      // not in the table: the character byte in the pen colour
  kLeft,       // column - 1, from 0 round to 79 on the same row
  kRight,      // column + 1, from 79 round to 0 on the same row
  kUp,         // row - 1, from 0 round to 24
  kDown,       // row + 1, from 24 round to 0
  kCellDown,   // the attribute under the cursor - 1
  kCellUp,     // the attribute under the cursor + 1
  kPenDown,    // pen - 1, and the cell under the cursor takes it
  kPenUp,      // pen + 1, and the cell under the cursor takes it
  kLeave,      // the user's screen back, nothing saved
  kSave,       // the screen into the help file, then leave
  kRedraw,     // the screen's size changed: the help screen drawn again
};

struct HelpKey {
  KeyCode Key;
  HelpKeyAction Action;
};

extern const HelpKey kHelpKeys[];
extern const size_t kHelpKeyCount;

// Gives the action of key k: its row of kHelpKeys, else Write.
HelpKeyAction HelpKeyActionFor(KeyCode k);
