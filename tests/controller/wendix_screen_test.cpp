// wendix keeps the screen: the menu over real command output, look-behind,
// every cell back when the window is hidden (glyphs with combining marks,
// wide glyphs, every rendition and colour form), full-screen programs, resizing,
// Ctrl-C, commands that leave the terminal strange, and SIGTERM. The outer
// terminal is a libvterm screen (PtySession).
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/pty_session.h"

namespace {

const std::string kBin = MENU_BIN_DIR;
const std::string kFixtures = std::string(MENU_SOURCE_DIR) + "/tests/fixtures";

// Esc has hidden the window and the screen behind it is drawn whole: no
// row shows the Quit Item or a piece of the frame, and the output has
// paused. (The Quit row goes first; the rows below it may still be on
// their way.)
bool WaitForWindowGone(PtySession& s, int timeoutMs) {
  const bool gone = s.WaitFor(
      [&] {
        const std::string text = s.ScreenText();
        if (text.find("Quit") != std::string::npos) return false;
        // Box drawing, U+2500-U+257F: E2 94 80 - E2 95 BF in UTF-8.
        for (size_t i = 0; i + 1 < text.size(); ++i) {
          if (text[i] == '\xE2' && (text[i + 1] == '\x94' || text[i + 1] == '\x95')) return false;
        }
        return true;
      },
      timeoutMs);
  s.WaitForQuiet(50, 1000);
  return gone;
}

// A cell for a failure message: its text and what differs from a plain one.
std::string Describe(const PtyCell& c) {
  auto colour = [](const PtyColour& k) {
    return k.Kind == 0 ? std::string("default")
                       : k.Kind == 1 ? std::to_string(k.Index)
                                     : std::to_string(k.R) + "/" + std::to_string(k.G) + "/" + std::to_string(k.B);
  };
  std::string d = "'" + c.Text + "' w" + std::to_string(c.Width) + " fg " + colour(c.Fg) + " bg " + colour(c.Bg);
  if (c.Underline != 0) d += " u" + std::to_string(c.Underline);
  const std::pair<bool, const char*> flags[] = {{c.Bold, "bold"},       {c.Faint, "faint"},     {c.Italic, "italic"},
                                                {c.Blink, "blink"},     {c.Reverse, "reverse"}, {c.Conceal, "conceal"},
                                                {c.Strike, "strike"}};
  for (const auto& f : flags) {
    if (f.first) d += std::string(" ") + f.second;
  }
  return d;
}

std::vector<PtyCell> RowCells(const PtySession& s, int row) {
  std::vector<PtyCell> cells;
  for (int c = 0; c < s.Cols(); ++c) cells.push_back(s.SeenAt(row, c));
  return cells;
}

// The first cell from which a row reads `word`, one character a cell; -1.
int ColumnOf(const std::vector<PtyCell>& row, const std::string& word) {
  for (size_t c = 0; c + word.size() <= row.size(); ++c) {
    size_t i = 0;
    while (i < word.size() && row[c + i].Text == word.substr(i, 1)) ++i;
    if (i == word.size()) return static_cast<int>(c);
  }
  return -1;
}

// The row of colour_lines.sh shows every rendition the script prints, so
// that comparing cells compares them all.
void ExpectEveryRendition(const std::vector<PtyCell>& row) {
  struct Word {
    const char* Text;
    std::function<bool(const PtyCell&)> Shows;
  } words[] = {
      {"faint", [](const PtyCell& c) { return c.Faint && !c.Conceal && !c.Bold; }},
      {"hid", [](const PtyCell& c) { return c.Conceal && !c.Faint; }},
      {"blk", [](const PtyCell& c) { return c.Blink; }},
      {"stk", [](const PtyCell& c) { return c.Strike; }},
      {"it", [](const PtyCell& c) { return c.Italic; }},
      {"rev", [](const PtyCell& c) { return c.Reverse; }},
      {"u1", [](const PtyCell& c) { return c.Underline == 1; }},
      {"u2", [](const PtyCell& c) { return c.Underline == 2; }},
      {"u3", [](const PtyCell& c) { return c.Underline == 3; }},
      {"256", [](const PtyCell& c) { return c.Fg.Kind == 1 && c.Fg.Index == 208 && c.Bg.Kind == 1 && c.Bg.Index == 27; }},
      {"rgb", [](const PtyCell& c) { return c.Fg.Kind == 2 && c.Fg.B == 3 && c.Bg.Kind == 2 && c.Bg.R == 200; }},
  };
  for (const Word& w : words) {
    int col = ColumnOf(row, w.Text);
    ASSERT_GE(col, 0) << w.Text;
    EXPECT_TRUE(w.Shows(row[static_cast<size_t>(col)])) << w.Text;
    EXPECT_FALSE(w.Shows(row[static_cast<size_t>(col) - 1])) << "before " << w.Text;
  }
  bool marks = false, faintWide = false;
  for (const PtyCell& c : row) {
    marks = marks || c.Text == "e\u0301\u0302\u0303\u0304\u0305";
    faintWide = faintWide || (c.Text == "\u5B57" && c.Width == 2 && c.Faint);
  }
  EXPECT_TRUE(marks) << "five combining marks";
  EXPECT_TRUE(faintWide) << "a faint wide glyph";
}

// How many times text occurs in everything the program wrote.
size_t Count(const std::string& all, const std::string& text) {
  size_t n = 0;
  for (size_t p = all.find(text); p != std::string::npos; p = all.find(text, p + 1)) ++n;
  return n;
}

class WendixScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/wendix-screen-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    Dir = pattern;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + Dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  void Start(int rows = 25, int cols = 80, const std::string& menu = "screen_items.cfg") {
    ASSERT_TRUE(S.Start({kBin + "/wendix", "&" + kFixtures + "/controller/" + menu}, rows, cols, Env()));
    ASSERT_TRUE(S.WaitForText("Quit", 5000)) << S.ScreenText();
    S.WaitForQuiet(50, 1000);
    Menus = Count(S.Output(), "Quit");
  }
  std::vector<std::string> Env() const {
    return MenuTestEnv(
        {"MENU_FIXTURES=" + kFixtures, "WENDIX_TEST_DIR=" + Dir, "XDG_CONFIG_HOME=" + Dir + "/config"});
  }
  // Runs the Item with this hot key and waits for the menu to come back.
  void RunItem(char key, int timeoutMs = 5000) {
    Menus = Count(S.Output(), "Quit");  // a redraw after a resize drew it too
    S.SendKeys(std::string("\x1b") + key);
    WaitForMenu(timeoutMs);
  }
  // Waits for a window drawn since the last menu waited for (or since
  // RunItem's keys), and for its drawing to end.
  void WaitForMenu(int timeoutMs = 5000) {
    ASSERT_TRUE(S.WaitFor([&] { return Count(S.Output(), "Quit") > Menus; }, timeoutMs))
        << S.ScreenText();
    S.WaitForQuiet(50, 1000);
    Menus = Count(S.Output(), "Quit");
  }
  void Quit() {
    S.SendKeys("\x1bq");
    ExpectCleanExit(S);
  }
  std::string Dir;
  PtySession S;
  size_t Menus = 0;
};

