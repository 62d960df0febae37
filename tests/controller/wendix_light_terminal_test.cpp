// What wendix leaves on a terminal with a light default background (black
// on white, as xterm's own colours are): the command echo that scrolls the
// screen, Talk and error lines, and the cells a resize adds, with the menu
// up and while a command runs, stay in the terminal's own colours. No cell
// gets the black background of the PC's colour 0, and no blank any colour
// of the program's. The outer terminal is a libvterm screen with a white
// default (PtySession), which fills what a resize adds with its pen, as a
// harsher terminal than xterm would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tests/support/pty_session.h"
#include "tests/support/test_files.h"

namespace {

const std::string kBin = MENU_BIN_DIR;
const std::string kFixtures = std::string(MENU_SOURCE_DIR) + "/tests/fixtures";

size_t Count(const std::string& all, const std::string& text) {
  size_t n = 0;
  for (size_t p = all.find(text); p != std::string::npos; p = all.find(text, p + 1)) ++n;
  return n;
}

std::string Colour(const PtyColour& k) {
  return k.Kind == 0 ? "default" : k.Kind == 1 ? std::to_string(k.Index) : "rgb";
}

// The rows a command's echo begins: its hot key, a blank, the command.
bool EchoRow(const std::string& text) {
  for (const char* echo : {"A echo", "B echo", "C echo", "D echo"}) {
    if (text.compare(0, std::string(echo).size(), echo) == 0) return true;
  }
  return false;
}

// Every cell of the screen in the terminal's own colours: no background of
// the program's anywhere, and on every row but the echoes (whose hot key,
// command and move key are in colour) none of its foregrounds either; only
// the cells from row `fromRow` or column `fromCol` on, when they are given
// (what a resize added). Returns the first cell that is not, "" when none.
std::string CellNotOwn(const PtySession& s, int fromRow = 0, int fromCol = 0) {
  for (int r = 0; r < s.Rows(); ++r) {
    const bool echo = EchoRow(s.RowText(r));
    for (int c = 0; c < s.Cols(); ++c) {
      if (r < fromRow && c < fromCol) continue;
      const PtyCell cell = s.SeenAt(r, c);
      if (cell.Bg.Kind != 0 || (!echo && cell.Fg.Kind != 0) || cell.Reverse) {
        return "cell " + std::to_string(r) + "," + std::to_string(c) + " '" + cell.Text + "' fg " +
               Colour(cell.Fg) + " bg " + Colour(cell.Bg);
      }
    }
  }
  return "";
}

class WendixLightTerminalTest : public ::testing::Test {
 protected:
  // wendix --talk on the light items, on a terminal of rows x cols, in tmux
  // when `tmux` (tmux in the pseudo-terminal, wendix in its pane).
  void Start(int rows, int cols, bool tmux = false) {
    S.SetDefaultColours(0x000000, 0xFFFFFF);
    const std::vector<std::string> env =
        MenuTestEnv({"MENU_FIXTURES=" + kFixtures, "XDG_CONFIG_HOME=" + Dir.Path + "/config"});
    const std::string menu = "&" + kFixtures + "/controller/light_items.cfg";
    if (tmux) {
      Socket = "wendix-light-" + std::to_string(::getpid());
      const std::string conf = Dir.Path + "/tmux.conf";
      std::ofstream(conf) << "set -g status off\nset -g escape-time 10\n";
      ASSERT_TRUE(S.Start({"/usr/bin/tmux", "-L", Socket, "-f", conf, "new-session",
                           "'" + kBin + "/wendix' --talk '" + menu + "'"},
                          rows, cols, env));
    } else {
      ASSERT_TRUE(S.Start({kBin + "/wendix", "--talk", menu}, rows, cols, env));
    }
    ASSERT_TRUE(S.WaitForText("Quit", 10000)) << S.ScreenText();
    S.WaitForQuiet(50, 1000);
    Menus = Count(S.Output(), "Quit");
  }
  void TearDown() override {
    if (!Socket.empty()) {
      const std::string kill = "/usr/bin/tmux -L " + Socket + " kill-server 2>/dev/null";
      (void)std::system(kill.c_str());
      const char* dir = std::getenv("TMUX_TMPDIR");
      ::unlink(((dir != nullptr ? dir : "/tmp") + std::string("/tmux-") + std::to_string(::getuid()) + "/" + Socket).c_str());
    }
  }
  // The menu drawn again since the last one waited for, and quiet.
  void WaitForMenu(int timeoutMs = 5000) {
    ASSERT_TRUE(S.WaitFor([&] { return Count(S.Output(), "Quit") > Menus; }, timeoutMs)) << S.ScreenText();
    S.WaitForQuiet(80, 1000);
    Menus = Count(S.Output(), "Quit");
  }
  void RunItem(char key) {
    S.SendKeys(std::string("\x1b") + key);
    WaitForMenu();
  }
  // Esc: the screen behind the window, checked whole (first the cells from
  // row fromRow or column fromCol on, when given); then the window back.
  void ExpectOwnColoursBehindTheWindow(const char* when, int fromRow = 0, int fromCol = 0) {
    SCOPED_TRACE(when);
    S.SendKeys(kKeyEsc);
    ASSERT_TRUE(S.WaitFor([&] { return S.ScreenText().find("Quit") == std::string::npos; }, 3000))
        << S.ScreenText();
    S.WaitForQuiet(80, 1000);
    if (fromRow > 0 || fromCol > 0) {
      EXPECT_EQ(CellNotOwn(S, fromRow, fromCol), "") << "added cells\n" << S.ScreenText();
    }
    EXPECT_EQ(CellNotOwn(S), "") << S.ScreenText();
    S.SendKeys(" ");
    WaitForMenu();
  }

