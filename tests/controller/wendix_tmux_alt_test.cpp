// Alt keys in tmux on an xterm whose Alt sets the eighth bit (xterm's own
// default): Alt+A reaches tmux as "á", which tmux passes on as the letter
// it is, so the menu must have the terminal outside send ESC before the key
// (DECSET 1036) through tmux's passthrough. The outer terminal here is such
// an xterm: a libvterm screen whose keys the test sends as that xterm would,
// by the mode the bytes tmux has written to it have set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "common/cp895.h"
#include "tests/support/pty_session.h"
#include "tests/support/test_files.h"

namespace {

const std::string kFixtures = std::string(MENU_SOURCE_DIR) + "/tests/fixtures";

size_t Count(const std::string& all, const std::string& text) {
  size_t n = 0;
  for (size_t p = all.find(text); p != std::string::npos; p = all.find(text, p + 1)) ++n;
  return n;
}

// Whether the xterm sends ESC before an Alt key (metaSendsEscape) after
// `output`: DECSET and DECRST 1036, with XTSAVE and XTRESTORE of it; off at
// first, as xterm starts.
bool MetaSendsEscape(const std::string& output) {
  bool on = false, saved = false;
  const std::string mode = "\x1b[?1036";
  for (size_t p = output.find(mode); p != std::string::npos; p = output.find(mode, p + 1)) {
    const size_t at = p + mode.size();
    if (at >= output.size()) break;
    switch (output[at]) {
      case 'h': on = true; break;
      case 'l': on = false; break;
      case 's': saved = on; break;
      case 'r': on = saved; break;
      default: break;
    }
  }
  return on;
}

// What that xterm sends for Alt+key: ESC and the key, or the key with its
// eighth bit set, as UTF-8.
std::string AltKey(const std::string& output, char key) {
  if (MetaSendsEscape(output)) return std::string("\x1b") + key;
  std::string eighth;
  AppendUtf8(eighth, static_cast<char32_t>(static_cast<unsigned char>(key) | 0x80));
  return eighth;
}

class WendixTmuxAltTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux (scripts/setup.sh installs it)";
    Socket = Dir.Path + "/tmux.sock";
    std::ofstream(Dir.Path + "/tmux.conf") << "set -g status off\nset -g escape-time 10\n"
                                           << (GetParam() ? "set -g allow-passthrough on\n" : "");
    const std::vector<std::string> env =
        MenuTestEnv({"MENU_FIXTURES=" + kFixtures, "XDG_CONFIG_HOME=" + Dir.Path + "/config"});
    ASSERT_TRUE(S.Start({"/bin/sh", "-c",
                         "exec tmux -S '" + Socket + "' -f '" + Dir.Path + "/tmux.conf' new-session '" +
                             MENU_BIN_DIR + "/wendix' '&" + kFixtures + "/controller/two_items.cfg'"},
                        25, 80, env));
    ASSERT_TRUE(S.WaitForText("Quit", 10000)) << S.ScreenText();
    S.WaitForQuiet(100, 2000);
  }
  void TearDown() override {
    if (!Socket.empty()) {
      std::string kill = "tmux -S '" + Socket + "' kill-server 2>/dev/null";
      (void)std::system(kill.c_str());
    }
  }

  TempDir Dir{"wendix-tmux-alt"};
  std::string Socket;
  PtySession S;
};

TEST_P(WendixTmuxAltTest, AltKeysWhereTmuxPassesTheModeOnAndTypedLettersStayLetters) {
  const bool passthrough = GetParam();
  EXPECT_EQ(MetaSendsEscape(S.Output()), passthrough) << "the mode asked of the xterm outside";
  // "á" typed is a letter (the editor's), never Alt+A, which would run Item A.
  S.SendKeys("\xc3\xa1");
  S.WaitForQuiet(200, 2000);
  EXPECT_EQ(Count(S.ScreenText(), "item-ran"), 0u) << S.ScreenText();
  S.SendKeys(kKeyEsc);  // the edit undone
  S.WaitForQuiet(100, 2000);

  S.SendKeys(AltKey(S.Output(), 'a'));
  if (passthrough) {
    ASSERT_TRUE(S.WaitForText("item-ran", 5000)) << "Alt+A ran Item A\n" << S.ScreenText();
    ASSERT_TRUE(S.WaitForText("Quit", 5000)) << S.ScreenText();
    S.WaitForQuiet(200, 2000);
    S.SendKeys(AltKey(S.Output(), 'q'));
  } else {
    // Without the passthrough nothing can tell Alt+A from "á": the README
    // and the help screen name xterm's metaSendsEscape. Quit by the QuitRow.
    S.WaitForQuiet(200, 2000);
    EXPECT_EQ(Count(S.ScreenText(), "item-ran"), 0u) << S.ScreenText();
    S.SendKeys(kKeyEsc);
    S.WaitForQuiet(100, 2000);
    S.SendKeys(std::string(kKeyUp) + kKeyEnter);
  }
  ASSERT_TRUE(S.WaitFor([&] { return S.ScreenText().find("Quit") == std::string::npos; }, 5000))
      << S.ScreenText();
  S.WaitForQuiet(200, 2000);
  EXPECT_FALSE(MetaSendsEscape(S.Output())) << "the xterm's own Alt mode back after the menu";
}

INSTANTIATE_TEST_SUITE_P(Passthrough, WendixTmuxAltTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "Allowed" : "NotAllowed");
                         });

}  // namespace