TEST_F(WendixScreenTest, TheMenuPopsUpOverTheOutputAndGivesEveryCellBack) {
  // The same output on a plain terminal of the same size.
  PtySession plain;
  ASSERT_TRUE(plain.Start({"/bin/sh", "-c", "sh " + kFixtures + "/controller/colour_lines.sh; sleep 10"},
                          25, 80));
  ASSERT_TRUE(plain.WaitForText("line 29", 3000));
  plain.WaitForQuiet(50, 1000);
  std::map<std::string, std::vector<PtyCell>> expected;
  for (int r = 0; r < 25; ++r) {
    std::string text = plain.RowText(r);
    if (text.rfind("line ", 0) == 0) expected[text.substr(0, 7)] = RowCells(plain, r);
  }
  ASSERT_GE(expected.size(), 20u);
  ExpectEveryRendition(expected.begin()->second);

  Start();
  RunItem('a');
  // Rows of the output: compared cell by cell, glyphs and colours; `left`
  // columns only while the window covers the rest.
  auto compare = [&](int cols, const char* when) {
    int seen = 0;
    for (int r = 0; r < 25; ++r) {
      std::string text = S.RowText(r);
      if (text.rfind("line ", 0) != 0 || !expected.count(text.substr(0, 7))) continue;
      ++seen;
      const std::vector<PtyCell>& want = expected[text.substr(0, 7)];
      for (int c = 0; c < cols; ++c) {
        EXPECT_TRUE(S.SeenAt(r, c) == want[c])
            << when << ": row " << r << " col " << c << " is '" << S.CellAt(r, c).Text
            << "', expected '" << want[c].Text << "'\n"
            << S.ScreenText();
      }
    }
    return seen;
  };
  EXPECT_GE(compare(20, "menu shown"), 15) << S.ScreenText();
  EXPECT_TRUE(S.WaitForText("Quit", 100));

  // Esc: the whole screen behind the window, every cell as printed.
  S.SendKeys(kKeyEsc);
  ASSERT_TRUE(WaitForWindowGone(S, 3000)) << S.ScreenText();
  EXPECT_GE(compare(80, "look-behind"), 20);
  S.SendKeys(" ");
  ASSERT_TRUE(S.WaitForText("Quit", 3000)) << S.ScreenText();

  // Quit hides the window for good: the screen is the output again.
  Quit();
  EXPECT_GE(compare(80, "after quit"), 20);
  EXPECT_TRUE(S.CursorVisible());
}

