#include "platform/start_up.h"
#include "window/window_geometry.h"
#include "window/window_image.h"

void ImageToBlock() {
  MenuBlock& b = Block();
  const int v = UsedItems(b);
  const int h = UsedWidth(b);
  for (int i = 1; i <= v; ++i) {
    int first = 0;
    int last = 0;
    for (int j = 1; j <= h; ++j) {
      Cell cell = gWindowImage.Get(i, j);
      ItemChar(b, i, j) = CellChar(cell);
      uint8_t attr = CellAttr(cell);
      if (attr & 0x80) {
        if (first == 0) first = j;
        last = j;
      }
      // Both frame colours read as Command, so the state of JustExec in
      // which the cell was drawn does not matter. Other colours (not drawn
      // by the menu itself) keep the class the position had.
      switch (attr & 0x7F) {
        case 0x02:
        case 0x06:
          SetCharClass(b, i, j, kCommand);
          break;
        case 0x05:
          SetCharClass(b, i, j, kReference);
          break;
        case 0x00:
        case 0x08:
          SetCharClass(b, i, j, kComment);
          break;
        default:
          break;
      }
    }
    Item(b, i).SpanStart = static_cast<uint8_t>(first == 0 ? 1 : first);
    Item(b, i).SpanEnd = static_cast<uint8_t>(last == 0 ? 1 : last);
    HotKey(b, i) = CellChar(gWindowImage.Get(i, -1));
    MoveKey(b, i) = CellChar(gWindowImage.Get(i, h + 2));
  }
  StoreMargins();
}
