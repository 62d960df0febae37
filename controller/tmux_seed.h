// The first screen from tmux: when wendix starts in a tmux pane, the pane's
// cells (text and colours) and its cursor, as tmux shows them, become the
// bytes that paint them on the Controller's blank copy of the screen. The
// first menu then pops up over what the user was looking at, and hiding it
// gives that screen back, instead of the screen being pushed into the
// scrollback. WENDIX_TMUX_SEED=0 turns it off.
#pragma once
#include <string>

// What tmux says of a pane (display-message -p with kTmuxPaneFormat).
struct TmuxPane {
  int Rows = 0, Cols = 0;
  int CursorRow = 0, CursorCol = 0;
  bool CursorVisible = true;
  bool AltScreen = false;
  std::string Tty;
};

// The display-message format ParsePaneFacts reads.
extern const char kTmuxPaneFormat[];

// Reads the one line of facts; false when it is not in that form or names
// no usable pane (sizes 1..255, the cursor inside).
bool ParsePaneFacts(const std::string& line, TmuxPane& pane);

// The bytes that paint the lines of `capture-pane -p -e -N` (text with its
// SGR, one line per row, attributes running on from line to line) on a blank
// screen of the pane's size, then put the colours back to the default and
// the cursor where the pane has it (hidden when it is).
std::string PaintPaneBytes(const std::string& captured, const TmuxPane& pane);

// Inside tmux (TMUX set, TMUX_PANE naming the pane, unless WENDIX_TMUX_SEED
// is 0), for the pane whose terminal is ttyFd and whose size is rows x cols:
// the paint bytes of the pane as it shows now. False elsewhere, when tmux
// does not answer within a short time, or the pane is on its alternate
// screen.
bool ReadTmuxPane(int ttyFd, int rows, int cols, std::string& bytes);