  TempDir Dir{"wendix-light"};
  PtySession S;
  std::string Socket;
  size_t Menus = 0;
};

TEST_F(WendixLightTerminalTest, EchoesTalkAndErrorLinesThatScrollLeaveTheTerminalsOwnColours) {
  Start(24, 80);
  ExpectOwnColoursBehindTheWindow("first menu");
  // Enough echoes to scroll the screen, then a Talk line and an error line.
  for (int run = 0; run < 12; ++run) RunItem('a');
  RunItem('b');
  RunItem('c');
  ASSERT_NE(S.ScrolledOff().size(), 0u) << "the echoes have scrolled the screen";
  ASSERT_NE(S.ScreenText().find("Z - Invalid reference"), std::string::npos) << S.ScreenText();
  ASSERT_NE(S.ScreenText().find("X - Invalid move"), std::string::npos) << S.ScreenText();
  ExpectOwnColoursBehindTheWindow("after the echoes");
  S.SendKeys("\x1bq");
  ExpectCleanExit(S);
  EXPECT_EQ(CellNotOwn(S), "") << S.ScreenText();
}

TEST_F(WendixLightTerminalTest, CellsAResizeAddsAreTheTerminalsOwnBlanks) {
  Start(24, 80);
  // With the menu up: grown; the cells added are the terminal's blanks in
  // the menu, and after the next command too (drawn again from the copy).
  S.Resize(30, 100);
  WaitForMenu();
  ExpectOwnColoursBehindTheWindow("grown with the menu up", 24, 80);
  RunItem('a');
  ExpectOwnColoursBehindTheWindow("the command after", 24, 80);
  // Shrunk with the menu up.
  S.Resize(20, 70);
  WaitForMenu();
  ExpectOwnColoursBehindTheWindow("shrunk with the menu up");
  // While a command runs that has left a blue pen: grown and shrunk again.
  const struct {
    int Rows, Cols;
    const char* When;
  } sizes[] = {{28, 90, "grown during a command"}, {22, 76, "shrunk during a command"}};
  for (const auto& size : sizes) {
    const int rows = S.Rows(), cols = S.Cols();
    const size_t marks = Count(S.Output(), "go\r\n");
    S.SendKeys("\x1b" "d");  // go, blue, sleep 1, plain
    ASSERT_TRUE(S.WaitFor([&] { return Count(S.Output(), "go\r\n") > marks; }, 3000));
    S.Resize(size.Rows, size.Cols);
    WaitForMenu();
    ExpectOwnColoursBehindTheWindow(size.When, rows, cols);
  }
  S.SendKeys("\x1bq");
  ExpectCleanExit(S);
  EXPECT_EQ(CellNotOwn(S), "") << S.ScreenText();
}

// In tmux the pane's lines that scroll are drawn by tmux in the pen they
// came with: an echo once left two black rows there.
TEST_F(WendixLightTerminalTest, InTmuxEchoesThatScrollLeaveTheTerminalsOwnColours) {
  if (::access("/usr/bin/tmux", X_OK) != 0) GTEST_SKIP() << "no tmux (scripts/setup.sh installs it)";
  Start(24, 80, /*tmux=*/true);
  for (int run = 0; run < 12; ++run) RunItem('a');
  RunItem('b');
  RunItem('c');
  ExpectOwnColoursBehindTheWindow("in tmux, after the echoes");
}

}  // namespace