TEST_F(WendixScreenTest, AFullScreenProgramWorksAndTheScreenComesBack) {
  Start();
  S.SendKeys("\x1b" "b");
  ASSERT_TRUE(S.WaitForText("text line 1", 5000)) << S.ScreenText();
  EXPECT_TRUE(S.AltScreen());
  S.SendKeys("G");  // less: to the end
  ASSERT_TRUE(S.WaitForText("text line 200", 5000)) << S.ScreenText();
  S.SendKeys("q");
  WaitForMenu();
  EXPECT_FALSE(S.AltScreen());
  EXPECT_EQ(S.ScreenText().find("text line 200"), std::string::npos) << S.ScreenText();
  Quit();
}

TEST_F(WendixScreenTest, StrangeModesCrashesAndCtrlCDoNotBreakTheMenu) {
  Start();
  // Alternate screen, hidden cursor, red pen and raw mode left behind.
  RunItem('c');
  EXPECT_FALSE(S.AltScreen());
  RunItem('d');  // the next command finds cooked line settings again
  EXPECT_NE(S.Output().find(" icanon"), std::string::npos);
  EXPECT_NE(S.Output().find(" echo "), std::string::npos);
  RunItem('f');  // the command's shell killed by SIGSEGV
  // Ctrl-C ends the command, not wendix.
  S.SendKeys("\x1b" "e");
  S.WaitForQuiet(300, 2000);
  S.SendKeys(kKeyCtrlC);
  WaitForMenu(3000);
  Quit();
  EXPECT_TRUE(S.CursorVisible());
  EXPECT_FALSE(S.AltScreen());
}

TEST_F(WendixScreenTest, ResizesAreFollowedWhileTheMenuShowsAndWhileACommandRuns) {
  Start();
  S.Resize(30, 100);
  S.WaitForQuiet(100, 1000);
  RunItem('d');
  EXPECT_NE(S.Output().find("30 100"), std::string::npos) << S.ScreenText();
  // The menu comes back inside the new size.
  ASSERT_TRUE(S.WaitForText("Quit", 2000));
  // During a command: the command sees the new size, and the menu after it.
  S.SendKeys("\x1b" "e");
  S.WaitForQuiet(200, 2000);
  S.Resize(20, 70);
  S.WaitForQuiet(100, 1000);
  S.SendKeys(kKeyCtrlC);
  WaitForMenu(3000);
  RunItem('d');
  EXPECT_NE(S.Output().find("20 70"), std::string::npos) << S.ScreenText();
  bool inside = false;
  for (int r = 0; r < 20; ++r) inside = inside || S.RowText(r).find("Quit") != std::string::npos;
  EXPECT_TRUE(inside) << S.ScreenText();
  Quit();
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The child of pid whose name is `name`, or 0.
pid_t ChildNamed(pid_t pid, const std::string& name) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  pid_t child = 0;
  while (children >> child) {
    std::string comm;
    std::ifstream("/proc/" + std::to_string(child) + "/comm") >> comm;
    if (comm == name) return child;
  }
  return 0;
}

