// The Controller's screen hand-over as the terminal console's starting screen.
#pragma once
#include <vector>

#include "platform/screen_handover.h"
#include "terminal/terminal_console.h"

// The cells a TerminalStart points at, kept alive by the caller.
struct TerminalStartStore {
  TerminalStart Start;
  std::vector<TerminalStartCell> Cells;
};

// Fills store from a hand-over read by ReadScreenHandover and returns its
// Start: per cell the CP895 character and PC attribute of the video memory,
// and the glyph, colours and style the terminal showed.
const TerminalStart* TerminalStartFromHandover(const ScreenHandover& handover, TerminalStartStore& store);
