// The Controller's pseudo-terminal: creating it and following window sizes.
#pragma once

struct termios;

struct PtyPair {
  int Master = -1;  // non-blocking, closed on exec
  int Slave = -1;   // closed on exec; open only while it is being set up
};

// Opens a pseudo-terminal of rows x cols whose line settings are `modes`
// (nullptr: the system's defaults). False when none can be had.
bool OpenPtyPair(int rows, int cols, const struct termios* modes, PtyPair& out);
void ClosePtyPair(PtyPair& pty);

// Opens the slave side again (closed on exec, not made the controlling
// terminal), or returns -1. The Controller holds the slave open only while
// it starts a child: a slave held open by the relaying process halves the
// pseudo-terminal's throughput on Linux.
int OpenPtySlave(int masterFd);

// Reads the window size of a terminal; false when fd is not one (or reports 0).
bool ReadTerminalSize(int fd, int& rows, int& cols);
// Sets the pseudo-terminal's window size; the kernel sends SIGWINCH to the
// programs in its foreground.
bool SetPtySize(int masterFd, int rows, int cols);
