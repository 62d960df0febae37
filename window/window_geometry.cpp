// Window geometry: the placement from the margins, sizes and anchoring bits,
// the margins stored back, the current line as the window shows it, and the
// cursor on a column of the current row.
#include "window/window_geometry.h"

#include "common/config_format.h"
#include "platform/messages.h"
#include "platform/start_up.h"
#include "screen/screen_access.h"

WindowPlacement gPlacement;

// ---- Placement --------------------------------------------------------------

namespace {

// Places one direction: the margin gives way first, then the size.
// Returns the distance from the anchoring edge; other gets the distance from
// the opposite edge and shown the size shown, lowered when even a zero
// margin does not fit (reduced says so; the message, an id looked up as it
// is said, is printed only when the placement before was not reduced that
// way).
int PlaceOneWay(int screen, int frame, int margin, int size, const char* shrinkMessage, bool& reduced,
                int& other, uint8_t& shown) {
  int m = margin;
  int rest = screen - size - m - frame;
  if (rest < 0) {
    m += rest;
    rest = 0;
  }
  const bool wasReduced = reduced;
  reduced = m < 0;
  if (reduced) {
    if (!wasReduced) TalkLine(shrinkMessage);
    size += m;
    // A screen smaller than the bare frame leaves no Item row or column; the
    // frame then runs off the screen edge, where the console drops it.
    if (size < 0) size = 0;
    m = 0;
  }
  shown = static_cast<uint8_t>(size);
  other = rest;
  return m;
}

}  // namespace

// Places the window by the margins, the sizes and the screen; the vertical half
// first. The shown VSize or HSize is lowered (with its Talk message) when the
// window does not fit; the block keeps its sizes.
void PlaceWindow() {
  MenuBlock& b = Block();
  // A block written by something other than the loader may hold sizes beyond
  // the table; the window and every later step keep to the table's limits.
  if (b.VSize > kMaxVSize) b.VSize = kMaxVSize;
  if (b.HSize > kMaxHSize) b.HSize = kMaxHSize;
  WindowPlacement& p = gPlacement;
  p.VMargin = b.VMargin;
  p.HMargin = b.HMargin;
  p.ScreenRows = gScreenInfo.ScreenRows;
  p.ScreenCols = gScreenInfo.ScreenCols;

  int rest = 0;
  int m = PlaceOneWay(p.ScreenRows, 5, p.VMargin, b.VSize, TrId("Prilis mala obrazovka, redukuji VSize"),
                      p.VReduced, rest, p.ShownVSize);
  if (b.Flag & kLastUp) {
    p.WinTop = static_cast<uint8_t>(m);
    p.WinBottomGap = static_cast<uint8_t>(rest);
  } else {
    p.WinBottomGap = static_cast<uint8_t>(m);
    p.WinTop = static_cast<uint8_t>(rest);
  }

  m = PlaceOneWay(p.ScreenCols, 6, p.HMargin, b.HSize, TrId("Prilis mala obrazovka, redukuji HSize"), p.HReduced,
                  rest, p.ShownHSize);
  if (b.Flag & kLastLeft) {
    p.WinLeft = static_cast<uint8_t>(m);
    p.WinRightGap = static_cast<uint8_t>(rest);
  } else {
    p.WinRightGap = static_cast<uint8_t>(m);
    p.WinLeft = static_cast<uint8_t>(rest);
  }
}

// Tells whether the screen still has the size the placement was made for.
bool PlacedForScreen() {
  return gPlacement.ScreenRows == gScreenInfo.ScreenRows && gPlacement.ScreenCols == gScreenInfo.ScreenCols;
}

// ---- Margins back -----------------------------------------------------------

// Takes the margin of one direction from the place the user moved the window
// to.
void MarginFollowsPlacement(bool vertical) {
  const MenuBlock& b = Block();
  WindowPlacement& p = gPlacement;
  if (vertical) {
    p.VMargin = (b.Flag & kLastUp) ? p.WinTop : p.WinBottomGap;
  } else {
    p.HMargin = (b.Flag & kLastLeft) ? p.WinLeft : p.WinRightGap;
  }
}

// Stores VMargin and HMargin into the block: the margins the window is placed
// from, not a distance that gave way to a small screen.
void StoreMargins() {
  MenuBlock& b = Block();
  b.VMargin = gPlacement.VMargin;
  b.HMargin = gPlacement.HMargin;
}

// ---- The current line -------------------------------------------------------

// Gives YCur's row in the window: an Item shown, else the QuitRow.
int CurrentRow() { return CurrentIsItem() ? Block().YCur : gPlacement.ShownVSize + 2; }

// Tells whether YCur is an Item row of the window shown.
bool CurrentIsItem() {
  const uint8_t y = Block().YCur;
  return y >= 1 && y <= gPlacement.ShownVSize;
}

// Finds as FindItemByHotKey does, with Items beyond the shown ones left out.
bool FindShownItemByHotKey(uint8_t ch, uint8_t& number) {
  const MenuBlock& b = Block();
  if (!FindItemByHotKey(b, ch, number)) return false;
  if (number <= gPlacement.ShownVSize || number > UsedItems(b)) return true;
  // The first Item with that key is not shown, so no Item shown has it.
  number = static_cast<uint8_t>(b.VSize + 2);
  return ch == 'Q';
}

// ---- The cursor in the window -----------------------------------------------

// Puts the cursor on window column j of the current Item's row.
void CursorToItemColumn(int j) {
  SetCursor(static_cast<uint8_t>(ScreenColOf(j)), static_cast<uint8_t>(ScreenRowOf(CurrentRow())));
}
