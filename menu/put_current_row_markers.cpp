#include "common/start_up.h"
#include "menu/run_menu.h"
#include "window/window_image.h"

void PutCurrentRowMarkers(bool on) {
  const uint8_t frame = gStartUp.FrameColour;
  PutCurrentRowChar(on ? 16 : ' ', frame, 0);                 // ► or blank
  PutCurrentRowChar(on ? 17 : ' ', frame, Block().HSize + 1);  // ◄ or blank
}
