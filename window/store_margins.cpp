/*
 * Stores the window's distances from its anchoring edges as the block's margins, chosen by kLastUp
 * and kLastLeft.
 */
#include "platform/start_up.h"
#include "window/window_geometry.h"

void StoreMargins() {
  MenuBlock& b = Block();
  b.VMargin = (b.Flag & kLastUp) ? gPlacement.WinTop : gPlacement.WinBottomGap;
  b.HMargin = (b.Flag & kLastLeft) ? gPlacement.WinLeft : gPlacement.WinRightGap;
}
