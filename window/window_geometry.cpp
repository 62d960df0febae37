// Window geometry: the placement from the margins, sizes and anchoring bits,
// the margins stored back, and the cursor on a column of the current row.
#include "window/window_geometry.h"

#include "common/config_format.h"
#include "platform/start_up.h"
#include "screen/screen_access.h"

WindowPlacement gPlacement;

// ---- Placement --------------------------------------------------------------

namespace {

// One direction of the placement: the margin gives way first, then the size.
// Returns the distance from the anchoring edge; other gets the distance from
// the opposite edge. size is lowered when even a zero margin does not fit.
int PlaceOneWay(int screen, int frame, int margin, uint8_t& size, const char* shrinkMessage,
                int& other) {
  int m = margin;
  int rest = screen - size - m - frame;
  if (rest < 0) {
    m += rest;
    rest = 0;
  }
  if (m < 0) {
    TalkLine(shrinkMessage);
    int reduced = size + m;
    // A screen smaller than the bare frame leaves no Item row or column; the
    // frame then runs off the screen edge, where the console drops it.
    size = static_cast<uint8_t>(reduced < 0 ? 0 : reduced);
    m = 0;
  }
  other = rest;
  return m;
}

}  // namespace

// The placement from the margins, the sizes and the screen; the vertical half
// first. VSize or HSize is lowered (with its Talk message) when it does not fit.
void PlaceWindow() {
  MenuBlock& b = Block();
  // A block written by something other than the loader may hold sizes beyond
  // the table; the window and every later step keep to the table's limits.
  if (b.VSize > kMaxVSize) b.VSize = kMaxVSize;
  if (b.HSize > kMaxHSize) b.HSize = kMaxHSize;

  int rest = 0;
  int m = PlaceOneWay(gScreenInfo.ScreenRows, 5, b.VMargin, b.VSize,
                      "Prilis mala obrazovka, redukuji VSize", rest);
  if (b.Flag & kLastUp) {
    gPlacement.WinTop = static_cast<uint8_t>(m);
    gPlacement.WinBottomGap = static_cast<uint8_t>(rest);
  } else {
    gPlacement.WinBottomGap = static_cast<uint8_t>(m);
    gPlacement.WinTop = static_cast<uint8_t>(rest);
  }

  m = PlaceOneWay(gScreenInfo.ScreenCols, 6, b.HMargin, b.HSize,
                  "Prilis mala obrazovka, redukuji HSize", rest);
  if (b.Flag & kLastLeft) {
    gPlacement.WinLeft = static_cast<uint8_t>(m);
    gPlacement.WinRightGap = static_cast<uint8_t>(rest);
  } else {
    gPlacement.WinRightGap = static_cast<uint8_t>(m);
    gPlacement.WinLeft = static_cast<uint8_t>(rest);
  }
}

// ---- Margins back -----------------------------------------------------------

// VMargin and HMargin from the placement, counted from the anchored edges.
void StoreMargins() {
  MenuBlock& b = Block();
  b.VMargin = (b.Flag & kLastUp) ? gPlacement.WinTop : gPlacement.WinBottomGap;
  b.HMargin = (b.Flag & kLastLeft) ? gPlacement.WinLeft : gPlacement.WinRightGap;
}

// ---- The cursor in the window -----------------------------------------------

// The cursor on window column j of the current Item's row.
void CursorToItemColumn(int j) {
  SetCursor(static_cast<uint8_t>(ScreenColOf(j)), static_cast<uint8_t>(ScreenRowOf(Block().YCur)));
}
