// wendix in a tmux pane: what was printed before it started is there around
// the first window and comes back after Quit, cell by cell, with every
// rendition; with WENDIX_TMUX_SEED=0 the screen is pushed into the
// scrollback as elsewhere. The outer terminal is a libvterm screen showing
// a tmux client (PtySession), the tmux server a private one of the test's.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/pty_session.h"
#include "tests/support/test_files.h"

namespace {

const std::string kFixtures = std::string(MENU_SOURCE_DIR) + "/tests/fixtures";

class WendixTmuxTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
    Socket = Dir.Path + "/tmux.sock";
    std::ofstream(Dir.Path + "/tmux.conf") << "set -g status off\n";
    // The output, then a pause without echo (so nothing moves), then wendix
    // and another pause, so that the pane stays after it.
    std::ofstream(Dir.Path + "/run.sh")
        << "sh \"$MENU_FIXTURES/controller/colour_lines.sh\" | tail -n 12\n"
        << "printf '\\033[1;33mready>\\033[0m '\n"
        << "stty -echo; read go\n"
        << "'" << MENU_BIN_DIR << "/wendix' '&" << kFixtures << "/controller/screen_items.cfg'\n"
        << "read done\n";
    std::vector<std::string> env = MenuTestEnv(
        {"MENU_FIXTURES=" + kFixtures, "WENDIX_TEST_DIR=" + Dir.Path, "XDG_CONFIG_HOME=" + Dir.Path + "/config"});
    env.push_back(GetParam() ? "WENDIX_TMUX_SEED" : "WENDIX_TMUX_SEED=0");
    ASSERT_TRUE(S.Start({"/bin/sh", "-c",
                         "exec tmux -S '" + Socket + "' -f '" + Dir.Path + "/tmux.conf' new-session sh '" +
                             Dir.Path + "/run.sh'"},
                        25, 80, env));
    ASSERT_TRUE(S.WaitForText("ready>", 5000)) << S.ScreenText();
    S.WaitForQuiet(100, 2000);
  }
  void TearDown() override {
    if (!Socket.empty()) {
      std::string kill = "tmux -S '" + Socket + "' kill-server 2>/dev/null";
      (void)std::system(kill.c_str());
    }
  }

  TempDir Dir{"wendix-tmux"};
  std::string Socket;
  PtySession S;
};

TEST_P(WendixTmuxTest, TheFirstMenuPopsUpOverThePaneAndQuitGivesItBack) {
  const bool seeded = GetParam();
  const std::vector<PtyCell> before = S.SeenScreen();
  int cursorRow = S.CursorRow(), cursorCol = S.CursorCol();
  ASSERT_NE(S.ScreenText().find("line 29"), std::string::npos) << S.ScreenText();
  S.SendKeys(kKeyEnter);
  ASSERT_TRUE(S.WaitForText("Quit", 5000)) << S.ScreenText();
  S.WaitForQuiet(100, 2000);

  // The window's rectangle: from its top-left corner to its bottom-right one.
  int top = -1, left = -1, bottom = -1, right = -1;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      std::string t = S.CellAt(r, c).Text;
      if (t == "┌" && top < 0) {
        top = r;
        left = c;
      }
      if (t == "┘") {
        bottom = r;
        right = c;
      }
    }
  }
  ASSERT_TRUE(top >= 0 && bottom > top && right > left) << S.ScreenText();
  int kept = 0;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      if (r >= top && r <= bottom && c >= left && c <= right) continue;
      const PtyCell& was = before[static_cast<size_t>(r) * 80 + c];
      PtyCell now = S.SeenAt(r, c);
      if (seeded) {
        ASSERT_TRUE(now == was) << "around the window, cell " << r << "," << c << " is '" << now.Text
                                << "', was '" << was.Text << "'\n" << S.ScreenText();
      }
      kept += now.Text != " " ? 1 : 0;
    }
  }
  if (!seeded) {
    EXPECT_EQ(kept, 0) << "the screen was pushed into the scrollback\n" << S.ScreenText();
  }

  S.SendKeys("\x1bq");
  ASSERT_TRUE(S.WaitFor([&] { return S.ScreenText().find("Quit") == std::string::npos; }, 5000)) << S.ScreenText();
  S.WaitForQuiet(100, 2000);
  if (!seeded) return;
  const std::vector<PtyCell> after = S.SeenScreen();
  for (size_t i = 0; i < after.size(); ++i) {
    ASSERT_TRUE(after[i] == before[i]) << "after Quit, cell " << i / 80 << "," << i % 80 << " is '" << after[i].Text
                                       << "', was '" << before[i].Text << "'\n" << S.ScreenText();
  }
  EXPECT_EQ(S.CursorRow(), cursorRow);
  EXPECT_EQ(S.CursorCol(), cursorCol);
}

INSTANTIATE_TEST_SUITE_P(Seeding, WendixTmuxTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "On" : "Off"; });

}  // namespace
