// The terminal console on a pseudo-terminal: keys with the real Esc wait,
// sequences split across reads, keys typed ahead, the cursor report, raw
// mode and its restore, mouse reports and pastes, the terminals it refuses,
// and the whole start-up path with the fatal-signal restore in a child.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/std_output.h"
#include "screen/key_codes.h"
#include "screen/screen_access.h"
#include "terminal/paste_reader.h"
#include "terminal/terminal_console.h"
#include "terminal/terminfo_keys.h"
#include "tests/support/test_files.h"

namespace {

// Everything the master side can read within a short time.
std::string Drain(int fd, int waitMs = 50) {
  std::string out;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) break;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

void Send(int fd, const std::string& s) { ASSERT_EQ(write(fd, s.data(), s.size()), static_cast<ssize_t>(s.size())); }

// How many times text occurs in all.
size_t Count(const std::string& all, const std::string& text) {
  size_t n = 0;
  for (size_t p = all.find(text); p != std::string::npos; p = all.find(text, p + 1)) ++n;
  return n;
}

// Compiles one terminfo source entry into dir (tic, with the extended
// capabilities); false when tic is not there.
bool CompileEntry(const std::string& dir, const std::string& source) {
  std::string src = dir + "/entry.src";
  FILE* f = std::fopen(src.c_str(), "w");
  if (f == nullptr) return false;
  std::fputs(source.c_str(), f);
  std::fclose(f);
  std::string cmd = "tic -x -o '" + dir + "' '" + src + "' 2>/dev/null";
  return std::system(cmd.c_str()) == 0;
}

const char kCursorColourForm[] = "\x1b]12;%p1%s\a";   // OSC 12, as xterm's Cs
const char kAmberCursor[] = "\x1b]12;rgb:ff/aa/00\a";  // OSC 12
const char kOwnCursorColour[] = "\x1b]112\a";         // OSC 112

constexpr char kPointerOn[] = "\x1b[?1002;1006;2004h";
constexpr char kPointerOff[] = "\x1b[?1002;1006;2004l";

struct Pty : testing::Test {
  int Master = -1, Slave = -1;
  void SetUp() override {
    winsize ws{24, 70, 0, 0};
    ASSERT_EQ(openpty(&Master, &Slave, nullptr, nullptr, &ws), 0);
  }
  void TearDown() override {
    close(Master);
    close(Slave);
  }
  // For consoles that leave the modes alone: keys must come byte by byte.
  void MakeRaw() {
    termios t;
    tcgetattr(Slave, &t);
    cfmakeraw(&t);
    tcsetattr(Slave, TCSANOW, &t);
  }
  TerminalOptions Options() const {
    TerminalOptions o;
    o.InFd = Slave;
    o.OutFd = Slave;
    return o;
  }
  // A console that sets the cursor colour as xterm's entry says, and asks
  // nothing but what the case adds.
  TerminalOptions ColourOptions() const {
    TerminalOptions o = Options();
    o.SetUpTerminal = false;
    o.AskCursor = false;
    o.CursorColourSet = kCursorColourForm;
    o.CursorColourReset = kOwnCursorColour;
    return o;
  }
};

TEST_F(Pty, RawModeAltModeAndCursorQuestionAtStartAllPutBack) {
  termios before;
  ASSERT_EQ(tcgetattr(Slave, &before), 0);
  {
    TerminalConsole con(Options(), nullptr);
    EXPECT_EQ(con.Rows(), 24);  // the terminal's size
    EXPECT_EQ(con.Cols(), 70);
    termios raw;
    tcgetattr(Slave, &raw);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
    std::string hello = Drain(Master);
    EXPECT_NE(hello.find("\x1b[?1036h"), std::string::npos);
    EXPECT_NE(hello.find("\x1b[?6n"), std::string::npos);
    EXPECT_NE(hello.find("\x1b[c"), std::string::npos);
    Send(Master, "\x1b[?1036;2$y");  // the mode was reset before
    con.SetCursorShape(0x808F);
    con.SetCell(0, 0, MakeCell('x', 0x1F));
    Send(Master, "q");
    EXPECT_EQ(con.ReadKey(), 0x7110);
    std::string drawn = Drain(Master);
    EXPECT_NE(drawn.find("x"), std::string::npos);
    EXPECT_NE(drawn.find("\x1b[2 q"), std::string::npos);  // steady block
  }
  std::string restore = Drain(Master);
  EXPECT_NE(restore.find("\x1b[?1036l"), std::string::npos);
  EXPECT_NE(restore.find(kPointerOff), std::string::npos);
  EXPECT_NE(restore.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(restore.find("\x1b[0 q"), std::string::npos);
  EXPECT_NE(restore.find("\x1b[m"), std::string::npos);
  termios after;
  tcgetattr(Slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

// Inside tmux the Alt mode is asked of the terminal outside too, through
// tmux's passthrough, saved first (XTSAVE) and put back at the end
// (XTRESTORE); elsewhere no passthrough goes out.
TEST_F(Pty, InsideTmuxTheAltModeGoesToTheTerminalOutsideAndBack) {
  const std::string on = "\x1bPtmux;\x1b\x1b[?1036s\x1b\x1b[?1036h\x1b\\";
  const std::string back = "\x1bPtmux;\x1b\x1b[?1036r\x1b\\";
  for (bool tmux : {false, true}) {
    SCOPED_TRACE(tmux ? "inside tmux" : "outside tmux");
    std::string hello;
    {
      TerminalOptions o = Options();
      o.InsideTmux = tmux;
      TerminalConsole con(o, nullptr);
      hello = Drain(Master);
      Send(Master, "\x1b[?1036;2$y\x1b[?6c");
    }
    const std::string restore = Drain(Master);
    EXPECT_NE(hello.find("\x1b[?1036h"), std::string::npos);
    EXPECT_EQ(hello.find(on) != std::string::npos, tmux) << hello;
    EXPECT_EQ(restore.find(back) != std::string::npos, tmux) << restore;
    EXPECT_EQ(restore.find("\x1bPtmux;") != std::string::npos, tmux);
  }
}

// What the entry says: its colours; a cursor colour only where it can both
// set one (Cs with a string) and put the terminal's own back (Cr), or where
// it is rxvt-unicode's, which takes OSC 12 and lists no Cs; the cursor
// style its Se puts back, when Se is a DECSCUSR (rxvt-unicode's own steady
// block where it has none).
TEST(TerminalEntry, ColoursAndCursorColourStrings) {
  struct Case {
    const char* Source;
    long Colours;
    const char* Set;
    const char* Reset;
    int Style;
  } cases[] = {
      {"full|both strings,\n\tcolors#256, Cs=\\E]12;%p1%s\\007, Cr=\\E]112\\007, Se=\\E[2 q,\n", 256,
       kCursorColourForm, kOwnCursorColour, 2},
      {"setonly|no way back,\n\tcolors#8, Cs=\\E]12;%p1%s\\007, Se=\\E[ q,\n", 8, "", "", 0},
      {"number|a number parameter,\n\tCs=\\E]12;%p1%d\\007, Cr=\\E]112\\007, Se=\\E[?12l,\n", -1, "", "", -1},
      {"plain|neither,\n\tcolors#88, Se=\\E[9 q,\n", 88, "", "", -1},
      {"rxvt-unicode-test|no Cs, no Se,\n\tcolors#88,\n", 88, kCursorColourForm, kOwnCursorColour, 2},
      {"rxvt-unicode-odd|a Cs of another form,\n\tCs=\\E]12;%p1%d\\007,\n", -1, "", "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Source);
    TempDir dir("terminfo-drawing");
    if (!CompileEntry(dir.Path, c.Source)) GTEST_SKIP() << "tic is not available";
    setenv("TERMINFO", dir.Path.c_str(), 1);
    std::string name(c.Source, std::strchr(c.Source, '|'));
    TerminfoFacts entry;
    LoadTerminfo(name.c_str(), nullptr, entry);
    unsetenv("TERMINFO");
    ASSERT_TRUE(entry.Found);
    EXPECT_EQ(entry.Colours, c.Colours);
    std::string set, reset;
    CursorColourForms(name.c_str(), entry, set, reset);
    EXPECT_EQ(set, c.Set);
    EXPECT_EQ(reset, c.Reset);
    EXPECT_EQ(CursorStyleOfTerminal(name.c_str(), entry), c.Style);
  }
  TerminfoFacts none;
  LoadTerminfo("no-such-terminal-here", nullptr, none);
  EXPECT_FALSE(none.Found);
}

// The cursor colour goes out the first time the cursor shows, never while
// it stays hidden, and the restore puts the terminal's own back only then.
TEST_F(Pty, CursorColourOnceTheCursorShowsAndItsOwnAtTheEnd) {
  for (bool show : {false, true}) {
    SCOPED_TRACE(show ? "cursor shown" : "cursor hidden throughout");
    std::string drawn;
    {
      TerminalConsole con(ColourOptions(), nullptr);
      con.SetCursorShape(0xA080);
      con.SetCell(0, 0, MakeCell('x', 0x06));
      con.Flush();
      drawn = Drain(Master);
      EXPECT_EQ(drawn.find(kAmberCursor), std::string::npos);
      if (show) {
        con.SetCursorShape(0x8890);  // the Reference underline
        con.Flush();
        con.SetCursorShape(0x808F);
        con.Flush();
        drawn = Drain(Master);
        EXPECT_EQ(Count(drawn, kAmberCursor), 1u) << "once";
      }
    }
    std::string restore = Drain(Master);
    EXPECT_EQ(restore.find(kOwnCursorColour) != std::string::npos, show);
    EXPECT_EQ(restore.find(kAmberCursor), std::string::npos);
  }
}

// The cursor's style and colour as the terminal answers them: asked at the
// start (nothing waits for them), their answers never keys however the
// reads cut them, the colour chosen unlike the background, and the
// terminal's own style and colour put back at the end; DECSCUSR only where
// the console changed the style.
TEST_F(Pty, CursorStyleAndColourAskedTakenAndPutBack) {
  struct Case {
    const char* What;
    std::vector<std::string> Answers;  // as the reads bring them, DA1 last
    int TerminalStyle;                 // TerminalOptions::TerminalCursorStyle
    bool Shown;                        // the editor's cursor shows (a style of its own)
    const char* Set;                   // the cursor colour sent
    const char* StyleBack;             // DECSCUSR in the restore, "" none
    const char* ColourBack;            // the cursor colour in the restore
  } cases[] = {
      {"xterm's answers, cut anywhere",
       {"\x1bP1$r", "2 q\x1b\\\x1b]11;rgb:ffff/ff", "ff/ffff\x1b\\\x1b]12;rgb:0000/0000/0000\x07", "\x1b[?64;1c"},
       -1, true, kAmberCursor, "\x1b[2 q", "\x1b]12;rgb:0000/0000/0000\a"},
      {"a background near amber", {"\x1bP1$r4 q\x1b\\\x1b]11;rgb:ffff/aaaa/0000\x1b\\\x1b[?64;1c"}, -1, true,
       "\x1b]12;rgb:00/aa/ff\a", "\x1b[4 q", kOwnCursorColour},
      {"no answer but DA1, an Se", {"\x1b[?1;2c"}, 2, true, kAmberCursor, "\x1b[2 q", kOwnCursorColour},
      {"no answer but DA1, nothing known", {"\x1b[?1;2c"}, -1, true, kAmberCursor, "\x1b[0 q", kOwnCursorColour},
      {"the style never changed", {"\x1bP1$r2 q\x1b\\\x1b[?64;1c"}, -1, false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    MakeRaw();
    std::string drawn;
    {
      TerminalOptions o = ColourOptions();
      o.StringQuestions = true;
      o.TerminalCursorStyle = c.TerminalStyle;
      TerminalConsole con(o, nullptr);
      con.SetCursorShape(0xA080);  // hidden, as the menu has it
      EXPECT_EQ(Drain(Master), "\x1bP$q q\x1b\\\x1b]11;?\x1b\\\x1b]12;?\x1b\\\x1b[c");
      // An Alt+P typed while the answers are due is a key once the Esc
      // wait is over.
      Send(Master, "\x1bP");
      EXPECT_EQ(con.ReadKey(), kKeyAltP);
      std::thread writer([&] {
        for (const std::string& a : c.Answers) {
          Send(Master, a);
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Send(Master, "a\x1bP");
      });
      EXPECT_EQ(con.ReadKey(), 0x611E) << "the answers are no keys";
      EXPECT_EQ(con.ReadKey(), kKeyAltP) << "after DA1 ESC P is Alt+P";
      writer.join();
      con.SetCursorShape(c.Shown ? 0x808F : 0xA080);  // the Command block, or still hidden
      con.MoveCursor(3, 4);
      con.Flush();
      drawn = Drain(Master);
      EXPECT_EQ(drawn.find("\x1b]12;") != std::string::npos, c.Shown) << drawn;
      if (c.Shown) {
        EXPECT_NE(drawn.find(c.Set), std::string::npos) << drawn;
      }
      EXPECT_EQ(drawn.find(" q") != std::string::npos, c.Shown) << drawn;
      if (c.Shown) {
        con.SetCursorShape(0x0607);  // the user's shape: the user's style
        con.Flush();
        EXPECT_NE(Drain(Master).find(c.StyleBack), std::string::npos);
      }
    }
    const std::string restore = Drain(Master);
    EXPECT_EQ(restore.find(" q") != std::string::npos, c.StyleBack[0] != 0) << restore;
    if (c.StyleBack[0] != 0) {
      EXPECT_NE(restore.find(c.StyleBack), std::string::npos) << restore;
    }
    EXPECT_EQ(restore.find("\x1b]1") != std::string::npos, c.ColourBack[0] != 0) << restore;
    if (c.ColourBack[0] != 0) {
      EXPECT_NE(restore.find(c.ColourBack), std::string::npos) << restore;
    }
  }
}

TEST_F(Pty, AltModeAlreadySetStaysSet) {
  {
    TerminalConsole con(Options(), nullptr);
    Drain(Master);
    Send(Master, "z");
    EXPECT_EQ(con.ReadKey(), 0x7A2C);
    // The answers come late, after the last key: they are waited for at the
    // end and never reach whatever reads the terminal next.
    Send(Master, "\x1b[?1036;1$y\x1b[24;1R\x1b[?62;22c");
  }
  EXPECT_EQ(Drain(Master).find("1036l"), std::string::npos);
  pollfd p{Slave, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 0) << "answers left in the terminal's input";
}

// Keys typed before the console starts (while the terminal was still in
// line mode) are read as keys, in order, and the answers to the start-up
// questions that come behind them are not.
TEST_F(Pty, KeysTypedAheadReachTheMenuAndAnswersDoNot) {
  Send(Master, "a\x1b[B");  // 'a', then grey Down
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  TerminalConsole con(Options(), nullptr);
  Drain(Master);
  Send(Master, "\x1b[?1036;2$y" "\x1b[7;12R" "\x1b[?62;22c" "z");
  EXPECT_EQ(con.ReadKey(), 0x611E);
  EXPECT_EQ(con.ReadKey(), 0xE050);
  EXPECT_EQ(con.ReadKey(), 0x7A2C);
  uint16_t provisional = 0, reported = 0;
  EXPECT_TRUE(con.TakeStartCursor(provisional, reported));
  EXPECT_EQ(reported, (6 << 8) | 11);
}

// Mouse reports and pastes reach the logic only while it has the pointer
// on; the modes go to the terminal with the next flush. A paste is read
// whole however it is cut into reads and however long it is: its first
// line, at most 255 characters, the rest dropped and said so.
TEST_F(Pty, MouseReportsAndPastesOnlyWhileThePointerIsOn) {
  TerminalOptions o = Options();
  o.SetUpTerminal = false;
  o.AskCursor = false;
  MakeRaw();
  TerminalConsole con(o, nullptr);
  Send(Master, "\x1b[<0;5;3M" "\x1b[200~ab\r\x1b[201~" "k");
  EXPECT_EQ(con.ReadKey(), 0x6B25) << "dropped unseen, never typed";
  EXPECT_EQ(Drain(Master).find("1002"), std::string::npos);

  con.SetPointerInput(true);
  Send(Master, "\x1b[<0;5;3M");
  EXPECT_EQ(con.ReadKey(), kKeyMouse);
  EXPECT_NE(Drain(Master).find(kPointerOn), std::string::npos);
  MouseEvent m = con.LastMouse();
  EXPECT_EQ(m.Kind, MouseKind::kPress);
  EXPECT_EQ(m.Row, 2);
  EXPECT_EQ(m.Col, 4);
  Send(Master, "\x1b[<66;5;3M" "\x1b[<0;5;3m");  // a report without a use is dropped
  EXPECT_EQ(con.ReadKey(), kKeyMouse);
  EXPECT_EQ(con.LastMouse().Kind, MouseKind::kRelease);

  struct Case {
    std::vector<std::string> Reads;  // the paste as the reads bring it
    std::string Text;                // CP895
    bool Cut;
  } cases[] = {
      {{"\x1b[200~ab\xc4", "\x8d\xe2\x82\xac\r\nnext line\x1b[20", "1~"}, "ab\x87?", true},
      {{"\x1b[200~cd\n\x1b[201~"}, "cd", false},
      {{std::string("\x1b[200~ef\0gh\x1b[201~", 17)}, "ef", true},  // no NUL in an Item
      {{"\x1b[200~" + std::string(300, 'x') + "\x1b[201~"}, std::string(255, 'x'), true},
      {{"\x1b[200~", std::string(100000, 'y') + "\n" + std::string(100000, 'z'), "\x1b[201~"},
       std::string(255, 'y'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text.substr(0, 8));
    std::thread writer([&] {
      for (const std::string& r : c.Reads) {
        Send(Master, r);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      Send(Master, "z");
    });
    EXPECT_EQ(con.ReadKey(), kKeyPaste);
    PasteText p = con.LastPaste();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.Chars), p.Len), c.Text);
    EXPECT_EQ(p.Cut, c.Cut);
    EXPECT_EQ(con.ReadKey(), 0x7A2C) << "the key after the paste";
    writer.join();
  }

  con.SetPointerInput(false);
  Send(Master, "\x1b[<0;5;3M" "q");
  EXPECT_EQ(con.ReadKey(), 0x7110);
  EXPECT_NE(Drain(Master).find(kPointerOff), std::string::npos);
}

// A terminal that cannot place the cursor is refused with one line, before
// anything is written to it; so is one that terminfo does not know.
TEST_F(Pty, TerminalsWithoutCursorAddressingAreRefused) {
  TempDir dir("terminfo-refusal");
  ASSERT_FALSE(dir.Path.empty());
  std::string src = dir.Path + "/entries.src";
  FILE* f = std::fopen(src.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("dumb|no cursor addressing, am,\nansi-test|a terminal, cup=\\E[%i%p1%d;%p2%dH,\n", f);
  std::fclose(f);
  if (std::system(("tic -x -o " + dir.Path + " " + src + " 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "no tic";
  setenv("TERMINFO", dir.Path.c_str(), 1);
  struct Case {
    const char* Term;
    const char* Problem;  // "" when the terminal will do
  } cases[] = {
      {nullptr, "TERM is not set: the menu needs a terminal that can place the cursor"},
      {"dumb", "TERM=dumb cannot place the cursor, which the menu needs"},
      {"no-such\x1b[2J", "no terminfo entry for TERM=no-such?[2J: the menu needs a terminal that can place the cursor"},
      {"ansi-test", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Term == nullptr ? "(unset)" : c.Term);
    EXPECT_EQ(MenuTerminalProblem(c.Term), c.Problem);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setsid();
      ioctl(Slave, TIOCSCTTY, 0);
      if (c.Term != nullptr) setenv("TERM", c.Term, 1); else unsetenv("TERM");
      std::string problem;
      Console* con = OpenTerminalConsole(nullptr, &problem);
      if (con != nullptr) CloseTerminalConsole();
      _exit(con != nullptr ? 0 : problem == c.Problem ? 1 : 2);
    }
    int status = 0;
    std::string seen;
    for (int i = 0; i < 200 && waitpid(child, &status, WNOHANG) == 0; ++i) seen += Drain(Master, 10);
    seen += Drain(Master, 10);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.Problem[0] == 0 ? 0 : 1);
    if (c.Problem[0] != 0) {
      EXPECT_EQ(seen, "") << "written to a terminal that was refused";
    }
  }
  unsetenv("TERMINFO");
}

TEST_F(Pty, EscWaitAndSplitSequences) {
  TerminalOptions o = Options();
  o.SetUpTerminal = false;
  o.AskCursor = false;
  MakeRaw();
  TerminalConsole con(o, nullptr);
  // A lone ESC becomes Esc only after the wait.
  auto start = std::chrono::steady_clock::now();
  Send(Master, "\x1b");
  EXPECT_EQ(con.ReadKey(), 0x1B01);
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(waited.count(), kEscWaitMs - 5);
  // A sequence whose bytes come in two reads is still one key.
  std::thread writer([&] {
    Send(Master, "\x1b[1;");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Send(Master, "5A");
  });
  EXPECT_EQ(con.ReadKey(), 0xE08D);
  writer.join();
  // A character with no CP895 form rings the bell and is dropped.
  Drain(Master);
  Send(Master, "\xe2\x82\xac" "a");
  EXPECT_EQ(con.ReadKey(), 0x611E);
  EXPECT_NE(Drain(Master).find('\a'), std::string::npos);
}

TEST_F(Pty, LateCursorReportIsTakenForTheStartCursorNeverForAKey) {
  TerminalOptions o = Options();
  o.SetUpTerminal = false;
  MakeRaw();
  TerminalConsole con(o, nullptr);
  UseConsole(con);
  ReadScreenInfo();
  EXPECT_EQ(gScreenInfo.SavedCursorPos, 23 << 8);  // the guess: bottom row, column 0
  SetCursorShape(0xA080);
  SetCursor(5, 5);
  // The first frame goes out before any answer is there.
  SetScreenCell(1, 1, MakeCell('w', 0x1F));
  Send(Master, "\x1b[7;12R" "\x1b[3;3R" "k");
  EXPECT_EQ(ReadKey(), 0x6B25);
  EXPECT_NE(Drain(Master).find('w'), std::string::npos);
  EXPECT_EQ(gScreenInfo.SavedCursorPos, (6 << 8) | 11);
  RestoreCursor();
  EXPECT_EQ(ReadCursor(), (6 << 8) | 11);
}

// The plain cursor report is also Ctrl-F3 (CSI 1 ; 5 R): once the terminal
// has answered DA1, it is no answer any more. A terminal that knows DECXCPR
// answers in the marked form; one that does not gets the plain question.
TEST_F(Pty, CursorReportIsToldApartFromCtrlF3) {
  struct Case {
    const char* FirstAnswers;  // to the start's questions
    bool AskedAgain;           // the plain question follows
    const char* LaterAnswers;
  } cases[] = {
      {"\x1b[?7;12;1R\x1b[?62;22c", false, ""},
      {"\x1b[?62;22c", true, "\x1b[7;12R\x1b[?62;22c"},
  };
  for (const Case& c : cases) {
    TerminalOptions o = Options();
    o.SetUpTerminal = false;
    MakeRaw();
    TerminalConsole con(o, nullptr);
    EXPECT_NE(Drain(Master).find("\x1b[?6n"), std::string::npos);
    Send(Master, std::string(c.FirstAnswers) + "a");
    EXPECT_EQ(con.ReadKey(), 0x611E);
    EXPECT_EQ(Drain(Master).find("\x1b[6n\x1b[c") != std::string::npos, c.AskedAgain) << c.FirstAnswers + 1;
    Send(Master, std::string(c.LaterAnswers) + "\x1b[1;5R" "k");
    EXPECT_EQ(con.ReadKey(), 0x6B25);
    uint16_t provisional = 0, reported = 0;
    EXPECT_TRUE(con.TakeStartCursor(provisional, reported)) << c.FirstAnswers + 1;
    EXPECT_EQ(reported, (6 << 8) | 11) << c.FirstAnswers + 1;
  }
}

// The whole start-up in a child that has the pseudo-terminal as its
// controlling terminal: standard output goes into the grid, and a fatal
// signal puts the terminal back before the child dies of it.
TEST_F(Pty, FatalSignalRestoresTheTerminal) {
  termios before;
  tcgetattr(Slave, &before);
  // A terminal whose entry can set the cursor's colour and put it back,
  // and puts its own cursor style back with Se.
  TempDir entries("terminfo-signal");
  bool colour = CompileEntry(entries.Path,
                             "colourcursor|test,\n\tcup=\\E[%i%p1%d;%p2%dH, Cs=\\E]12;%p1%s\\007, Cr=\\E]112\\007, "
                             "Se=\\E[2 q,\n");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();
    ioctl(Slave, TIOCSCTTY, 0);
    dup2(Slave, 1);
    setenv("TERMINFO", entries.Path.c_str(), 1);
    setenv("TERM", "colourcursor", 1);
    Console* con = OpenTerminalConsole(nullptr);
    if (con == nullptr) _exit(3);
    UseConsole(*con);
    WriteOutputString("Hexlo\rHel");  // as a teletype: "Hello" on the grid
    con->MoveCursor(0, 0);
    SetCursorShape(0x8890);  // shown, a steady underline: the cursor colour goes out
    Send(Master, "x");  // wakes ReadKey, which flushes first
    ReadKey();
    raise(SIGTERM);
    _exit(4);
  }
  int status = 0;
  std::string seen;
  for (int i = 0; i < 100 && waitpid(child, &status, WNOHANG) == 0; ++i) seen += Drain(Master, 20);
  seen += Drain(Master, 20);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_NE(seen.find("Hello"), std::string::npos);  // drawn as cells
  EXPECT_EQ(seen.find("Hexlo"), std::string::npos);  // never as raw bytes
  EXPECT_NE(seen.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(seen.find("\x1b[?1036l"), std::string::npos);
  if (colour) {
    size_t set = seen.find(kAmberCursor);
    EXPECT_NE(set, std::string::npos);
    EXPECT_NE(seen.find(kOwnCursorColour, set), std::string::npos) << "the cursor colour put back";
    const size_t underline = seen.find("\x1b[4 q");
    EXPECT_NE(underline, std::string::npos);
    EXPECT_NE(seen.find("\x1b[2 q", underline), std::string::npos) << "the style put back as Se says";
  }
  EXPECT_NE(seen.find(kPointerOff), std::string::npos);
  termios after;
  tcgetattr(Slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

// A fatal signal that comes while the restore string is being rewritten
// (as when the terminal's answer about the Alt mode arrives) still puts the
// terminal back: the handler never sees a half-written string. Many tries,
// each signal at another moment of the rewriting.
TEST_F(Pty, FatalSignalDuringTheRestoreRewriteStillRestores) {
  int lost = 0;
  for (int attempt = 0; attempt < 40; ++attempt) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setsid();
      ioctl(Slave, TIOCSCTTY, 0);
      setenv("TERM", "xterm", 1);
      Console* con = OpenTerminalConsole(nullptr);
      if (con == nullptr) _exit(3);
      auto* terminal = static_cast<TerminalConsole*>(con);
      for (;;) terminal->PrepareRestoreString();
    }
    // The start-up questions say the child is in its loop.
    std::string seen;
    for (int i = 0; i < 200 && seen.find("\x1b[c") == std::string::npos; ++i) seen += Drain(Master, 5);
    std::this_thread::sleep_for(std::chrono::microseconds(37 * (attempt % 23)));
    kill(child, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200 && waitpid(child, &status, WNOHANG) == 0; ++i) seen += Drain(Master, 5);
    seen += Drain(Master, 5);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    if (seen.find("\x1b[?25h") == std::string::npos) ++lost;
  }
  EXPECT_EQ(lost, 0) << "signals that found the restore string half-written";
}

// A child with the pseudo-terminal as its controlling terminal, running
// body on the console OpenTerminalConsole gives; its exit code is body's.
pid_t StartConsoleChild(int slave, int (*body)(Console&)) {
  pid_t child = fork();
  if (child == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 1);
    Console* con = OpenTerminalConsole(nullptr);
    if (con == nullptr) _exit(3);
    UseConsole(*con);
    int code = body(*con);
    CloseTerminalConsole();
    _exit(code);
  }
  return child;
}

// Reads the master side until the child ends; its exit code, -1 if it was
// killed or did not end within about 5 s.
int ChildExit(pid_t child, int master, std::string& seen) {
  int status = 0;
  for (int i = 0; i < 250 && waitpid(child, &status, WNOHANG) == 0; ++i) seen += Drain(master, 20);
  if (waitpid(child, &status, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
  }
  seen += Drain(master, 20);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the master side until `text` has come (at most about 5 s).
bool SeenWithin(int master, std::string& seen, const std::string& text) {
  for (int i = 0; i < 250 && seen.find(text) == std::string::npos; ++i) seen += Drain(master, 20);
  return seen.find(text) != std::string::npos;
}

// A resize of the terminal comes out of ReadKey as kKeySizeChanged, with the
// grid and the screen facts at the new size; the screen is then drawn whole,
// and keys are read on.
TEST_F(Pty, SizeChangeComesAsAPseudoKeyWithTheGridAtTheNewSize) {
  pid_t child = StartConsoleChild(Slave, [](Console& con) {
    ReadScreenInfo();
    SetScreenCell(0, 0, MakeCell('q', 0x1E));
    if (ReadKey() != kKeySizeChanged) return 10;
    if (con.Rows() != 10 || con.Cols() != 40 || gScreenInfo.ScreenRows != 10 || gScreenInfo.ScreenCols != 40) return 11;
    if (con.GetCell(0, 0) != MakeCell('q', 0x1E)) return 12;
    SetScreenCell(9, 39, MakeCell('z', 0x1E));
    return ReadKey() == 0x7915 ? 0 : 13;  // 'y'
  });
  ASSERT_GT(child, 0);
  std::string seen;
  ASSERT_TRUE(SeenWithin(Master, seen, "q")) << "the first frame";
  winsize ws{10, 40, 0, 0};
  ASSERT_EQ(ioctl(Master, TIOCSWINSZ, &ws), 0);
  const size_t resized = seen.size();
  ASSERT_TRUE(SeenWithin(Master, seen, "z"));
  const std::string after = seen.substr(resized);
  EXPECT_NE(after.find('q'), std::string::npos) << "the whole screen drawn again";
  Send(Master, "y");
  EXPECT_EQ(ChildExit(child, Master, seen), 0);
}

// Alt+A whose ESC is read before a resize and whose "a" comes within the
// Esc wait, while the logic is busy drawing for the new size (here 300 ms):
// the "a" came in time and is read before the wait is taken as over, so
// the key is Alt+A, not Esc and a typed "a".
TEST_F(Pty, AKeyHalfReadAtAResizeIsNotCutByTheEscWait) {
  pid_t child = StartConsoleChild(Slave, [](Console& con) {
    ReadScreenInfo();
    SetScreenCell(0, 0, MakeCell('q', 0x1E));
    if (ReadKey() != kKeySizeChanged) return 10;
    if (con.Rows() != 10) return 11;
    SetScreenCell(9, 39, MakeCell('z', 0x1E));
    static_cast<TerminalConsole&>(con).Flush();
    usleep(300 * 1000);  // a slow redraw
    const KeyCode key = ReadKey();
    return key == kKeyAltA ? 0 : key == kKeyEsc ? 12 : 13;
  });
  ASSERT_GT(child, 0);
  std::string seen;
  ASSERT_TRUE(SeenWithin(Master, seen, "q")) << "the first frame";
  Send(Master, "\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  winsize ws{10, 40, 0, 0};
  ASSERT_EQ(ioctl(Master, TIOCSWINSZ, &ws), 0);
  EXPECT_TRUE(SeenWithin(Master, seen, "z"));
  Send(Master, "a");  // within the Esc wait of the ESC, while the child is busy
  EXPECT_EQ(ChildExit(child, Master, seen), 0) << "12: Esc and a typed a";
}

// A paste whose end never comes: a resize meanwhile is followed at once (the
// grid at the new size, the screen drawn again) and the paste goes on; a
// second without a byte ends it as its end marker would, its control
// characters left out (and said so); the keys after it are keys again.
TEST_F(Pty, AnOpenPasteFollowsAResizeAndEndsAfterASecond) {
  pid_t child = StartConsoleChild(Slave, [](Console& con) {
    ReadScreenInfo();
    con.SetPointerInput(true);
    SetScreenCell(0, 0, MakeCell('q', 0x1E));
    if (ReadKey() != kKeySizeChanged) return 10;
    if (con.Rows() != 10 || con.Cols() != 40) return 11;
    SetScreenCell(9, 39, MakeCell('z', 0x1E));
    if (ReadKey() != kKeyPaste) return 12;
    const PasteText p = con.LastPaste();
    if (std::string(reinterpret_cast<const char*>(p.Chars), p.Len) != "abc" || !p.Cut) return 13;
    SetScreenCell(0, 1, MakeCell('%', 0x1E));
    return ReadKey() == kKeyDown ? 0 : 14;
  });
  ASSERT_GT(child, 0);
  std::string seen;
  ASSERT_TRUE(SeenWithin(Master, seen, kPointerOn)) << "the first frame";
  Send(Master, "\x1b[200~a\x03" "b\x12" "c");  // ^C and ^R inside
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the paste is being read
  const auto resized = std::chrono::steady_clock::now();
  winsize ws{10, 40, 0, 0};
  ASSERT_EQ(ioctl(Master, TIOCSWINSZ, &ws), 0);
  // (A child that stays in the paste is killed by ChildExit.)
  const bool redrawn = SeenWithin(Master, seen, "z");
  EXPECT_TRUE(redrawn) << "no new screen while the paste was open";
  if (redrawn) {
    EXPECT_EQ(seen.find('%'), std::string::npos) << "the paste ended before its bound";
    EXPECT_LT(std::chrono::steady_clock::now() - resized, std::chrono::milliseconds(kPasteIdleMs))
        << "the resize waited for the paste";
    EXPECT_TRUE(SeenWithin(Master, seen, "%")) << "the paste never ended";
    Send(Master, "\x1b[B");
  }
  EXPECT_EQ(ChildExit(child, Master, seen), 0);
}

// Teletype output before the terminal has answered the cursor question waits
// for the answer and lands at the user's cursor (row 5, column 3 here); from
// a terminal that never answers, it goes to the bottom row after the wait.
TEST_F(Pty, TeletypeOutputWaitsForTheCursorAnswer) {
  for (bool answering : {true, false}) {
    SCOPED_TRACE(answering ? "answering" : "silent");
    pid_t child = StartConsoleChild(Slave, [](Console& con) {
      WriteOutputString("talk\r\n");
      static_cast<TerminalConsole&>(con).Flush();
      return con.GetCursor() >> 8;  // the row the line feed left the cursor on
    });
    ASSERT_GT(child, 0);
    std::string seen;
    ASSERT_TRUE(SeenWithin(Master, seen, "\x1b[?6n"));
    if (answering) Send(Master, "\x1b[?5;3R\x1b[?62;22c");
    const int row = ChildExit(child, Master, seen);
    const size_t text = seen.find("talk");
    ASSERT_NE(text, std::string::npos);
    if (answering) {
      EXPECT_EQ(row, 5);
      const size_t move = seen.rfind("\x1b[5;3H", text);
      ASSERT_NE(move, std::string::npos) << "drawn at row 5, column 3";
      EXPECT_EQ(seen.find("talk\n"), std::string::npos) << "nothing scrolled";
    } else {
      EXPECT_EQ(row, 23) << "the bottom row, which scrolls";
    }
  }
}

// A poll() that fails (here: more descriptors asked for than the process
// may have) ends the key loop with the terminal put back, instead of
// asking again and again.
TEST_F(Pty, FailingPollEndsTheKeyLoop) {
  MakeRaw();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(Slave, 2);
    TerminalOptions o = Options();
    o.SetUpTerminal = false;
    o.AskCursor = false;
    TerminalConsole con(o, nullptr);
    rlimit none{0, 0};
    setrlimit(RLIMIT_NOFILE, &none);
    alarm(3);  // a loop that spins ends here
    con.ReadKey();
    _exit(5);
  }
  int status = 0;
  std::string seen;
  for (int i = 0; i < 400 && waitpid(child, &status, WNOHANG) == 0; ++i) seen += Drain(Master, 10);
  seen += Drain(Master, 10);
  ASSERT_FALSE(WIFSIGNALED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(seen.find("cannot be waited for"), std::string::npos) << seen;
  EXPECT_NE(seen.find("\x1b[?25h"), std::string::npos);
}

}  // namespace
