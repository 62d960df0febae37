// wendix --shell end to end, with bash, zsh and dash (each skipped when it
// is not installed): the menu over what the shell and its programs show,
// commands typed into the shell (its directory, history and aliases), the
// refusal while a program runs, the hot key pressed twice, held output,
// resizes, Ctrl-C, the shell's exit code and an rc file that starts wendix
// again.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/pty_session.h"
#include "tests/support/test_files.h"

namespace {

const std::string kBin = MENU_BIN_DIR;

size_t CountOf(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// The shell's program by its name, from the usual places; "" when missing.
std::string FindShell(const std::string& name) {
  for (const char* dir : {"/usr/bin/", "/bin/"}) {
    const std::string path = dir + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return std::string();
}

constexpr char kPrompt[] = "PROMPT> ";

class WendixShellTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(T.Path.empty());
    Name = GetParam();
    Shell = FindShell(Name);
    if (Shell.empty()) GTEST_SKIP() << Name << " is not installed (scripts/setup.sh installs it)";
    ASSERT_EQ(::mkdir((T.Path + "/there").c_str(), 0700), 0);
    WriteRunMenu(T.Path + "/menu.cfg", {{'A', "cd \"$T/there\""},
                                     {'B', "hi"},
                                     {'C', "echo item-\"ran\""},
                                     {'X', "echo x-\"done\" >\"$T/x\""}});
    WriteRc("");
  }

  // The shell's rc file: the prompt, an alias, then `more`.
  void WriteRc(const std::string& more) {
    std::string rc = "PS1='PROMPT> '\nalias hi='echo alias-\"works\"'\n";
    if (Name == "zsh") rc += "unsetopt PROMPT_SP\nHISTSIZE=100\n";
    if (Name == "bash") rc += "HISTFILE=\n";
    rc += more;
    const char* file = Name == "bash" ? "/.bashrc" : Name == "zsh" ? "/.zshrc" : "/.dashrc";
    std::ofstream(T.Path + file) << rc;
  }

  // wendix --shell started in T with the menu above; the shell's first
  // prompt shown.
  void Start(PtySession& s, std::vector<std::string> args = {}, std::vector<std::string> env = {},
             int rows = 25, int cols = 80) {
    std::vector<std::string> argv = {"/bin/sh", "-c", "cd \"$T\" && exec \"$0\" \"$@\"", kBin + "/wendix",
                                     "--shell"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("&" + T.Path + "/menu.cfg");
    env.push_back("T=" + T.Path);
    env.push_back("HOME=" + T.Path);
    env.push_back("XDG_CONFIG_HOME=" + T.Path + "/config");
    env.push_back("SHELL=" + Shell);
    env.push_back("ENV=" + T.Path + "/.dashrc");
    env.push_back("ZDOTDIR=" + T.Path);
    ASSERT_TRUE(s.Start(argv, rows, cols, MenuTestEnv(env)));
    ASSERT_TRUE(s.WaitFor([&] { return CountOf(s.Output(), kPrompt) > 0; }, 5000)) << s.ScreenText();
    s.WaitForQuiet(100, 2000);
  }

  // Types a line into the shell and waits for its prompt after it.
  bool Line(PtySession& s, const std::string& text) {
    const size_t prompts = CountOf(s.Output(), kPrompt);
    s.SendKeys(text + "\r");
    const bool back = s.WaitFor([&] { return CountOf(s.Output(), kPrompt) > prompts; }, 5000);
    s.WaitForQuiet(100, 2000);
    return back;
  }

  // The hot key; true once the menu's window shows.
  bool ShowMenu(PtySession& s, const char* key = kKeyF12) {
    const size_t menus = CountOf(s.Output(), "Quit");
    s.SendKeys(key);
    const bool shown = s.WaitFor([&] { return CountOf(s.Output(), "Quit") > menus; }, 5000);
    s.WaitForQuiet(80, 2000);
    return shown && s.ScreenText().find("Quit") != std::string::npos;
  }

  // Alt+key: runs the Item under JustExec (or leaves with Q).
  void Choose(PtySession& s, char key) { s.SendKeys(std::string("\x1b") + key); }

  bool MenuGone(PtySession& s) {
    return s.WaitFor([&] { return s.ScreenText().find("Quit") == std::string::npos; }, 5000);
  }

  // Quit: true once the window has gone.
  bool HideMenu(PtySession& s) {
    Choose(s, 'q');
    return MenuGone(s);
  }

  // Alt+key runs an Item; true once the menu shows again after it.
  bool RunItem(PtySession& s, char key) {
    const size_t menus = CountOf(s.Output(), "Quit");
    Choose(s, key);
    const bool back = s.WaitFor([&] { return CountOf(s.Output(), "Quit") > menus; }, 5000);
    s.WaitForQuiet(80, 2000);
    return back;
  }

  // `exit code` typed into the shell; wendix ends with that code.
  void ExitShell(PtySession& s, int code) {
    s.SendKeys("exit " + std::to_string(code) + "\r");
    ExpectExitCode(s, code);
  }

  void ExpectExitCode(PtySession& s, int code) {
    int status = -1;
    ASSERT_TRUE(s.WaitForExit(5000, status)) << s.ScreenText();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), code);
  }

