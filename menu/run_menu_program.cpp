/*
 * Runs the menu once from a fresh screen reading, then puts "/C " before CommandLine.
 */
#include "platform/start_up.h"
#include "menu/run_menu.h"
#include "screen/screen_access.h"
#include "window/help_screen.h"
#include "window/window_image.h"

void RunMenuProgram() {
  gHelpLoaded = false;
  ReadScreenInfo();
  BuildWindowImage();
  RunMenu();
  MenuBlock& b = Block();
  // Built apart, since the prefix would overwrite command bytes not yet copied.
  Text line = MakeText("/C ");
  AppendBytes(line, b.CommandLine, b.CommandLineLen);  // cut at 255
  b.CommandLineLen = line.Len;
  for (int k = 0; k < line.Len; ++k) b.CommandLine[k] = line.Chars[k];
}
