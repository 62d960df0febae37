#include "platform/start_up.h"
#include "menu/move_keys.h"
#include "menu/move_resize_window.h"
#include "screen/screen_access.h"
#include "window/window_geometry.h"
#include "window/window_image.h"

void StepVertical(KeyCode k) {
  PutWindowArea(gWindowBackground);
  MenuBlock& b = Block();
  WindowPlacement& p = gPlacement;
  switch (k) {
    case kMoveUp:
      // The anchoring follows the direction even when the move is refused.
      b.Flag |= kLastUp;
      if (p.WinTop > 0) {
        --p.WinTop;
        ++p.WinBottomGap;
      } else {
        Beep();
      }
      break;
    case kMoveDown:
      b.Flag &= static_cast<uint8_t>(~kLastUp);
      if (p.WinBottomGap > 0) {
        --p.WinBottomGap;
        ++p.WinTop;
      } else {
        Beep();
      }
      break;
    // Ctrl moves the free edge: away from the anchored side the window grows.
    case kMoveCtrlUp:
      if (b.Flag & kLastUp) RemoveItemRow(); else AddItemRow();
      break;
    case kMoveCtrlDown:
      if (b.Flag & kLastUp) AddItemRow(); else RemoveItemRow();
      break;
    default:
      break;
  }
  SaveBackground();
}