  TempDir T{"wendix-shell"};
  std::string Name, Shell;
};

INSTANTIATE_TEST_SUITE_P(Shells, WendixShellTest, ::testing::Values("bash", "zsh", "dash"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The first menu pops up over what the shell printed before the hot key,
// and Quit gives every cell back; the key pressed again shows it again.
TEST_P(WendixShellTest, TheFirstMenuShowsOverTheShellsScreenAndQuitGivesItBack) {
  PtySession s;
  Start(s);
  ASSERT_TRUE(Line(s, "echo before-\"menu\"; echo second-\"line\""));
  ASSERT_NE(s.ScreenText().find("before-menu"), std::string::npos) << s.ScreenText();
  const std::vector<PtyCell> before = s.SeenScreen();
  const int row = s.CursorRow(), col = s.CursorCol();
  ASSERT_TRUE(ShowMenu(s)) << s.ScreenText();
  // The window stands from row 1 on: the row above it is as the shell left it.
  EXPECT_EQ(s.RowText(0).find("PROMPT> echo before-"), 0u) << s.ScreenText();
  ASSERT_TRUE(HideMenu(s)) << s.ScreenText();
  s.WaitForQuiet(100, 2000);
  EXPECT_TRUE(s.SeenScreen() == before) << s.ScreenText();
  EXPECT_EQ(s.CursorRow(), row);
  EXPECT_EQ(s.CursorCol(), col);
  ASSERT_TRUE(ShowMenu(s)) << s.ScreenText();
  ASSERT_TRUE(HideMenu(s)) << s.ScreenText();
  ExitShell(s, 0);
}

// An Item's command is typed into the shell: `cd` stays for the shell, the
// command is in its history, and the menu shows again after it.
TEST_P(WendixShellTest, ACdItemMovesTheShellAndEntersItsHistory) {
  PtySession s;
  Start(s);
  s.SendKeys("echo half-typed");  // a line begun: cleared before the command
  s.WaitForQuiet(100, 2000);
  ASSERT_TRUE(ShowMenu(s)) << s.ScreenText();
  ASSERT_TRUE(RunItem(s, 'a')) << s.ScreenText();
  ASSERT_TRUE(HideMenu(s)) << s.ScreenText();
  ASSERT_TRUE(Line(s, "pwd"));
  EXPECT_NE(s.ScreenText().find(T.Path + "/there"), std::string::npos) << s.ScreenText();
  EXPECT_EQ(s.ScreenText().find("half-typed"), std::string::npos) << s.ScreenText();
  if (Name != "dash") {
    ASSERT_TRUE(Line(s, "fc -ln -3 | sed 's/^[[:space:]]*/HIST:/'"));
    EXPECT_NE(s.Output().find("HIST:cd \"$T/there\""), std::string::npos) << s.ScreenText();
  }
  ExitShell(s, 0);
}

// An alias of the shell's own runs from an Item.
TEST_P(WendixShellTest, AnAliasRunsFromAnItem) {
  PtySession s;
  Start(s);
  ASSERT_TRUE(ShowMenu(s)) << s.ScreenText();
  ASSERT_TRUE(RunItem(s, 'b')) << s.ScreenText();
  EXPECT_NE(s.Output().find("alias-works"), std::string::npos) << s.ScreenText();
  ASSERT_TRUE(HideMenu(s)) << s.ScreenText();
  ExitShell(s, 0);
}

// While a program other than the shell has the terminal, an Item is refused
// with a bell and a line, and the menu stays; once it has ended, it runs.
TEST_P(WendixShellTest, AnItemIsRefusedWhileAProgramRuns) {
  PtySession s;
  Start(s);
  s.SendKeys("sleep 30\r");
  s.WaitForQuiet(200, 2000);
  ASSERT_TRUE(ShowMenu(s)) << s.ScreenText();
  const size_t from = s.Output().size();
  Choose(s, 'x');
  ASSERT_TRUE(s.WaitForText("sleep runs in the foreground", 5000)) << s.ScreenText();
  EXPECT_GT(s.BellsSince(from), 0);
  EXPECT_NE(s.ScreenText().find("Quit"), std::string::npos);
  s.WaitForQuiet(200, 2000);
  EXPECT_FALSE(std::ifstream(T.Path + "/x").good());
  ASSERT_TRUE(HideMenu(s)) << s.ScreenText();
  s.SendKeys(kKeyCtrlC);
  ASSERT_TRUE(s.WaitFor([&] { return CountOf(s.Output(), kPrompt) > 1; }, 5000)) << s.ScreenText();
  s.WaitForQuiet(200, 2000);
  ASSERT_TRUE(ShowMenu(s)) << s.ScreenText();
  ASSERT_TRUE(RunItem(s, 'x')) << s.ScreenText();
  EXPECT_EQ(ReadAll(T.Path + "/x"), "x-done\n");
  ASSERT_TRUE(HideMenu(s)) << s.ScreenText();
  ExitShell(s, 0);
}

// The hot key pressed twice reaches the program, once; pressed after
// another key it hides the menu only.
TEST_P(WendixShellTest, TheHotKeyPressedTwiceReachesTheProgram) {
  PtySession s;
  Start(s);
  s.SendKeys("od -c\r");
  s.WaitForQuiet(200, 2000);
  ASSERT_TRUE(ShowMenu(s)) << s.ScreenText();
  s.SendKeys(kKeyF12);
  ASSERT_TRUE(MenuGone(s)) << s.ScreenText();
  ASSERT_TRUE(ShowMenu(s)) << s.ScreenText();
  s.SendKeys(kKeyDown);
  s.WaitForQuiet(80, 1000);
  s.SendKeys(kKeyF12);
  ASSERT_TRUE(MenuGone(s)) << s.ScreenText();
  s.SendKeys("\r\x04");  // the line, then end of file for od
  ASSERT_TRUE(s.WaitFor([&] { return CountOf(s.Output(), kPrompt) > 1; }, 5000)) << s.ScreenText();
  // od -c shows ESC as 033: the key's bytes once, then the line end.
  EXPECT_NE(s.Output().find("033   [   2   4   ~  \\n"), std::string::npos) << s.ScreenText();
  EXPECT_EQ(CountOf(s.Output(), "033   ["), 1u) << s.ScreenText();
  ExitShell(s, 0);
}

// The shell's exit ends wendix with the shell's exit code and the terminal
// as it was.
TEST_P(WendixShellTest, TheShellsExitCodeIsWendixs) {
  PtySession s;
  Start(s);
  ExitShell(s, 7);
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_FALSE(s.AltScreen());
}

// Ctrl-C at the prompt ends the line begun, in a command the command; the
// session goes on either way.
TEST_P(WendixShellTest, CtrlCReachesTheShellAndTheCommand) {
  PtySession s;
  Start(s);
  s.SendKeys("echo never-run");
  s.WaitForQuiet(100, 1000);
  s.SendKeys(kKeyCtrlC);
  ASSERT_TRUE(s.WaitFor([&] { return CountOf(s.Output(), kPrompt) > 1; }, 5000)) << s.ScreenText();
  s.WaitForQuiet(100, 1000);
  s.SendKeys("sleep 30\r");
  s.WaitForQuiet(300, 2000);
  s.SendKeys(kKeyCtrlC);
  ASSERT_TRUE(s.WaitFor([&] { return CountOf(s.Output(), kPrompt) > 2; }, 5000)) << s.ScreenText();
  s.WaitForQuiet(100, 1000);
  ASSERT_TRUE(Line(s, "echo status-$?"));
  EXPECT_NE(s.Output().find("status-130"), std::string::npos) << s.ScreenText();
  EXPECT_EQ(s.Output().find("never-run\r\n"), std::string::npos);
  ExitShell(s, 0);
}

// Where the session cannot be had (a terminal the menu cannot be drawn
// on), one line says why and the shell starts without it, marked so that
// an rc file's lines do not start wendix again.
TEST_P(WendixShellTest, WithoutASessionTheShellStartsAlone) {
  PtySession s;
  Start(s, {}, {"TERM=dumb"});
  EXPECT_EQ(CountOf(s.Output(), "wendix: TERM=dumb"), 1u) << s.ScreenText();
  ASSERT_TRUE(Line(s, "echo session-$WENDIX_SESSION."));
  EXPECT_NE(s.Output().find("session-none."), std::string::npos) << s.ScreenText();
  ExitShell(s, 4);
}

// ---- bash alone ----

class WendixBashShellTest : public WendixShellTest {};
INSTANTIATE_TEST_SUITE_P(Bash, WendixBashShellTest, ::testing::Values("bash"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Over a full-screen program (less) the menu pops up and Quit gives every
// cell back.
TEST_P(WendixBashShellTest, OverLessTheScreenComesBackCellByCell) {
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "\x1b[1mline\x1b[m " + std::to_string(i) + " of the file\n";
  std::ofstream(T.Path + "/file.txt") << text;
  PtySession s;
  Start(s, {}, {"LESS=-R"});
  s.SendKeys("less file.txt\r");
  ASSERT_TRUE(s.WaitForText("line 24 of the file", 5000)) << s.ScreenText();
  s.WaitForQuiet(200, 2000);
  const std::vector<PtyCell> before = s.SeenScreen();
  ASSERT_TRUE(ShowMenu(s)) << s.ScreenText();
  ASSERT_TRUE(HideMenu(s)) << s.ScreenText();
  s.WaitForQuiet(100, 2000);
  const std::vector<PtyCell> after = s.SeenScreen();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    ASSERT_TRUE(after[i] == before[i]) << "cell " << i / 80 << "," << i % 80 << "\n" << s.ScreenText();
  }
  // less still has the keys.
  s.SendKeys(" ");
  ASSERT_TRUE(s.WaitForText("line 48 of the file", 5000)) << s.ScreenText();
  s.SendKeys("q");
  ASSERT_TRUE(s.WaitFor([&] { return CountOf(s.Output(), kPrompt) > 1; }, 5000));
  ExitShell(s, 0);
}

// While the menu shows, the program's output waits, none of it lost, and
// goes on once the menu is gone.
TEST_P(WendixBashShellTest, OutputWaitsWhileTheMenuShows) {
  PtySession s;
  Start(s);
  s.SendKeys("for i in $(seq 1 30); do echo tick-$i.; sleep 0.05; done\r");
  ASSERT_TRUE(s.WaitFor([&] { return s.Output().find("tick-3.") != std::string::npos; }, 5000));
  ASSERT_TRUE(ShowMenu(s)) << s.ScreenText();
  const size_t ticks = CountOf(s.Output(), "tick-");
  s.Pump(800);  // the loop would have written a dozen lines meanwhile
  EXPECT_EQ(CountOf(s.Output(), "tick-"), ticks);
  Choose(s, 'q');
  ASSERT_TRUE(s.WaitFor([&] { return s.Output().find("tick-30.") != std::string::npos; }, 5000)) << s.ScreenText();
  for (int i = 1; i <= 30; ++i) {
    EXPECT_EQ(CountOf(s.Output(), "tick-" + std::to_string(i) + "."), 1u) << i;
  }
  ASSERT_TRUE(s.WaitFor([&] { return CountOf(s.Output(), kPrompt) > 1; }, 5000));
  ExitShell(s, 0);
}

// A resize with the menu up reaches the program at once (its answer waits
// with its other output) and the menu takes the new size.
TEST_P(WendixBashShellTest, AResizeWithTheMenuUpReachesTheProgram) {
  PtySession s;
  Start(s);
  s.SendKeys("sh -c 'trap \"stty size\" WINCH; while :; do sleep 0.05; done'\r");
  s.WaitForQuiet(300, 2000);
  ASSERT_TRUE(ShowMenu(s)) << s.ScreenText();
  s.Resize(30, 100);
  s.Pump(500);
  EXPECT_EQ(s.Output().find("30 100"), std::string::npos);  // held
  EXPECT_NE(s.ScreenText().find("Quit"), std::string::npos) << s.ScreenText();
  Choose(s, 'q');
  ASSERT_TRUE(s.WaitForText("30 100", 5000)) << s.ScreenText();
  s.SendKeys(kKeyCtrlC);
  ASSERT_TRUE(s.WaitFor([&] { return CountOf(s.Output(), kPrompt) > 1; }, 5000));
  ASSERT_TRUE(ShowMenu(s)) << s.ScreenText();
  ASSERT_TRUE(HideMenu(s)) << s.ScreenText();
  ExitShell(s, 0);
}

// SIGTERM with the menu up takes the window away (the screen under it drawn
// back), ends the shell and ends wendix by the same signal.
TEST_P(WendixBashShellTest, SigtermEndsTheShellAndWendixWithTheScreenBack) {
  PtySession s;
  Start(s);
  ASSERT_TRUE(Line(s, "echo under-the-menu; echo $$ >\"$T/shell.pid\""));
  const std::vector<PtyCell> before = s.SeenScreen();
  ASSERT_TRUE(ShowMenu(s)) << s.ScreenText();
  s.Signal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(s.WaitForExit(5000, status)) << s.ScreenText();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(s.SeenScreen() == before) << s.ScreenText();
  const pid_t shell = static_cast<pid_t>(std::atoi(ReadAll(T.Path + "/shell.pid").c_str()));
  ASSERT_GT(shell, 0);
  EXPECT_TRUE(::kill(shell, 0) != 0 && errno == ESRCH) << "the shell still runs";
}

// --cwd-file holds where the shell was last, after its exit.
TEST_P(WendixBashShellTest, TheCwdFileFollowsTheShell) {
  PtySession s;
  Start(s, {"--cwd-file", T.Path + "/cwd"});
  ASSERT_TRUE(Line(s, "cd there"));
  ExitShell(s, 0);
  EXPECT_EQ(ReadAll(T.Path + "/cwd"), T.Path + "/there");
}

// A menu file edited by an Item is loaded again before the menu shows
// again over the command's output.
TEST_P(WendixBashShellTest, AnEditFromTheMenuShowsAtOnce) {
  WriteRunMenu(T.Path + "/menu.cfg", {{'E', "sed -i 's/edit-me/was-edited/' \"$T/menu.cfg\""},
                                   {'Z', "echo edit-me"}});
  PtySession s;
  Start(s);
  ASSERT_TRUE(ShowMenu(s)) << s.ScreenText();
  ASSERT_NE(s.ScreenText().find("edit-me"), std::string::npos) << s.ScreenText();
  ASSERT_TRUE(RunItem(s, 'e')) << s.ScreenText();
  EXPECT_TRUE(s.WaitForText("was-edited", 3000)) << s.ScreenText();
  ASSERT_TRUE(HideMenu(s)) << s.ScreenText();
  ExitShell(s, 0);
}

// A program that leaves the alternate screen on has it put back once the
// shell has its terminal again, without prompt marks (with them: below).
TEST_P(WendixBashShellTest, TheModesAProgramLeftArePutBack) {
  PtySession s;
  Start(s);
  ASSERT_TRUE(Line(s, "sh -c 'printf \"\\033[?1049h\\033[?1000h\"; sleep 0.3'"));
  EXPECT_FALSE(s.AltScreen()) << s.ScreenText();
  ASSERT_TRUE(Line(s, "echo on-the-main-screen"));
  EXPECT_NE(s.ScreenText().find("on-the-main-screen"), std::string::npos);
  ExitShell(s, 0);
}

// ---- bash and zsh: the README's lines ----

class WendixRcShellTest : public WendixShellTest {
 protected:
  // The README's lines that start wendix --shell in every interactive shell.
  std::string StartLines() const {
    if (Name == "zsh") {
      return "if [[ -o interactive && -z $WENDIX_SESSION ]] && (( $+commands[wendix] )); then\n"
             "  exec wendix --shell\nfi\n";
    }
    return "if [[ $- == *i* && -z $WENDIX_SESSION ]] && command -v wendix >/dev/null; then\n"
           "  exec wendix --shell\nfi\n";
  }
  // The README's lines for the prompt marks.
  std::string MarkLines() const {
    if (Name == "zsh") {
      return "autoload -Uz add-zsh-hook\n"
             "_wendix_precmd() { print -n '\\e]133;D\\a\\e]133;A\\a' }\n"
             "_wendix_preexec() { print -n '\\e]133;C\\a' }\n"
             "add-zsh-hook precmd _wendix_precmd\n"
             "add-zsh-hook preexec _wendix_preexec\n"
             "PS1=$PS1$'%{\\e]133;B\\a%}'\n";
    }
    return "PS0=$'\\e]133;C\\a'\n"
           "PROMPT_COMMAND='printf \"\\e]133;D\\a\\e]133;A\\a\"'${PROMPT_COMMAND:+\";$PROMPT_COMMAND\"}\n"
           "PS1=$PS1'\\[\\e]133;B\\a\\]'\n";
  }
};
INSTANTIATE_TEST_SUITE_P(Rc, WendixRcShellTest, ::testing::Values("bash", "zsh"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// An rc file that starts wendix --shell, read again by the shell wendix
// starts, starts no second session: one line says so and the shell goes
// on. The README's lines (guarded, with exec) start one session too.
TEST_P(WendixRcShellTest, AnRcFileThatStartsWendixDoesNotNest) {
  for (const std::string& lines : {std::string("wendix --shell\n"), StartLines()}) {
    SCOPED_TRACE(lines);
    WriteRc("PATH=" + kBin + ":$PATH\n" + lines);
    PtySession s;
    Start(s);
    const size_t said = CountOf(s.Output(), "already runs inside wendix --shell");
    EXPECT_EQ(said, lines.find("exec") == std::string::npos ? 1u : 0u) << s.ScreenText();
    ASSERT_TRUE(Line(s, "echo depth-$SHLVL"));
    ASSERT_TRUE(ShowMenu(s)) << s.ScreenText();
    ASSERT_TRUE(HideMenu(s)) << s.ScreenText();
    ExitShell(s, 3);
  }
}

// With the prompt marks, a command of the shell's own that reads the
// terminal (read) refuses an Item as a program does; and the modes a
// command left are put back at its end mark, before the prompt's own.
TEST_P(WendixRcShellTest, WithPromptMarksTheShellsOwnCommandRefusesAnItem) {
  WriteRc(MarkLines());
  PtySession s;
  Start(s);
  s.SendKeys(Name == "zsh" ? "read -k1 x\r" : "read -n1 x\r");
  s.WaitForQuiet(200, 2000);
  ASSERT_TRUE(ShowMenu(s)) << s.ScreenText();
  Choose(s, 'x');
  ASSERT_TRUE(s.WaitForText("the shell is busy", 5000)) << s.ScreenText();
  ASSERT_TRUE(HideMenu(s)) << s.ScreenText();
  s.SendKeys("y");
  ASSERT_TRUE(s.WaitFor([&] { return CountOf(s.Output(), kPrompt) > 1; }, 5000)) << s.ScreenText();
  s.WaitForQuiet(100, 1000);
  EXPECT_FALSE(std::ifstream(T.Path + "/x").good());
  ASSERT_TRUE(Line(s, "sh -c 'printf \"\\033[?1049h\\033[?1000h\"; sleep 0.3'"));
  const std::string& out = s.Output();
  EXPECT_FALSE(s.AltScreen());
  EXPECT_GT(out.rfind("\x1b[?2004h"), out.rfind("\x1b[?2004l"));
  ASSERT_TRUE(ShowMenu(s)) << s.ScreenText();
  ASSERT_TRUE(RunItem(s, 'x')) << s.ScreenText();
  EXPECT_EQ(ReadAll(T.Path + "/x"), "x-done\n");
  ASSERT_TRUE(HideMenu(s)) << s.ScreenText();
  ExitShell(s, 0);
}

}  // namespace
