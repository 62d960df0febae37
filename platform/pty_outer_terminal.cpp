/*
 * Switches a terminal to raw mode and keeps in one static record what is needed to undo that. A
 * caller enters raw mode, then hands the saved settings to SetOuterRestore; a normal end and the
 * crash handler both go through RestoreOuterTerminal, which acts once per arming.
 */
#include "platform/pty_outer_terminal.h"

#include <csignal>
#include <cstring>
#include <termios.h>
#include <unistd.h>

#include "platform/std_output.h"

namespace {

struct OuterRestore {
  volatile sig_atomic_t Armed = 0;
  int Fd = -1;
  struct termios Saved;
  char Bytes[256];
  size_t Length = 0;
};
OuterRestore gRestore;

void OnCrash(int sig) {
  // Restoring comes first, as the re-raised signal ends the process by its default action.
  RestoreOuterTerminal();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

bool EnterOuterRawMode(int fd, struct termios& saved) {
  if (::tcgetattr(fd, &saved) != 0) return false;
  struct termios raw = saved;
  ::cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return ::tcsetattr(fd, TCSANOW, &raw) == 0;
}

void SetOuterRestore(int fd, const struct termios& saved, const std::string& bytes) {
  // Disarmed while the fields change: a handler that finds Armed at 0 returns without using them.
  gRestore.Armed = 0;
  gRestore.Fd = fd;
  gRestore.Saved = saved;
  gRestore.Length = bytes.size() < sizeof gRestore.Bytes ? bytes.size() : sizeof gRestore.Bytes;
  std::memcpy(gRestore.Bytes, bytes.data(), gRestore.Length);
  gRestore.Armed = 1;
}

void RestoreOuterTerminal() {
  if (!gRestore.Armed) return;
  gRestore.Armed = 0;
  WriteAll(gRestore.Fd, gRestore.Bytes, gRestore.Length);  // write() only: safe in a handler
  ::tcsetattr(gRestore.Fd, TCSANOW, &gRestore.Saved);
}

void InstallOuterCrashRestore() {
  const int signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
  for (int sig : signals) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnCrash;
    sa.sa_flags = SA_RESETHAND;
    ::sigaction(sig, &sa, nullptr);
  }
}
