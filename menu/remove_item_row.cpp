#include "platform/start_up.h"
#include "menu/move_resize_window.h"
#include "screen/screen_access.h"
#include "window/window_image.h"

void RemoveItemRow() {
  ImageToBlock();
  MenuBlock& b = Block();
  uint8_t n = 0;
  // Only Items without a HotKey can be removed.
  if (!FindItemByHotKey(b, ' ', n)) {
    Beep();
    return;
  }
  const bool onItem = b.YCur >= 1 && b.YCur <= UsedItems(b);
  if (onItem && HotKey(b, b.YCur) == ' ') n = b.YCur;  // the highlighted one first
  if (n < b.YCur) --b.YCur;  // the highlight stays on the same Item
  DeleteItem(b, n);
  BuildWindowImage();  // the last Item removed while highlighted: the QuitRow
}
