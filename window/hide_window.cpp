/*
 * Takes the window off; the screen copy follows the background, which may hold help-screen cells.
 */
#include "screen/screen_access.h"
#include "window/window_image.h"

void HideWindow() {
  PutWindowArea(gWindowBackground);
  RestoreScreen(gScreenCopy);
  RestoreCursor();
}
