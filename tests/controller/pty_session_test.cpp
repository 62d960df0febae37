// The pseudo-terminal harness itself: screen text, colours, keys, resizing
// and exit status, against the plain shell.
#include "tests/support/pty_session.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

// The shell's read holds the program open while the cells are examined; the key input then lets it
// run on to exit 3.
TEST(PtySession, ShowsOutputWithColoursAndTakesKeys) {
  PtySession s;
  ASSERT_TRUE(s.Start({"/bin/sh", "-c",
                       "printf '\\033[31mred\\033[0m \\303\\251\\n'; read x; echo got:$x; exit 3"},
                      10, 40));
  ASSERT_TRUE(s.WaitForText("red é", 3000)) << s.ScreenText();
  PtyCell r = s.CellAt(0, 0);
  EXPECT_EQ(r.Text, "r");
  EXPECT_EQ(r.Fg.Kind, 1);
  // SGR 31 is palette colour 1 (31 - 30).
  EXPECT_EQ(r.Fg.Index, 1);
  EXPECT_EQ(s.CellAt(0, 4).Text, "é");
  EXPECT_EQ(s.CellAt(0, 4).Fg.Kind, 0);
  // A cell never written gives empty text, not a blank.
  EXPECT_EQ(s.CellAt(0, 10).Text, "");
  s.SendKeys("abc\r");
  ASSERT_TRUE(s.WaitForText("got:abc", 3000)) << s.ScreenText();
  int status = 0;
  // WEXITSTATUS means something only after a normal exit, hence the WIFEXITED check first.
  ASSERT_TRUE(s.WaitForExit(3000, status));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

// The first read keeps the second stty from running until the new size is set, so Resize must come
// before the key.
TEST(PtySession, ResizeReachesTheProgram) {
  PtySession s;
  ASSERT_TRUE(s.Start({"/bin/sh", "-c", "stty size; read x; stty size; read x"}, 25, 80));
  ASSERT_TRUE(s.WaitForText("25 80", 3000)) << s.ScreenText();
  s.Resize(30, 100);
  s.SendKeys("\r");
  ASSERT_TRUE(s.WaitForText("30 100", 3000)) << s.ScreenText();
  EXPECT_EQ(s.Rows(), 30);
  EXPECT_EQ(s.Cols(), 100);
}

// The reply, ESC [ 3 ; 5 R, is the six bytes dd counts. It has no newline, so raw mode is needed
// to deliver it.
TEST(PtySession, AnswersTheCursorPositionReport) {
  PtySession s;
  // The shell asks where the cursor is (CSI 6n) and prints the answer.
  ASSERT_TRUE(s.Start({"/bin/sh", "-c",
                       "stty raw -echo; printf '\\033[3;5H\\033[6n'; "
                       "r=$(dd bs=1 count=6 2>/dev/null | od -An -c | tr -d ' '); "
                       "stty sane; printf '\\r\\nreply:%s\\n' \"$r\"; sleep 1"},
                      10, 40));
  // od prints the ESC byte as octal 033.
  ASSERT_TRUE(s.WaitForText("reply:033[3;5R", 3000)) << s.ScreenText();
}

}  // namespace
