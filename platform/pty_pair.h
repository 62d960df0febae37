// The Controller's pseudo-terminal: creating it and following window sizes.
#pragma once

struct termios;

struct PtyPair {
  int Master = -1;  // non-blocking, closed on exec
  int Slave = -1;   // closed on exec; each child gets it as fds 0-2
};

// Opens a pseudo-terminal of rows x cols whose line settings are `modes`
// (nullptr: the system's defaults). False when none can be had.
bool OpenPtyPair(int rows, int cols, const struct termios* modes, PtyPair& out);
void ClosePtyPair(PtyPair& pty);

// The window size of a terminal; false when fd is not one (or reports 0).
bool ReadTerminalSize(int fd, int& rows, int& cols);
// Sets the pseudo-terminal's window size; the kernel sends SIGWINCH to the
// programs in its foreground.
bool SetPtySize(int masterFd, int rows, int cols);
