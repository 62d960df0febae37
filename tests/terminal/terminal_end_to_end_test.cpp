// grallo and wendix on terminals of every kind, end to end in a
// pseudo-terminal: a terminal that cannot place the cursor (TERM=dumb, or
// one terminfo does not know) gets one line and exit code 1 before anything
// is drawn; NO_COLOR draws the window in the terminal's own colours with
// attributes; ESCDELAY lengthens the Esc wait; and the mouse and paste modes
// are off again after every way out of the menu.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/pty_session.h"
#include "tests/support/test_files.h"

namespace {

constexpr char kPointerOn[] = "\x1b[?1002;1006;2004h";
constexpr char kPointerOff[] = "\x1b[?1002;1006;2004l";

bool PointerOnAtEnd(const std::string& out) {
  size_t on = out.rfind(kPointerOn);
  size_t off = out.rfind(kPointerOff);
  return on != std::string::npos && (off == std::string::npos || on > off);
}

// grallo started on its own over the menu of tests/fixtures/move/two_items.cfg
// (its window's corner at row 1, column 3; Item 1 on row 3, the QuitRow on
// row 6), with the block's Flag given (40h: Talk).
void StartGrallo(PtySession& s, const TempDir& dir, const std::vector<std::string>& env, int flag = 3) {
  std::ofstream(dir.Path + "/menu.cfg", std::ios::binary) << ReadAll(FixturePath("move", "two_items.cfg"));
  char flagByte[8];
  std::snprintf(flagByte, sizeof flagByte, "\\%03o", flag);
  const std::string run = "cd '" + dir.Path + "' && truncate -s 1887 block && printf '" + flagByte +
                          "' | dd of=block conv=notrunc status=none && " + MENU_BIN_DIR +
                          "/kesto WnDx 3 0 3<>block >/dev/null && exec " + MENU_BIN_DIR + "/grallo WnDx 3 0 3<>block";
  std::vector<std::string> all = MenuTestEnv({"MENUCFG=" + dir.Path + "/menu.cfg", "GRALLO=" + dir.Path});
  all.insert(all.end(), env.begin(), env.end());
  ASSERT_TRUE(s.Start({"/bin/sh", "-c", run}, 25, 80, all));
}

bool WindowShown(const PtySession& s) { return s.CellAt(1, 3).Text == "\u250c"; }

int ExitCode(PtySession& s) {
  int status = 0;
  EXPECT_TRUE(s.WaitForExit(5000, status)) << s.ScreenText();
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(TerminalEndToEnd, TerminalsThatCannotPlaceTheCursorAreRefused) {
  struct Case {
    const char* Term;
    const char* Line;
  } cases[] = {
      {"TERM=dumb", "TERM=dumb cannot place the cursor, which the menu needs"},
      {"TERM=no-such-terminal", "no terminfo entry for TERM=no-such-terminal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Term);
    TempDir dir("refused-e2e");
    {
      PtySession s;
      StartGrallo(s, dir, {c.Term});
      EXPECT_EQ(ExitCode(s), 1);
      EXPECT_NE(s.Output().find(std::string("grallo: ") + c.Line), std::string::npos) << s.Output();
      EXPECT_EQ(s.Output().find('\x1b'), std::string::npos) << "drawn on a terminal that was refused";
    }
    {
      PtySession s;
      ASSERT_TRUE(s.Start({MENU_BIN_DIR "/wendix", "&" + FixturePath("move", "two_items.cfg")}, 25, 80,
                          MenuTestEnv({c.Term, "XDG_CONFIG_HOME=" + dir.Path, "HOME=" + dir.Path})));
      EXPECT_EQ(ExitCode(s), 1);
      EXPECT_NE(s.Output().find(std::string("wendix: ") + c.Line), std::string::npos) << s.Output();
      EXPECT_EQ(s.Output().find('\x1b'), std::string::npos) << "the menu was started";
    }
  }
}

// With NO_COLOR set (to any value, the empty one too) no cell of the window
// has a colour of its own; the hot keys are bold, the selected line reverse,
// and the reverse follows Down.
TEST(TerminalEndToEnd, NoColorDrawsWithAttributes) {
  for (const char* setting : {"NO_COLOR=1", "NO_COLOR="}) {
    SCOPED_TRACE(setting);
    TempDir dir("nocolor-e2e");
    PtySession s;
    StartGrallo(s, dir, {setting});
    ASSERT_TRUE(s.WaitFor([&] { return WindowShown(s); }, 5000)) << s.ScreenText();
    s.WaitForQuiet(100, 2000);
    for (int r = 1; r <= 7; ++r) {
      for (int c = 3; c <= 28; ++c) {
        PtyCell cell = s.CellAt(r, c);
        EXPECT_TRUE(cell.Fg.Kind == 0 && cell.Bg.Kind == 0) << "a colour at " << r << "," << c;
      }
    }
    EXPECT_TRUE(s.CellAt(3, 4).Bold) << "the hot key A";
    EXPECT_TRUE(s.CellAt(3, 10).Reverse) << "the selected Item";
    EXPECT_FALSE(s.CellAt(4, 10).Reverse);
    s.SendKeys(kKeyDown);
    ASSERT_TRUE(s.WaitFor([&] { return s.CellAt(4, 10).Reverse && !s.CellAt(3, 10).Reverse; }, 3000))
        << s.ScreenText();
    // The hidden cursor stands on the selected line's marker.
    EXPECT_FALSE(s.CursorVisible());
    EXPECT_EQ(s.CursorRow(), 4);
    EXPECT_EQ(s.CursorCol(), 5);
    s.SendKeys(std::string(kKeyDown) + kKeyEnter);
    EXPECT_EQ(ExitCode(s), 0);
  }
}

// With ESCDELAY at 2 s an arrow whose bytes come 300 ms apart (a slow link)
// is still one arrow: the window stays and the selection moves.
TEST(TerminalEndToEnd, EscDelayLengthensTheEscWait) {
  TempDir dir("escdelay-e2e");
  PtySession s;
  StartGrallo(s, dir, {"ESCDELAY=2000"});
  ASSERT_TRUE(s.WaitFor([&] { return WindowShown(s); }, 5000)) << s.ScreenText();
  s.SendKeys("\x1b");
  s.Pump(300);
  EXPECT_TRUE(WindowShown(s)) << "the lone ESC was taken for Esc";
  s.SendKeys("[B");
  ASSERT_TRUE(s.WaitFor([&] { return s.CellAt(4, 5).Text == "\u25ba"; }, 3000)) << s.ScreenText();
  EXPECT_TRUE(WindowShown(s));
  s.SendKeys(std::string(kKeyDown) + kKeyEnter);
  EXPECT_EQ(ExitCode(s), 0);
}

// The mouse and paste modes are on while the window shows and off after each
// way out: an Item chosen, the QuitRow, a fatal signal, and the stop on a
// file error (Shift-F1 with Talk set and no help file).
TEST(TerminalEndToEnd, PointerModesAreOffAfterEveryWayOut) {
  struct Case {
    const char* Name;
    int Flag;
    const char* Keys;  // nullptr: SIGTERM
    int Code;
  } cases[] = {
      {"an Item chosen", 3, "\r", 0},
      {"the QuitRow", 3, "\x1b[A\r", 0},
      {"a fatal signal", 3, nullptr, 128 + SIGTERM},
      {"a file error's stop", 0x43, "\x1b[1;2P", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir("modes-e2e");
    PtySession s;
    StartGrallo(s, dir, {}, c.Flag);
    ASSERT_TRUE(s.WaitFor([&] { return WindowShown(s) && PointerOnAtEnd(s.Output()); }, 5000)) << s.ScreenText();
    if (c.Keys != nullptr) {
      s.SendKeys(c.Keys);
    } else {
      s.Signal(SIGTERM);
    }
    EXPECT_EQ(ExitCode(s), c.Code);
    EXPECT_FALSE(PointerOnAtEnd(s.Output()));
  }
}

// A FIFO in place of the terminal's terminfo entry (TERMINFO pointing to a
// directory that holds one) is passed over without waiting for a writer:
// the system's entry serves, and the window comes up.
TEST(TerminalEndToEnd, AFifoTerminfoEntryDoesNotBlock) {
  TempDir dir("e2e-terminfo");
  const std::string terminfo = dir.Path + "/terminfo";
  for (const char* sub : {"", "/x", "/78"}) ASSERT_EQ(::mkdir((terminfo + sub).c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo((terminfo + "/x/xterm-256color").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((terminfo + "/78/xterm-256color").c_str(), 0600), 0);
  PtySession s;
  StartGrallo(s, dir, {"TERMINFO=" + terminfo});
  ASSERT_TRUE(s.WaitFor([&] { return WindowShown(s); }, 5000)) << s.ScreenText();
  s.SendKeys(kKeyEnter);
  EXPECT_EQ(ExitCode(s), 0);
}

}  // namespace
