#include "menu/move_resize_window.h"

#include "menu/move_keys.h"
#include "screen/screen_access.h"
#include "window/window_image.h"

void MoveResizeWindow() {
  for (;;) {
    // The mark stays out of the image while the user moves; the outline
    // carries its own.
    EraseAnchorMark();
    DrawMoveFrame();
    KeyCode k = ReadKey();
    if (k == kMoveLeft || k == kMoveRight || k == kMoveCtrlLeft || k == kMoveCtrlRight) {
      StepHorizontal(k);
    } else if (k == kMoveUp || k == kMoveDown || k == kMoveCtrlUp || k == kMoveCtrlDown) {
      StepVertical(k);
    } else if (k == kMoveEnter || k == kMoveKeypadEnter) {
      break;
    } else {
      Beep();  // Esc included: only Enter ends the mode
    }
  }
  DrawAnchorMark();
  PutWindowArea(gWindowImage);
}
