/*
 * Shows the window over the user's screen or the help screen.
 */
#include "platform/start_up.h"
#include "screen/screen_access.h"
#include "window/help_screen.h"
#include "window/window_image.h"

void ShowWindow() {
  // Saved first: LoadHelpImage may fall back on this copy, and HideWindow restores it.
  SaveScreen(gScreenCopy);
  if (Block().Flag & kHelp) {
    LoadHelpImage();
    RestoreScreen(gHelpImage);
  }
  SaveBackground();
  PutWindowArea(gWindowImage);
  SetCursorMode(0);
}
