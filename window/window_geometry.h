// Where the menu window lies on the screen: the placement from the margins,
// sizes and anchoring bits, the margins stored back, and window coordinates
// turned into screen coordinates.
//
// A screen too small for the window changes only how the window is shown:
// the placement holds the sizes of the window shown, which may be smaller
// than VSize and HSize, and the block keeps its own. Items beyond the shown
// VSize and text columns beyond the shown HSize stay in the block as they are.
#pragma once
#include <cstdint>

struct WindowPlacement {
  uint8_t WinTop = 0;        // screen row of the top frame line
  uint8_t WinBottomGap = 0;  // screen rows below the bottom frame line
  uint8_t WinLeft = 0;       // screen column of the left frame line
  uint8_t WinRightGap = 0;   // screen columns right of the right frame line
  // The window as shown: the block's VSize and HSize, lowered where the
  // screen is too small. Rows -1..ShownVSize + 3, columns -2..ShownHSize + 3.
  uint8_t ShownVSize = 0;
  uint8_t ShownHSize = 0;
  // The margins the window is placed from: the block's, or the distances the
  // user moved it to. A margin the screen has no room for gives way on the
  // screen only; StoreMargins writes these.
  uint8_t VMargin = 0;
  uint8_t HMargin = 0;
  // The screen the placement was made for, and whether it had to lower a
  // size (a placement again reports only a new reduction).
  uint8_t ScreenRows = 0;
  uint8_t ScreenCols = 0;
  bool VReduced = false;
  bool HReduced = false;
};

extern WindowPlacement gPlacement;

// Give the screen row of window row i and the screen column of window column
// j: row -1 is the top frame line, column -2 the left one.
inline int ScreenRowOf(int i) { return gPlacement.WinTop + 1 + i; }
inline int ScreenColOf(int j) { return gPlacement.WinLeft + 2 + j; }

// Sets the placement from HMargin, VMargin, HSize, VSize, LastLeft, LastUp and
// the screen size. Where the screen is too small the margin gives way, then
// the shown size (with its Talk message, unless the placement before it was
// already reduced that way); the block's sizes (held to the table's 25 and
// 50) and margins stay.
void PlaceWindow();
// Tells whether the placement was made for the screen's present size.
bool PlacedForScreen();
// Makes the margin of one direction (vertical or not) the window's distance
// from the edge it is anchored to, after a plain move.
void MarginFollowsPlacement(bool vertical);
// Stores the margins the window is placed from as the block's VMargin and
// HMargin.
void StoreMargins();

// Gives the current line as the window shows it: YCur when it names an Item
// shown, else the QuitRow (row ShownVSize + 2). A YCur that names an Item
// beyond the shown ones stays in the block and shows on the QuitRow.
int CurrentRow();
// Tells whether YCur names an Item the window shows.
bool CurrentIsItem();
// Finds the line of the window with hot key ch, as FindItemByHotKey over the
// Items shown: an Item shown, or the QuitRow (VSize + 2) for "Q". An Item
// beyond the shown ones is not found.
bool FindShownItemByHotKey(uint8_t ch, uint8_t& number);

// Puts the cursor on window column j of the current Item's row (text columns
// 1..HSize, the HotKey at -1, the MoveKey at HSize + 2).
void CursorToItemColumn(int j);
