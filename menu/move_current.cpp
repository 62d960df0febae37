#include "platform/start_up.h"
#include "menu/run_menu.h"

void MoveCurrent(int delta) {
  MenuBlock& b = Block();
  PutCurrentRowMarkers(false);
  const int v = b.VSize;
  // The QuitRow counts as the line behind the separator, so the cycle runs
  // 1..VSize, QuitRow and never stops on the separator row.
  int y = b.YCur > v ? v + 1 : b.YCur;
  y = ((y + delta) % (v + 1) + (v + 1)) % (v + 1);
  if (y == 0) y = v + 2;
  b.YCur = static_cast<uint8_t>(y);
  PutCurrentRowMarkers(true);
}
