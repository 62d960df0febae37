// The pseudo-terminal session on its own: what it leaves behind when it
// cannot be had.
#include "controller/terminal_session.h"

#include <csignal>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Without the hand-over's memfd there is no session: the signals keep their
// actions and the terminal its modes, so wendix, on the direct session then,
// still ends on SIGTERM.
TEST(TerminalSession, WithoutAHandOverNothingIsTakenOver) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    termios before, after;
    ::tcgetattr(slave, &before);
    TerminalSession session;
    if (session.Open(slave, slave, [] { return -1; })) ::_exit(10);
    const int signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGCHLD, SIGWINCH, SIGPIPE};
    for (int i = 0; i < 7; ++i) {
      struct sigaction sa;
      ::sigaction(signals[i], nullptr, &sa);
      if (sa.sa_handler != SIG_DFL) ::_exit(20 + i);
    }
    ::tcgetattr(slave, &after);
    if (after.c_lflag != before.c_lflag) ::_exit(30);
    ::raise(SIGTERM);
    ::_exit(40);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(master);
  ::close(slave);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
