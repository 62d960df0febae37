// wendix --print and the shells: one menu drawn on the terminal while
// standard output is a pipe, the command chosen printed there (exit code
// 0) or nothing after Quit (1), the screen given back cell by cell, on
// a plain terminal and in a tmux pane; the key bindings of bash, zsh and
// fish put the command on the prompt's line at the cursor without running
// it, and the shell functions follow the last directory on the way out.
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "tests/support/pty_session.h"
#include "tests/support/test_files.h"

namespace {

const std::string kBin = MENU_BIN_DIR;
const std::string kSource = MENU_SOURCE_DIR;

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

size_t CountOf(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// The Items of these tests, in CP895: A's command holds č and é.
void WriteMenu(const std::string& path) {
  std::ofstream(path, std::ios::binary)
      << "  2  HMargin\r\n 50  HSize\r\n  1  VMargin\r\n  0  VSize\r\n  1  YCur\r\n"
         "$08  Flag (0,Talk,Help,End,JustExec,Insert,LastLeft,LastUp)\r\n"
         "01=A   \xDB" "echo item-\"ran\" \x87\x82\r\n"
         "02=C   \xDB" "cd \"$T/there\"\r\n";
}

const char kCommandA[] = "echo item-\"ran\" \xC4\x8D\xC3\xA9";  // as the shell gets it, in UTF-8

// ---- --print ----

struct PrintCase {
  const char* Name;
  bool InTmux;
};

class PrintTest : public ::testing::TestWithParam<PrintCase> {
 protected:
  void SetUp() override {
    if (GetParam().InTmux && std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
    ASSERT_FALSE(T.Path.empty());
    WriteMenu(T.Path + "/menu.cfg");
  }
  void TearDown() override {
    if (!Socket.empty()) {
      const std::string kill = "tmux -S '" + Socket + "' kill-server 2>/dev/null";
      (void)std::system(kill.c_str());
    }
  }
  // Coloured lines and a prompt, a pause without echo, then wendix --print
  // with its standard output into a pipe, and a pause after it.
  void Start(PtySession& s) {
    std::ofstream(T.Path + "/run.sh")
        << "sh '" << kSource << "/tests/fixtures/controller/colour_lines.sh' | tail -n 12\n"
        << "printf '\\033[1;33mready>\\033[0m '\n"
        << "stty -echo; read go\n"
        << "{ '" << kBin << "/wendix' --print; echo $? >\"$T/code\"; } | cat >\"$T/out\"\n"
        << "read done\n";
    std::vector<std::string> env = MenuTestEnv({"T=" + T.Path, "MENUCFG=" + T.Path + "/menu.cfg",
                                                "XDG_CONFIG_HOME=" + T.Path + "/config", "HOME=" + T.Path});
    std::vector<std::string> argv = {"/bin/sh", T.Path + "/run.sh"};
    if (GetParam().InTmux) {
      Socket = T.Path + "/tmux.sock";
      std::ofstream(T.Path + "/tmux.conf") << "set -g status off\n";
      argv = {"/bin/sh", "-c",
              "exec tmux -S '" + Socket + "' -f '" + T.Path + "/tmux.conf' new-session sh '" + T.Path + "/run.sh'"};
    }
    ASSERT_TRUE(s.Start(argv, 25, 80, env));
    ASSERT_TRUE(s.WaitForText("ready>", 5000)) << s.ScreenText();
    s.WaitForQuiet(100, 2000);
  }
  TempDir T{"wendix-print"};
  std::string Socket;
};

// Chosen, or Quit after F2: the exit code, what the pipe got, and the screen
// as it was before, every cell and the cursor.
TEST_P(PrintTest, TheCommandGoesToThePipeAndTheScreenComesBack) {
  struct Way {
    const char* Name;
    const char* Keys;
    int Code;
    std::string Out;
  } ways[] = {
      {"an Item chosen", "\x1b" "a", 0, std::string(kCommandA) + "\n"},
      {"F2, then Quit", "\x1bOQ\x1bq", 1, ""},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.Name);
    ::unlink((T.Path + "/code").c_str());
    PtySession s;
    Start(s);
    const std::vector<PtyCell> before = s.SeenScreen();
    const int row = s.CursorRow(), col = s.CursorCol();
    s.SendKeys(kKeyEnter);
    ASSERT_TRUE(s.WaitForText("Quit", 5000)) << s.ScreenText();
    s.WaitForQuiet(100, 2000);
    // Over the current screen in tmux; the alternate screen elsewhere.
    EXPECT_EQ(s.ScreenText().find("line 29") != std::string::npos, GetParam().InTmux) << s.ScreenText();
    const std::string menuFile = ReadAll(T.Path + "/menu.cfg");
    ::unlink((T.Path + "/menu.cfg").c_str());
    s.SendKeys(way.Keys);
    ASSERT_TRUE(s.WaitFor([&] { return Exists(T.Path + "/code"); }, 5000)) << s.ScreenText();
    s.WaitForQuiet(100, 2000);
    EXPECT_EQ(ReadAll(T.Path + "/code"), std::to_string(way.Code) + "\n");
    EXPECT_EQ(ReadAll(T.Path + "/out"), way.Out);
    // F2 saved where MenuCfg says, as in a normal run.
    EXPECT_EQ(Exists(T.Path + "/menu.cfg"), way.Code == 1);
    if (!Exists(T.Path + "/menu.cfg")) std::ofstream(T.Path + "/menu.cfg", std::ios::binary) << menuFile;
    const std::vector<PtyCell> after = s.SeenScreen();
    ASSERT_EQ(after.size(), before.size());
    int differ = 0;
    for (size_t i = 0; i < after.size(); ++i) {
      if (after[i] != before[i] && ++differ <= 5) {
        ADD_FAILURE() << "cell " << i / 80 << "," << i % 80 << ": '" << after[i].Text << "' for '" << before[i].Text
                      << "'";
      }
    }
    EXPECT_EQ(differ, 0) << s.ScreenText();
    EXPECT_EQ(s.CursorRow(), row);
    EXPECT_EQ(s.CursorCol(), col);
    EXPECT_TRUE(s.CursorVisible());
    if (!GetParam().InTmux) {
      EXPECT_FALSE(s.AltScreen());  // tmux keeps its own
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, PrintTest,
                         ::testing::Values(PrintCase{"Plain", false}, PrintCase{"Tmux", true}),
                         [](const ::testing::TestParamInfo<PrintCase>& i) { return std::string(i.param.Name); });

// ---- The shells ----

struct ShellCase {
  const char* Name;
  std::vector<std::string> Argv;  // an interactive shell that reads no rc file
  std::string Setup;              // its prompt "P> ", and the file sourced
};

class ShellTest : public ::testing::TestWithParam<ShellCase> {
 protected:
  void SetUp() override {
    const std::string probe = "command -v " + GetParam().Argv[0] + " >/dev/null 2>&1";
    if (std::system(probe.c_str()) != 0) GTEST_SKIP() << "no " << GetParam().Argv[0] << " (scripts/setup.sh installs it)";
    ASSERT_FALSE(T.Path.empty());
    ASSERT_EQ(::mkdir((T.Path + "/there").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((T.Path + "/start").c_str(), 0700), 0);
    WriteMenu(T.Path + "/menu.cfg");
    std::vector<std::string> env =
        MenuTestEnv({"T=" + T.Path, "MENUCFG=" + T.Path + "/menu.cfg", "XDG_CONFIG_HOME=" + T.Path + "/config",
                     "HOME=" + T.Path, "PATH=" + kBin + ":/usr/bin:/bin", "LANG=C.UTF-8", "INPUTRC=/dev/null",
                     "ZDOTDIR=" + T.Path, "TMPDIR=" + T.Path});
    ASSERT_TRUE(S.Start(GetParam().Argv, 25, 80, env));
    S.WaitForQuiet(300, 5000);
    std::string setup = GetParam().Setup;
    const std::string mark = "{SHELL}";
    setup.replace(setup.find(mark), mark.size(), kSource + "/shell");
    Type(setup + "\r");
    ASSERT_TRUE(S.WaitFor([&] { return Line() == "P>"; }, 5000))
        << S.CursorRow() << "," << S.CursorCol() << "\n" << S.ScreenText();
  }
  void Type(const std::string& keys) {
    S.SendKeys(keys);
    S.WaitForQuiet(100, 2000);
  }
  // The line the cursor is on, without the blanks at its end.
  std::string Line() {
    const std::string row = S.RowText(S.CursorRow());
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }
  TempDir T{"wendix-shell"};
  PtySession S;
};

// The key (Alt-M) shows the menu; the Item's command lands at the cursor,
// is not run, and runs with Enter as typed. Quit leaves the line alone.
TEST_P(ShellTest, TheKeyPutsTheCommandOnTheLineAtTheCursor) {
  Type("echo '[]'");
  Type(std::string(kKeyLeft) + kKeyLeft);
  const int col = S.CursorCol();
  S.SendKeys("\x1bm");
  ASSERT_TRUE(S.WaitForText("Quit", 5000)) << S.ScreenText();
  S.WaitForQuiet(100, 2000);
  S.SendKeys("\x1b" "a");
  const std::string typed = std::string("P> echo '[") + kCommandA + "]'";
  ASSERT_TRUE(S.WaitFor([&] { return Line() == typed; }, 5000)) << S.ScreenText();
  S.WaitForQuiet(200, 2000);
  EXPECT_EQ(Line(), typed) << S.ScreenText();
  EXPECT_EQ(S.CursorCol(), col + 18) << S.ScreenText();  // behind the command's 18 characters
  Type("\r");
  const std::string ran = std::string("[") + kCommandA + "]";
  EXPECT_TRUE(S.WaitFor(
      [&] {
        for (int r = 0; r < S.Rows(); ++r) {
          if (S.RowText(r) == ran) return true;
        }
        return false;
      },
      3000))
      << S.ScreenText();
  EXPECT_EQ(S.ScreenText().find("item-ran"), std::string::npos) << "run by the key\n" << S.ScreenText();

  ASSERT_TRUE(S.WaitFor([&] { return Line() == "P>"; }, 3000)) << S.ScreenText();
  Type("echo keep");
  S.SendKeys("\x1bm");
  ASSERT_TRUE(S.WaitForText("Quit", 5000)) << S.ScreenText();
  S.WaitForQuiet(100, 2000);
  S.SendKeys("\x1bq");
  S.WaitForQuiet(300, 3000);
  EXPECT_EQ(Line(), "P> echo keep") << S.ScreenText();
  EXPECT_EQ(S.ScreenText().find("Quit"), std::string::npos) << S.ScreenText();
}

// `wendix` through the function: the shell is where the last command left.
TEST_P(ShellTest, TheFunctionFollowsTheLastDirectory) {
  Type("cd \"$T/start\"\r");
  const size_t menus = CountOf(S.Output(), "Quit");
  S.SendKeys("wendix\r");
  ASSERT_TRUE(S.WaitFor([&] { return CountOf(S.Output(), "Quit") > menus; }, 5000)) << S.ScreenText();
  S.WaitForQuiet(100, 2000);
  S.SendKeys("\x1b" "c");  // cd "$T/there"
  ASSERT_TRUE(S.WaitFor([&] { return CountOf(S.Output(), "Quit") > menus + 1; }, 5000)) << S.ScreenText();
  S.WaitForQuiet(100, 2000);
  S.SendKeys("\x1bq");
  ASSERT_TRUE(S.WaitFor([&] { return Line() == "P>"; }, 5000)) << S.ScreenText();
  Type("pwd >\"$T/after\"\r");
  ASSERT_TRUE(S.WaitFor([&] { return Exists(T.Path + "/after"); }, 3000)) << S.ScreenText();
  S.WaitForQuiet(100, 1000);
  EXPECT_EQ(ReadAll(T.Path + "/after"), T.Path + "/there\n");
  // The file it used is gone.
  EXPECT_EQ(std::system(("ls \"" + T.Path + "\" | grep -q wendix-cwd").c_str()) == 0, false);
}

INSTANTIATE_TEST_SUITE_P(
    Shells, ShellTest,
    ::testing::Values(
        ShellCase{"Bash", {"/bin/bash", "--norc", "--noprofile", "-i"}, "PS1='P> '; . '{SHELL}/wendix.bash'"},
        ShellCase{"Zsh", {"/usr/bin/zsh", "-f", "-i"}, "PS1='P> '; . '{SHELL}/wendix.zsh'"},
        ShellCase{"Fish",
                  {"/usr/bin/fish", "--no-config", "-i"},
                  "function fish_prompt; echo -n 'P> '; end; function fish_greeting; end; source '{SHELL}/wendix.fish'"}),
    [](const ::testing::TestParamInfo<ShellCase>& i) { return std::string(i.param.Name); });

}  // namespace