// The relay's poll() failing (here: wendix may no longer have the
// descriptors it watches) ends the menu, and wendix says so, rather than
// that the menu could not start while it still runs.
TEST_F(WendixScreenTest, AFailedRelayEndsTheMenuAndSaysWhy) {
  if (kSanitized) {
    // The sanitizers check memory through a pipe of their own, which that
    // descriptor limit does not allow.
    GTEST_SKIP() << "not with the sanitizers";
  }
  Start();
  pid_t grallo = ChildNamed(S.Pid(), "grallo");
  ASSERT_GT(grallo, 0);
  rlimit two{2, 2};
  ASSERT_EQ(::prlimit(S.Pid(), RLIMIT_NOFILE, &two, nullptr), 0) << std::strerror(errno);
  S.Signal(SIGWINCH);  // wakes the relay
  int status = -1;
  ASSERT_TRUE(S.WaitForExit(3000, status)) << S.ScreenText();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(S.Output().find("wendix: grallo was ended: cannot wait for the terminal"), std::string::npos)
      << S.ScreenText();
  EXPECT_EQ(S.Output().find("cannot start"), std::string::npos) << S.ScreenText();
  EXPECT_NE(::kill(grallo, 0), 0) << "grallo still runs";
}

class WendixSignalTest : public WendixScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(WendixSignalTest, EndsTheCommandAndPutsTheTerminalBack) {
  int sig = GetParam();
  std::string pidFile = Dir + "/pid";
  Start();
  S.SendKeys("\x1b" "g");
  ASSERT_TRUE(S.WaitFor([&] { return std::ifstream(pidFile).peek() != EOF; }, 3000));
  pid_t command = 0;
  std::ifstream(pidFile) >> command;
  ASSERT_GT(command, 0);
  S.Signal(sig);
  int status = -1;
  ASSERT_TRUE(S.WaitForExit(3000, status));
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), sig);
  EXPECT_TRUE(S.CursorVisible());
  EXPECT_FALSE(S.AltScreen());
  // The command is gone (ended by the hang-up wendix gave it).
  for (int i = 0; i < 100 && ::kill(command, 0) == 0; ++i) ::usleep(10000);
  EXPECT_NE(::kill(command, 0), 0) << "signal " << sig;
}

INSTANTIATE_TEST_SUITE_P(TermAndHup, WendixSignalTest, ::testing::Values(SIGTERM, SIGHUP));

// The rows of colour_lines.sh's output on the screen, by their start.
std::map<std::string, std::vector<PtyCell>> OutputRows(const PtySession& s) {
  std::map<std::string, std::vector<PtyCell>> rows;
  for (int r = 0; r < s.Rows(); ++r) {
    std::string text = s.RowText(r);
    if (text.rfind("line ", 0) == 0) rows[text.substr(0, 7)] = RowCells(s, r);
  }
  return rows;
}

// With the menu shown over colour_lines.sh's output: the output rows as
// the screen behind the window (Esc) shows them.
std::map<std::string, std::vector<PtyCell>> ShowMenuOverOutput(PtySession& s) {
  s.SendKeys(kKeyEsc);
  EXPECT_TRUE(WaitForWindowGone(s, 3000)) << s.ScreenText();
  std::map<std::string, std::vector<PtyCell>> before = OutputRows(s);
  EXPECT_GE(before.size(), 20u) << s.ScreenText();
  s.SendKeys(" ");
  EXPECT_TRUE(s.WaitForText("Quit", 3000)) << s.ScreenText();
  return before;
}

// After an end with the window shown: no window left, every output row
// as it was, the cursor shown.
void ExpectScreenBack(const PtySession& s, const std::map<std::string, std::vector<PtyCell>>& before) {
  int seen = 0;
  for (int r = 0; r < s.Rows(); ++r) {
    std::string text = s.RowText(r);
    EXPECT_EQ(text.find("Quit"), std::string::npos) << s.ScreenText();
    EXPECT_EQ(text.find("\u2502"), std::string::npos) << "window frame left\n" << s.ScreenText();
    auto row = before.find(text.substr(0, 7));
    if (text.rfind("line ", 0) != 0 || row == before.end()) continue;
    ++seen;
    const std::vector<PtyCell> now = RowCells(s, r);
    size_t c = 0;
    while (c < now.size() && c < row->second.size() && now[c] == row->second[c]) ++c;
    EXPECT_TRUE(now == row->second) << "row " << r << " from col " << c << ": "
                                    << (c < now.size() ? Describe(now[c]) : "-") << " was "
                                    << (c < row->second.size() ? Describe(row->second[c]) : "-") << "\n"
                                    << s.ScreenText();
  }
  EXPECT_GE(seen, 20) << s.ScreenText();
  EXPECT_TRUE(s.CursorVisible());
}

