#include "platform/start_up.h"
#include "window/window_image.h"

void RecolourWindow() {
  const uint8_t old = gStartUp.FrameColour;
  SetFrameColour();
  const uint8_t now = gStartUp.FrameColour;
  const MenuBlock& b = Block();
  // Unchanged colour: every cell would keep its value, so nothing is written.
  if (now != old) {
    for (int i = -1; i <= b.VSize + 3; ++i) {
      for (int j = -2; j <= b.HSize + 3; ++j) {
        Cell cell = gWindowImage.Get(i, j);
        uint8_t attr = CellAttr(cell);
        if ((attr & 0x7F) == old) PutCell(i, j, MakeCell(CellChar(cell), static_cast<uint8_t>((attr & 0x80) | now)));
      }
    }
  }
  gTypingColour = now;
}
