// Where the menu window lies on the screen: the placement from the margins,
// sizes and anchoring bits, the margins stored back, and window coordinates
// turned into screen coordinates.
#pragma once
#include <cstdint>

struct WindowPlacement {
  uint8_t WinTop = 0;        // screen row of the top frame line
  uint8_t WinBottomGap = 0;  // screen rows below the bottom frame line
  uint8_t WinLeft = 0;       // screen column of the left frame line
  uint8_t WinRightGap = 0;   // screen columns right of the right frame line
};

extern WindowPlacement gPlacement;

// Window row i and window column j on the screen: row -1 is the top frame
// line, column -2 the left one.
inline int ScreenRowOf(int i) { return gPlacement.WinTop + 1 + i; }
inline int ScreenColOf(int j) { return gPlacement.WinLeft + 2 + j; }

// Sets the placement from HMargin, VMargin, HSize, VSize, LastLeft, LastUp and
// the screen size; lowers VSize or HSize (with its Talk message) when the
// screen is too small.
void PlaceWindow();
// VMargin and HMargin from the placement and the anchoring bits.
void StoreMargins();
// The cursor on window column j of the current Item's row (text columns
// 1..HSize, the HotKey at -1, the MoveKey at HSize + 2).
void CursorToItemColumn(int j);