class GralloKilledTest : public WendixScreenTest, public ::testing::WithParamInterface<int> {};

// grallo killed with its window shown: wendix puts the screen back as it
// was before that menu start, and its message starts a line of its own.
TEST_P(GralloKilledTest, EndsWendixWithAMessageOnTheScreenAsItWas) {
  const int sig = GetParam();
  Start();
  RunItem('a');
  const auto before = ShowMenuOverOutput(S);
  pid_t grallo = ChildNamed(S.Pid(), "grallo");
  ASSERT_GT(grallo, 0);
  ::kill(grallo, sig);
  int status = -1;
  ASSERT_TRUE(S.WaitForExit(3000, status));
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
  const std::string message = "wendix: grallo ended with signal " + std::to_string(sig);
  int rowOfMessage = -1;
  for (int r = 0; r < 25; ++r) {
    if (S.RowText(r).rfind(message, 0) == 0) rowOfMessage = r;
  }
  EXPECT_GE(rowOfMessage, 0) << S.ScreenText();
  ExpectScreenBack(S, before);
}

INSTANTIATE_TEST_SUITE_P(KillAndTerm, GralloKilledTest, ::testing::Values(SIGKILL, SIGTERM));

class WendixEndedOverMenuTest : public WendixScreenTest, public ::testing::WithParamInterface<int> {};

// wendix asked to end while a menu shows: the screen under the window is
// drawn back, the terminal put back, and wendix ends by that signal.
TEST_P(WendixEndedOverMenuTest, DrawsTheScreenBackAndEndsByTheSignal) {
  const int sig = GetParam();
  Start();
  RunItem('a');
  const auto before = ShowMenuOverOutput(S);
  S.Signal(sig);
  int status = -1;
  ASSERT_TRUE(S.WaitForExit(3000, status));
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), sig);
  ExpectScreenBack(S, before);
}

INSTANTIATE_TEST_SUITE_P(TermHupIntQuit, WendixEndedOverMenuTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT));

// ---- Output that broke the Controller once ----

// Ctrl-C pressed again and again as a command ends: it ends the command,
// and the keys that come after reach the menu as keys, never its end.
TEST_F(WendixScreenTest, CtrlCAsACommandEndsEndsOnlyTheCommand) {
  Start();
  for (int trial = 0; trial < 3; ++trial) {
    const size_t started = Count(S.Output(), "sleep 30");
    S.SendKeys("\x1b" "e");  // sleep 30
    ASSERT_TRUE(S.WaitFor([&] { return Count(S.Output(), "sleep 30") > started; }, 3000));
    S.WaitForQuiet(100, 1000);
    // Every 2 ms for 400 ms: the first ends the command, the others fall
    // on its end and on the menu's start.
    for (int i = 0; i < 200; ++i) {
      S.SendKeys(kKeyCtrlC);
      S.Pump(2);
    }
    WaitForMenu(5000);
    ASSERT_TRUE(S.Running()) << "trial " << trial << "\n" << S.ScreenText();
    ASSERT_GT(ChildNamed(S.Pid(), "grallo"), 0) << "trial " << trial;
    S.SendKeys(kKeyEsc);  // the Ctrl-Cs typed into an Item: Esc undoes the edit
    S.WaitForQuiet(100, 1000);
    Menus = Count(S.Output(), "Quit");  // that redraw is no new menu
  }
  Quit();
}

// A command that asks the terminal and ends before the answers come: they
// are not echoed beside the menu, nor taken for keys by it.
TEST_F(WendixScreenTest, LateAnswersToACommandAreNeitherEchoedNorKeys) {
  Start(25, 80, "hostile_items.cfg");
  for (int i = 0; i < 3; ++i) RunItem('h');
  S.WaitForQuiet(200, 2000);
  EXPECT_EQ(S.Output().find("^["), std::string::npos) << S.ScreenText();
  EXPECT_EQ(S.ScreenText().find("[?"), std::string::npos) << S.ScreenText();
  S.SendKeys(kKeyDown);  // the menu takes keys as ever: Down, then Alt+H again
  RunItem('h');
  Quit();
}

