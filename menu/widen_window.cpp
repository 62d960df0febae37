#include "common/config_format.h"
#include "platform/start_up.h"
#include "menu/move_resize_window.h"
#include "screen/screen_access.h"
#include "window/window_image.h"

void WidenWindow() {
  MenuBlock& b = Block();
  if (b.HSize >= kMaxHSize) {
    Beep();
    return;
  }
  ImageToBlock();  // pending edits, spans and margins go into the block first
  ++b.HSize;
  const int v = UsedItems(b);
  for (int i = 1; i <= v; ++i) {
    ItemChar(b, i, b.HSize) = ' ';
    SetCharClass(b, i, b.HSize, kCommand);
  }
  // Placed again from the margins; a window that no longer fits loses its
  // margin first and then the new column (with PlaceWindow's Talk message).
  BuildWindowImage();
}
