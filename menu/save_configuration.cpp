#include "menu/save_configuration.h"

#include "platform/start_up.h"
#include "platform/dos_file.h"
#include "platform/std_output.h"
#include "window/window_image.h"

void SaveConfiguration() {
  HideWindow();
  ImageToBlock();
  ResolveConfigPath();
  static ConfigText text;  // 4 KB: kept off the stack
  FormatConfiguration(Block(), text);
  // The new contents go to a fresh file beside the old one, which takes the
  // old name only when it is complete: a failed save leaves the old file.
  if (ReplaceFile(gStartUp.ConfigPath, text.Bytes, text.Len) != 0) {
    WriteOutputString("   ****  Menu Error  ****\r\n");
    WriteOutputString("  Nemohu otevrit pro zapis soubor: ");
    WriteOutputText(gStartUp.ConfigPath);
    WriteOutputString("\r\n");
  }
  ShowWindow();
}