// The modes a command leaves set that the terminal keeps (bracketed paste,
// focus events, kitty flags, modifyOtherKeys, LNM, a palette colour, left
// and right margins, synchronized output, key repeat off) are put back
// after it.
TEST_F(WendixScreenTest, ModesACommandLeftSetArePutBack) {
  Start(25, 80, "hostile_items.cfg");
  RunItem('i');
  const std::string& out = S.Output();
  const size_t set = out.rfind("modes set");
  ASSERT_NE(set, std::string::npos);
  for (const char* reset : {"\x1b[?2004l", "\x1b[?1004l", "\x1b[<99u", "\x1b[>4m", "\x1b[20l", "\x1b]104\x1b\\",
                            "\x1b[?69l", "\x1b[?2026l", "\x1b[?8h"}) {
    EXPECT_NE(out.find(reset, set), std::string::npos) << testing::PrintToString(reset);
  }
  Quit();
}

// The copy's helper killed, or stopped, while a command runs: the menu
// comes back all the same, drawn whole, with a new helper.
TEST_F(WendixScreenTest, AFaultOfTheCopyCostsTheCopyOnly) {
  Start(25, 80, "hostile_items.cfg");
  RunItem('j');  // 28 long lines
  for (int sig : {SIGSEGV, SIGSTOP}) {
    const pid_t helper = ChildNamed(S.Pid(), "wendix-copy");
    ASSERT_GT(helper, 0);
    const size_t started = Count(S.Output(), "sleep 1");
    S.SendKeys("\x1b" "k");  // sleep 1
    ASSERT_TRUE(S.WaitFor([&] { return Count(S.Output(), "sleep 1") > started; }, 3000));
    ASSERT_EQ(::kill(helper, sig), 0);
    WaitForMenu(5000);
    ASSERT_TRUE(S.Running()) << S.ScreenText();
    const pid_t next = ChildNamed(S.Pid(), "wendix-copy");
    EXPECT_GT(next, 0);
    EXPECT_NE(next, helper) << "signal " << sig;
    // Behind the window, what the screen showed.
    S.SendKeys(kKeyEsc);
    ASSERT_TRUE(WaitForWindowGone(S, 3000)) << S.ScreenText();
    EXPECT_NE(S.ScreenText().find("28:BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"), std::string::npos) << S.ScreenText();
    S.SendKeys(" ");
    ASSERT_TRUE(S.WaitForText("Quit", 3000)) << S.ScreenText();
    S.WaitForQuiet(50, 1000);
    Menus = Count(S.Output(), "Quit");  // the window shown again
  }
  Quit();
}

// ---- In tmux: a terminal that reflows its lines on a resize and stays in
// a string control until ST ----

class WendixInTmuxTest : public WendixScreenTest {
 protected:
  void StartInTmux(int rows, int cols, const std::vector<std::string>& more = {}) {
    if (::access("/usr/bin/tmux", X_OK) != 0) GTEST_SKIP() << "no tmux";
    Socket = "wendix-test-" + std::to_string(::getpid());
    std::ofstream(Dir + "/tmux.conf") << "set -g status off\nset -g escape-time 10\n";
    std::vector<std::string> env = Env();
    env.insert(env.end(), more.begin(), more.end());
    const std::string command =
        "'" + kBin + "/wendix' '&" + kFixtures + "/controller/hostile_items.cfg'";
    ASSERT_TRUE(S.Start({"/usr/bin/tmux", "-L", Socket, "-f", Dir + "/tmux.conf", "new-session", command}, rows,
                        cols, env));
    ASSERT_TRUE(S.WaitForText("Quit", 10000)) << S.ScreenText();
  }
  void TearDown() override {
    if (!Socket.empty()) {
      std::string kill = "/usr/bin/tmux -L " + Socket + " kill-server 2>/dev/null";
      (void)std::system(kill.c_str());
      const char* dir = std::getenv("TMUX_TMPDIR");
      ::unlink(((dir != nullptr ? dir : "/tmp") + std::string("/tmux-") + std::to_string(::getuid()) + "/" + Socket).c_str());
    }
    WendixScreenTest::TearDown();
  }
  pid_t WendixPid() const {
    std::string ask = "/usr/bin/tmux -L " + Socket + " display -p '#{pane_pid}'";
    FILE* f = ::popen(ask.c_str(), "r");
    if (f == nullptr) return 0;
    int pid = 0;
    if (std::fscanf(f, "%d", &pid) != 1) pid = 0;
    ::pclose(f);
    return pid;
  }
  // Runs the Item with this hot key: its mark comes on the screen (or,
  // without one, the window goes), then the menu.
  void RunItemUntil(char key, const char* mark, int timeoutMs) {
    S.SendKeys(std::string("\x1b") + key);
    if (mark != nullptr) {
      ASSERT_TRUE(S.WaitForText(mark, timeoutMs)) << S.ScreenText();
    } else {
      ASSERT_TRUE(S.WaitFor([&] { return S.ScreenText().find("Quit") == std::string::npos; }, timeoutMs));
    }
    ASSERT_TRUE(S.WaitForText("Quit", timeoutMs)) << S.ScreenText();
    S.WaitForQuiet(50, 1000);
  }
  std::string Socket;
};

