#include "platform/terminal_console.h"

// First cut: no terminal yet; the menu falls back as when there is no terminal.
Console* OpenTerminalConsole(const TerminalStart* start) {
  (void)start;
  return nullptr;
}

void CloseTerminalConsole() {}
