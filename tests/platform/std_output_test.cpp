// The one way out for text: what a terminal is given (shown, never obeyed),
// as a table; a terminal and a pipe at the other end of the write.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "platform/pty_pair.h"
#include "platform/std_output.h"

namespace {

TEST(ShownText, ControlCodesShowAsTheTeletypeDrawsThem) {
  struct Case {
    const char* Name;
    std::string In, Shown;
  } cases[] = {
      {"plain text and Czech letters", "ls -la \u017elu\u0165ou\u010dk\u00fd", "ls -la \u017elu\u0165ou\u010dk\u00fd"},
      {"the teletype's own four act", "a\r\nb\bc\a", "a\r\nb\bc\a"},
      {"OSC 0, the window's title", "\x1b]0;PWNED\x07", "\u2190]0;PWNED\a"},
      {"OSC 52, the clipboard", "\x1b]52;c;SGVsbG8=\x1b\\", "\u2190]52;c;SGVsbG8=\u2190\\"},
      {"NUL, TAB, Ctrl-A, DEL", std::string("\0\t\x01\x7f", 4), " \u25cb\u263a\u2302"},
      {"the last C0 codes", "\x1c\x1d\x1e\x1f", "\u221f\u2194\u25b2\u25bc"},
      {"C1 CSI and OSC in UTF-8", "\xc2\x9b" "31m\xc2\x9d", "?31m?"},
      {"C1 CSI as a lone byte", "\x9b" "31m", "?31m"},
      {"an overlong ESC", "\xc0\x9b[m", "??[m"},
      {"a character cut off at the end", "ab\xe2\x96", "ab?"},
      {"U+FFFD itself stays", "\xef\xbf\xbd", "\xef\xbf\xbd"},
      {"a character just past the C1 controls", "\u00a0\u00ff", "\u00a0\u00ff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ShownText(c.In), c.Shown);
  }
}

// The same text, written to a terminal and to a pipe.
TEST(WriteHostText, ATerminalGetsItShownAPipeByteForByte) {
  const std::string text = std::string("name \x1b[41mX\x1b]0;t\x07\0!\n", 20);
  PtyPair pty;
  ASSERT_TRUE(OpenPtyPair(25, 80, nullptr, pty));
  struct termios modes;
  ASSERT_EQ(::tcgetattr(pty.Slave, &modes), 0);
  ::cfmakeraw(&modes);  // the bytes as written, no line end added
  ASSERT_EQ(::tcsetattr(pty.Slave, TCSANOW, &modes), 0);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  ASSERT_TRUE(WriteHostText(pty.Slave, text));
  ASSERT_TRUE(WriteHostText(pipeFds[1], text));
  ::close(pipeFds[1]);

  auto readAll = [](int fd, size_t want) {
    std::string got;
    char buffer[256];
    for (int tries = 0; got.size() < want && tries < 200; ++tries) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, static_cast<size_t>(n));
      if (n == 0) break;
      if (n < 0) ::usleep(5000);
    }
    return got;
  };
  const std::string shown = "name \u2190[41mX\u2190]0;t\a !\n";
  EXPECT_EQ(readAll(pty.Master, shown.size()), shown);
  EXPECT_EQ(readAll(pipeFds[0], text.size() + 1), text);
  ::close(pipeFds[0]);
  ClosePtyPair(pty);
}

}  // namespace
