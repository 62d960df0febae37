/*
 * Turns each caught signal into one pipe byte, which OnSignal writes and TakeSignal reads back;
 * InstallControllerSignals must run first to create the pipe.
 */
#include "controller/controller_signals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int gPipe[2] = {-1, -1};

void OnSignal(int sig) {
  // write can change errno, which the interrupted code may still need.
  int saved = errno;
  unsigned char byte = static_cast<unsigned char>(sig);
  ssize_t w = ::write(gPipe[1], &byte, 1);
  (void)w;
  errno = saved;
}

}  // namespace

bool InstallControllerSignals() {
  if (gPipe[0] >= 0) return true;
  // Non-blocking, so a full pipe cannot hang the handler and an empty one makes TakeSignal return
  // 0.
  if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  const int signals[] = {SIGCHLD, SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGQUIT};
  for (int sig : signals) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnSignal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
  }
  ::signal(SIGPIPE, SIG_IGN);
  return true;
}

int SignalPipeFd() { return gPipe[0]; }

int TakeSignal() {
  unsigned char byte = 0;
  for (;;) {
    ssize_t n = ::read(gPipe[0], &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    return 0;
  }
}
