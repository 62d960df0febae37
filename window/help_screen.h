// The help screen behind the menu window: menu.hlp, one 80 x 25 screen image.
#pragma once

#include "screen/screen_access.h"

extern ScreenImage gHelpImage;  // the help screen ShowWindow puts on the display
extern bool gHelpLoaded;        // set when the first attempt to fill gHelpImage begins

// menu.hlp in the menu directory.
Text HelpFilePath();
// Fills gHelpImage once per run (called by ShowWindow).
void LoadHelpImage();
// The full-screen help editor, until F2 (save) or Esc.
void EditHelpScreen();