TEST_F(WendixInTmuxTest, OutputThatBrokeTheCopyCostsNothing) {
  StartInTmux(25, 80, {std::string("LINE_BYTES=") + (kSanitized ? "1000000" : "10000000")});
  const pid_t wendix = WendixPid();
  const pid_t helper = ChildNamed(wendix, "wendix-copy");
  // Each back in time: the combining mark and REP once hung it for good.
  const struct {
    char Key;
    const char* Mark;
    int Ms;
  } items[] = {{'a', "params done", 3000},  {'b', "colons done", 3000},  {'c', "line done", 30000},
               {'d', "widerep done", 3000}, {'e', "combrep done", 3000}, {'g', nullptr, 10000}};
  for (const auto& item : items) {
    SCOPED_TRACE(item.Key);
    RunItemUntil(item.Key, item.Mark, item.Ms);
  }
  ASSERT_GT(helper, 0);
  EXPECT_EQ(ChildNamed(wendix, "wendix-copy"), helper) << "the guard let a fault through";
}

TEST_F(WendixInTmuxTest, AStringLeftOpenDoesNotHideTheNextMenu) {
  StartInTmux(25, 80);
  RunItemUntil('f', "before", 5000);
  RunItemUntil('d', "widerep done", 5000);
}

// The lines printed by "hostile.sh lines" (NN: and the NN-th letter), as
// rows of the screen: a row of two lines' letters, or of another line's
// letter behind "NN:", is a mixed one.
std::string MixedRow(const PtySession& s) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyzAB";
  for (int r = 0; r < s.Rows(); ++r) {
    const std::string text = s.RowText(r);
    std::set<char> runs;
    for (size_t i = 0; i + 2 < text.size(); ++i) {
      if (letters.find(text[i]) != std::string::npos && text[i + 1] == text[i] && text[i + 2] == text[i]) {
        runs.insert(text[i]);
      }
    }
    bool numbered = text.size() > 3 && std::isdigit(static_cast<unsigned char>(text[0])) &&
                    std::isdigit(static_cast<unsigned char>(text[1])) && text[2] == ':';
    char own = numbered ? letters[static_cast<size_t>(std::stoi(text.substr(0, 2)) - 1) % letters.size()] : 0;
    if (runs.size() > 1 || (numbered && !runs.empty() && *runs.begin() != own)) {
      return "row " + std::to_string(r) + ": " + text;
    }
  }
  return std::string();
}

// A resize while a command runs: the terminal reflows its lines, the copy
// cannot; the next menu draws the whole screen from the copy, so what is
// seen and what the window puts back agree.
TEST_F(WendixInTmuxTest, AResizeDuringACommandLeavesNoMixedLine) {
  StartInTmux(30, 100);
  RunItemUntil('j', "28:BBB", 5000);
  for (int size : {0, 1}) {
    const size_t started = Count(S.Output(), "sleep 1");
    S.SendKeys("\x1b" "k");  // sleep 1
    ASSERT_TRUE(S.WaitFor([&] { return S.ScreenText().find("Quit") == std::string::npos; }, 3000));
    if (size == 0) {
      S.Resize(25, 80);
    } else {
      S.Resize(30, 100);  // and back
    }
    (void)started;
    ASSERT_TRUE(S.WaitForText("Quit", 5000)) << S.ScreenText();
    S.WaitForQuiet(100, 2000);
    S.SendKeys(kKeyEsc);  // the screen behind the window
    ASSERT_TRUE(WaitForWindowGone(S, 3000)) << S.ScreenText();
    EXPECT_EQ(MixedRow(S), "") << S.ScreenText();
    S.SendKeys(" ");
    ASSERT_TRUE(S.WaitForText("Quit", 3000)) << S.ScreenText();
  }
}

}  // namespace
