// The first screen from tmux: the pane's facts as a table of lines, and the
// paint bytes of a capture played into an emulator, cell by cell.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "controller/tmux_seed.h"
#include "platform/pty_pair.h"
#include "tests/support/test_files.h"
#include "tests/terminal/vterm_screen.h"

namespace {

TEST(TmuxSeed, PaneFactsAreReadOnlyWhenWhole) {
  struct Case {
    const char* Line;
    bool Ok;
    int Cols, Rows, CursorCol, CursorRow;
    bool Visible, Alt;
  } cases[] = {
      {"80 25 7 24 1 0 /dev/pts/3\n", true, 80, 25, 7, 24, true, false},
      {"132 50 0 0 0 1 /dev/pts/12", true, 132, 50, 0, 0, false, true},
      {"80 25 80 0 1 0 /dev/pts/3", false, 0, 0, 0, 0, false, false},  // the cursor outside
      {"80 25 0 25 1 0 /dev/pts/3", false, 0, 0, 0, 0, false, false},
      {"256 25 0 0 1 0 /dev/pts/3", false, 0, 0, 0, 0, false, false},  // wider than a grid can be
      {"0 25 0 0 1 0 /dev/pts/3", false, 0, 0, 0, 0, false, false},
      {"80 25 0 0 1 0 ", false, 0, 0, 0, 0, false, false},  // no terminal
      {"80 25 0 0 1 /dev/pts/3", false, 0, 0, 0, 0, false, false},  // a field missing
      {"80x25 0 0 1 0 /dev/pts/3", false, 0, 0, 0, 0, false, false},
      {"", false, 0, 0, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    TmuxPane pane;
    ASSERT_EQ(ParsePaneFacts(c.Line, pane), c.Ok);
    if (!c.Ok) continue;
    EXPECT_EQ(pane.Cols, c.Cols);
    EXPECT_EQ(pane.Rows, c.Rows);
    EXPECT_EQ(pane.CursorCol, c.CursorCol);
    EXPECT_EQ(pane.CursorRow, c.CursorRow);
    EXPECT_EQ(pane.CursorVisible, c.Visible);
    EXPECT_EQ(pane.AltScreen, c.Alt);
    EXPECT_EQ(pane.Tty.substr(0, 9), "/dev/pts/");
  }
}

// A capture as tmux writes it: the attributes run on from one line into the
// next, a full line ends at the edge, a wide glyph takes two cells; lines
// beyond the pane's rows are not painted.
TEST(TmuxSeed, PaintedCaptureShowsThePaneCellByCell) {
  TmuxPane pane;
  pane.Rows = 4;
  pane.Cols = 10;
  pane.CursorRow = 2;
  pane.CursorCol = 3;
  pane.CursorVisible = false;
  const std::string captured =
      "\x1b[31mred\x1b[39m \x1b[44mblue\n"  // the blue background runs on
      "0123456789\n"                       // a full row: no wrap into the next
      "\x1b[49m\xe6\xbc\xa2x\x1b[1mB\n"
      "\n"
      "beyond the pane\n";
  VtScreen vt(4, 10);
  vt.Feed(PaintPaneBytes(captured, pane));
  EXPECT_EQ(vt.Describe(0, 0), "'r' w1 u0 fg index 1 bg default");
  EXPECT_EQ(vt.Describe(0, 3), "' ' w1 u0 fg default bg default");
  EXPECT_EQ(vt.Describe(0, 4), "'b' w1 u0 fg default bg index 4");
  EXPECT_EQ(vt.Describe(1, 0), "'0' w1 u0 fg default bg index 4");
  EXPECT_EQ(vt.Describe(1, 9), "'9' w1 u0 fg default bg index 4");
  EXPECT_EQ(vt.Describe(2, 0), "'\xe6\xbc\xa2' w2 u0 fg default bg default");
  EXPECT_EQ(vt.Describe(2, 2), "'x' w1 u0 fg default bg default");
  EXPECT_EQ(vt.Describe(2, 3), "'B' w1 u0 bold fg default bg default");
  for (int c = 0; c < 10; ++c) EXPECT_EQ(vt.Describe(3, c), "' ' w1 u0 fg default bg default") << c;
  EXPECT_EQ(vt.Cursor().row, 2);
  EXPECT_EQ(vt.Cursor().col, 3);
  EXPECT_FALSE(vt.CursorVisible);
  // What comes next is written in the terminal's own colours.
  vt.Feed(std::string("z"));
  EXPECT_EQ(vt.Describe(2, 3), "'z' w1 u0 fg default bg default");
}


// A tmux client that closes its output and goes on running is given the
// answer's time and no more: then killed and reaped, and nothing is seeded.
// One that answers and ends seeds the pane. (The client is a fake on PATH.)
TEST(TmuxSeed, AClientThatGoesOnIsKilledAndReapedInTime) {
  for (bool linger : {true, false}) {
    SCOPED_TRACE(linger ? "goes on" : "ends");
    TempDir tmp("fake-tmux");
    const std::string pidFile = tmp.Path + "/pid";
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      PtyPair pty;
      if (!OpenPtyPair(24, 80, nullptr, pty)) ::_exit(2);
      const char* tty = ::ttyname(pty.Slave);
      ::setenv("PATH", (std::string(MENU_SOURCE_DIR "/tests/fixtures/controller/fake_tmux:") + std::getenv("PATH")).c_str(), 1);
      ::setenv("TMUX", "/tmp/fake,1,0", 1);
      ::setenv("TMUX_PANE", "%1", 1);
      ::unsetenv("WENDIX_TMUX_SEED");
      ::setenv("FAKE_TMUX_PID", pidFile.c_str(), 1);
      ::setenv("FAKE_TMUX_TTY", tty != nullptr ? tty : "", 1);
      if (linger) ::setenv("FAKE_TMUX_LINGER", "1", 1);
      std::string bytes;
      const bool seeded = ReadTmuxPane(pty.Slave, 24, 80, bytes);
      // Reaped: not even a zombie is left of it.
      const pid_t client = static_cast<pid_t>(std::atoi(ReadAll(pidFile).c_str()));
      const bool gone = client > 0 && ::kill(client, 0) != 0 && errno == ESRCH;
      const std::string said = std::string(seeded ? "seeded" : "not seeded") + (gone ? ", gone" : ", still there") +
                               (bytes.find("from the fake pane") != std::string::npos ? ", painted" : "");
      (void)!::write(fds[1], said.data(), said.size());
      ::_exit(0);
    }
    ::close(fds[1]);
    // Well within the client's 30 seconds, or the wait had no end.
    struct pollfd p = {fds[0], POLLIN, 0};
    const bool answered = ::poll(&p, 1, 5000) == 1;
    char buffer[128] = {};
    const ssize_t n = answered ? ::read(fds[0], buffer, sizeof buffer - 1) : 0;
    ::close(fds[0]);
    if (!answered) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(answered) << "ReadTmuxPane still waits for the client";
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0),
              linger ? "not seeded, gone" : "seeded, gone, painted");
    const pid_t client = static_cast<pid_t>(std::atoi(ReadAll(pidFile).c_str()));
    if (client > 0) ::kill(client, SIGKILL);  // whatever the outcome, no sleeper stays behind
  }
}

}  // namespace
