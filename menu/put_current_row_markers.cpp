/*
 * Draws or blanks the current row's two markers, so callers clear them before changing YCur.
 */
#include "platform/start_up.h"
#include "menu/run_menu.h"
#include "window/window_image.h"

void PutCurrentRowMarkers(bool on) {
  const uint8_t frame = gStartUp.FrameColour;
  PutCurrentRowChar(on ? kMarkLeft : ' ', frame, 0);
  PutCurrentRowChar(on ? kMarkRight : ' ', frame, Block().HSize + 1);
}
