#include "platform/start_up.h"
#include "menu/move_keys.h"
#include "menu/move_resize_window.h"
#include "screen/screen_access.h"
#include "window/window_geometry.h"
#include "window/window_image.h"

void StepHorizontal(KeyCode k) {
  PutWindowArea(gWindowBackground);
  MenuBlock& b = Block();
  WindowPlacement& p = gPlacement;
  switch (k) {
    case kMoveLeft:
      // The anchoring follows the direction even when the move is refused.
      b.Flag |= kLastLeft;
      if (p.WinLeft > 0) {
        --p.WinLeft;
        ++p.WinRightGap;
      } else {
        Beep();
      }
      break;
    case kMoveRight:
      b.Flag &= static_cast<uint8_t>(~kLastLeft);
      if (p.WinRightGap > 0) {
        --p.WinRightGap;
        ++p.WinLeft;
      } else {
        Beep();
      }
      break;
    // Ctrl moves the free edge: away from the anchored side the window grows.
    case kMoveCtrlLeft:
      if (b.Flag & kLastLeft) NarrowWindow(); else WidenWindow();
      break;
    case kMoveCtrlRight:
      if (b.Flag & kLastLeft) WidenWindow(); else NarrowWindow();
      break;
    default:
      break;
  }
  SaveBackground();
}
