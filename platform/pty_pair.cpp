/*
 * Wraps the system calls that open a pseudo-terminal, reopen its slave side and carry window sizes
 * from one terminal to another. Failures come back as false or -1, and a descriptor of -1 marks a
 * side that is not open, so ClosePtyPair can be called repeatedly on the same pair.
 */
#include "platform/pty_pair.h"

#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

bool OpenPtyPair(int rows, int cols, const struct termios* modes, PtyPair& out) {
  struct winsize ws = {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  struct termios copy;
  // openpty takes a pointer to non-const settings, hence the copy.
  if (modes != nullptr) copy = *modes;
  if (::openpty(&out.Master, &out.Slave, nullptr, modes != nullptr ? &copy : nullptr, &ws) != 0) {
    out.Master = out.Slave = -1;
    return false;
  }
  ::fcntl(out.Master, F_SETFD, FD_CLOEXEC);
  ::fcntl(out.Slave, F_SETFD, FD_CLOEXEC);
  ::fcntl(out.Master, F_SETFL, ::fcntl(out.Master, F_GETFL) | O_NONBLOCK);
  return true;
}

void ClosePtyPair(PtyPair& pty) {
  if (pty.Master >= 0) ::close(pty.Master);
  if (pty.Slave >= 0) ::close(pty.Slave);
  pty.Master = pty.Slave = -1;
}

int OpenPtySlave(int masterFd) {
#ifdef TIOCGPTPEER
  // Opens the slave directly from the master, without its path; if the kernel refuses, the lookup
  // by name below is tried.
  int fd = ::ioctl(masterFd, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) return fd;
#endif
  char name[128];
  if (::ptsname_r(masterFd, name, sizeof name) != 0) return -1;
  return ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
}

bool ReadTerminalSize(int fd, int& rows, int& cols) {
  struct winsize ws = {};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

bool SetPtySize(int masterFd, int rows, int cols) {
  struct winsize ws = {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  return ::ioctl(masterFd, TIOCSWINSZ, &ws) == 0;
}
