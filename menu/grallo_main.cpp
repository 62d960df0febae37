// grallo: the interactive menu. Started by the Controller with the
// CallerMarker and the block's descriptor and offset; draws on the
// controlling terminal and leaves the chosen command (or End) in the block.
#include <string>

#include "common/cp895.h"
#include "menu/run_menu.h"
#include "platform/menu_note.h"
#include "platform/messages.h"
#include "platform/start_up.h"
#include "platform/std_output.h"
#include "screen/screen_access.h"
#include "terminal/terminal_console.h"

namespace {
const char* const kByHand =
    TrId("grallo is the menu that wendix shows, and wendix starts it: run wendix (see man grallo).");
Console* gMenuConsole = nullptr;

// Over the user's shell the screen is the shell's: text written to standard
// output would stand on it where the shell does not know, so only its bells
// ring; the lines the user must read show as notices over the window's
// screen (window_notice.h), which the window's hiding takes away.
void RingBellsOnly(const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (bytes[i] == 7) gMenuConsole->Bell();
  }
}
}  // namespace

int main(int argc, char** argv) {
  StartMessages();
  BindMenuBlock(argc, argv, kByHand);
  std::string problem;
  Console* console = OpenTerminalConsole(nullptr, &problem);
  if (console == nullptr) {
    WriteOutputString(("grallo: " + Utf8ToCp895String(problem) + "\r\n").c_str());
    return 1;
  }
  UseConsole(*console);
  gMenuConsole = console;
  if (MenuOverShell()) SetOutputSink(RingBellsOnly);
  RunMenuProgram();
  CloseTerminalConsole();
  return 0;
}
