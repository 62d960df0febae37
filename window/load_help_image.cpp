/*
 * Fills the help image from menu.hlp at most once, with gScreenCopy standing in when the file
 * cannot be read.
 */
#include "platform/start_up.h"
#include "platform/dos_file.h"
#include "platform/runtime_error.h"
#include "window/help_screen.h"
#include "window/window_image.h"

ScreenImage gHelpImage;
bool gHelpLoaded = false;

Text HelpFilePath() {
  ResolveMenuDir();
  Text path = gStartUp.MenuDir;
  AppendString(path, "\\menu.hlp");
  return path;
}

void LoadHelpImage() {
  if (gHelpLoaded) return;
  // Set before the read, so a missing file is reported once and not tried again.
  gHelpLoaded = true;
  Text path = HelpFilePath();
  int err = ReadRecordFile(path, gHelpImage.Bytes, kScreenImageSize);
  if (err == kErrReadShort) RuntimeErrorStop(err, "LoadHelpImage");
  if (err != 0) {
    // No help file: the user's own screen serves as the help screen.
    gHelpImage = gScreenCopy;
    TalkLine("   ****  Menu Error  ****");
    TalkText("       Nemohu najit soubor: ");
    TalkLine(path);
  }
}
