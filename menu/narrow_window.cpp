#include "platform/start_up.h"
#include "menu/move_resize_window.h"
#include "screen/screen_access.h"
#include "window/window_image.h"

namespace {

// True when some Item has a character other than a blank in column h, or a
// span starting there; either would be lost with the column.
bool LastColumnInUse(const MenuBlock& b, int h) {
  const int v = UsedItems(b);
  for (int i = 1; i <= v; ++i) {
    if (ItemChar(b, i, h) != ' ' || Item(b, i).SpanStart == h) return true;
  }
  return false;
}

}  // namespace

void NarrowWindow() {
  ImageToBlock();
  MenuBlock& b = Block();
  // HSize 0 (a block from elsewhere) has no column to give up either.
  if (b.HSize <= 1 || LastColumnInUse(b, UsedWidth(b))) {
    Beep();
    return;
  }
  // A span that only ends in the removed column is cut to the new width by
  // the next write-back.
  --b.HSize;
  BuildWindowImage();
}
