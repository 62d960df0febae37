// The user's terminal while the Controller relays it to its pseudo-terminal:
// raw, so that every key byte goes through unchanged, and put back as it
// was when the Controller ends in any way, a fatal signal included.
#pragma once
#include <string>

struct termios;

// Saves the line settings of fd (a terminal) into `saved` and switches it
// to raw mode. False when fd is not a terminal.
bool EnterOuterRawMode(int fd, struct termios& saved);

// What to put back: the saved settings and bytes that undo modes left on
// the screen (written before the settings are restored). Kept in static
// storage so that the fatal-signal handler only calls write() and
// tcsetattr(). Bytes beyond 255 are dropped.
void SetOuterRestore(int fd, const struct termios& saved, const std::string& bytes);
// Puts the terminal back (bytes, then settings). Safe to call more than
// once and from a signal handler.
void RestoreOuterTerminal();
// Installs handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT that put
// the terminal back and then re-raise the signal.
void InstallOuterCrashRestore();
