#include "common/config_format.h"
#include "platform/start_up.h"
#include "menu/move_resize_window.h"
#include "screen/screen_access.h"
#include "window/window_geometry.h"
#include "window/window_image.h"

void AddItemRow() {
  MenuBlock& b = Block();
  if (b.VSize >= kMaxVSize) {
    Beep();
    return;
  }
  // A window that already takes the full screen height has no row to grow
  // into: the placement would take VSize down again and the last Item would
  // drop out of the menu, to be lost at the next save. Refused instead.
  if (gPlacement.WinTop == 0 && gPlacement.WinBottomGap == 0) {
    Beep();
    return;
  }
  ImageToBlock();
  if (b.YCur >= 1 && b.YCur <= b.VSize) {
    InsertItem(b, b.YCur);  // the new empty Item takes the highlight
  } else {
    InsertItem(b, b.VSize + 1);  // from the QuitRow: appended at the end
  }
  BuildWindowImage();  // a YCur beyond the Items stays on the QuitRow
}
