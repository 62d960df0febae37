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

// Sets the placement from HMargin, VMargin, HSize, VSize, LastLeft, LastUp and
// the screen size; lowers VSize or HSize (with its Talk message) when the
// screen is too small.
void PlaceWindow();
// VMargin and HMargin from the placement and the anchoring bits.
void StoreMargins();
// The cursor on text column j of the current Item's row.
void CursorToItemColumn(int j);
