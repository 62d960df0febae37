// wendix and the working directory, end to end: a `cd` in one Item is where
// the next one runs (also after `exit N`, Ctrl-C, a removed directory and a
// name made to confuse), the menu's files stay where they were named
// relative to the start, and --cwd-file holds the last directory after
// every way out.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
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

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

size_t CountOf(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// A child of a process (from /proc) by its command name; -1 when none.
pid_t ChildNamed(pid_t parent, const std::string& name) {
  std::string children = ReadAll("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
  for (size_t at = 0; at < children.size();) {
    const size_t end = children.find(' ', at);
    const pid_t pid = static_cast<pid_t>(std::atoi(children.substr(at, end - at).c_str()));
    std::string comm = ReadAll("/proc/" + std::to_string(pid) + "/comm");
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    if (pid > 0 && comm == name) return pid;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return -1;
}

class DirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(T.Path.empty());
    ASSERT_EQ(::mkdir((T.Path + "/start").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((T.Path + "/there").c_str(), 0700), 0);
  }
  // wendix started in T/start with args; $T names T for the Items.
  void Start(PtySession& s, std::vector<std::string> args, std::vector<std::string> env = {}) {
    std::vector<std::string> argv = {"/bin/sh", "-c", "cd \"$T/start\" && exec \"$0\" \"$@\"", kBin + "/wendix"};
    argv.insert(argv.end(), args.begin(), args.end());
    env.push_back("T=" + T.Path);
    env.push_back("XDG_CONFIG_HOME=" + T.Path + "/config");
    env.push_back("HOME=" + T.Path);
    ASSERT_TRUE(s.Start(argv, 25, 80, MenuTestEnv(env)));
    ASSERT_TRUE(s.WaitForText("Quit", 5000)) << s.ScreenText();
  }
  // Alt+key runs an Item; true once the menu is back after it.
  bool Run(PtySession& s, char key, const char* interrupt = nullptr, const char* before = nullptr) {
    const size_t menus = CountOf(s.Output(), "Quit");
    s.SendKeys(std::string("\x1b") + key);
    if (before != nullptr) {
      const size_t seen = CountOf(s.Output(), before);
      if (!s.WaitFor([&] { return CountOf(s.Output(), before) > seen; }, 5000)) return false;
    }
    if (interrupt != nullptr) {
      // The keys meet the shell waiting for sleep, not starting it.
      if (!s.WaitFor([&] { return ChildNamed(ChildNamed(s.Pid(), "sh"), "sleep") > 0; }, 5000)) return false;
      s.SendKeys(interrupt);
    }
    const bool back = s.WaitFor([&] { return CountOf(s.Output(), "Quit") > menus; }, 5000);
    s.WaitForQuiet(50, 1000);
    return back;
  }
  TempDir T{"wendix-dir"};
};

// Each Item leaves the directory for the next: `pwd` (B) writes where it
// runs, and the commands' PWD, after each way a command ends.
TEST_F(DirectoryTest, ACdStaysForTheNextCommandHoweverTheCommandEnds) {
  const std::string hostile = T.Path + "/h\nq\x1b[7m\n";
  ASSERT_EQ(::mkdir(hostile.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((T.Path + "/three").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((T.Path + "/four").c_str(), 0700), 0);
  WriteRunMenu(T.Path + "/dirs.cfg",
            {{'A', "cd \"$T/there\" && echo cd-\"done\""},
             {'B', "pwd >\"$T/p\"; printf %s \"$PWD\" >\"$T/e\""},
             {'C', "cd \"$T/three\" && exit 3"},
             {'D', "cd \"$T/four\" && echo zz-\"go\" && sleep 30"},
             {'E', "mkdir -p g/x && cd g/x && rm -r ../../g"},
             {'F', "d=$(printf 'h\\nq\\33[7m\\n/');cd \"$T/$d\""}});
  PtySession s;
  Start(s, {"&" + T.Path + "/dirs.cfg"});
  struct Step {
    const char* What;
    char Key;
    const char* Interrupt;  // keys sent once `Before` shows
    const char* Before;
    std::string Dir;
    std::string Notice;
  } steps[] = {
      {"where wendix started", 0, nullptr, nullptr, T.Path + "/start", ""},
      {"a cd", 'A', nullptr, "cd-done", T.Path + "/there", ""},
      {"a cd, then exit 3", 'C', nullptr, nullptr, T.Path + "/three", ""},
      {"a cd, then Ctrl-C", 'D', kKeyCtrlC, "zz-go", T.Path + "/four", ""},
      {"a directory removed under the command", 'E', nullptr, nullptr, T.Path + "/four",
       "wendix: " + T.Path + "/four/g/x no longer exists; the commands go on in " + T.Path + "/four"},
      {"a name of line feeds and escapes", 'F', nullptr, nullptr, hostile, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.What);
    if (step.Key != 0) {
      ASSERT_TRUE(Run(s, step.Key, step.Interrupt, step.Before)) << s.ScreenText();
    }
    if (!step.Notice.empty()) {
      EXPECT_NE(s.Output().find(step.Notice + "\r\n"), std::string::npos) << s.ScreenText();
    }
    ::unlink((T.Path + "/p").c_str());
    ASSERT_TRUE(Run(s, 'B')) << s.ScreenText();
    EXPECT_EQ(ReadAll(T.Path + "/p"), step.Dir + "\n");
    EXPECT_EQ(ReadAll(T.Path + "/e"), step.Dir);
  }
  s.SendKeys("\x1bq");
  ExpectCleanExit(s);
}

// F2 writes where MenuCfg or "&FILE" named relative to the start
// directory, and a reload finds the "&FILE" named so, after a command went
// elsewhere.
TEST_F(DirectoryTest, RelativeMenuPathsStayWhereTheyWereNamed) {
  ASSERT_EQ(::mkdir((T.Path + "/other").c_str(), 0700), 0);
  const std::vector<std::pair<char, std::string>> items = {
      {'A', "cd ../other && echo cd-\"done\""}, {'B', "cp \"$T/items2.cfg\" ../start/items.cfg"}};
  WriteRunMenu(T.Path + "/items2.cfg", {{'A', "echo reloaded-item"}});
  {
    SCOPED_TRACE("MenuCfg");
    WriteRunMenu(T.Path + "/start/saved.cfg", items);
    PtySession s;
    Start(s, {}, {"MENUCFG=saved.cfg"});
    const std::string saved = T.Path + "/start/saved.cfg";
    ASSERT_TRUE(s.WaitForText("cd-", 3000)) << s.ScreenText();
    ASSERT_TRUE(Run(s, 'A', nullptr, "cd-done")) << s.ScreenText();
    ASSERT_EQ(::unlink(saved.c_str()), 0);
    s.SendKeys(kKeyF2);
    EXPECT_TRUE(s.WaitFor([&] { return Exists(saved); }, 3000)) << s.ScreenText();
    EXPECT_FALSE(Exists(T.Path + "/other/saved.cfg"));
    s.SendKeys("\x1bq");
    ExpectCleanExit(s);
  }
  {
    SCOPED_TRACE("&FILE");
    WriteRunMenu(T.Path + "/start/items.cfg", items);
    PtySession s;
    Start(s, {"&items.cfg"});
    ASSERT_TRUE(Run(s, 'A', nullptr, "cd-done")) << s.ScreenText();
    // The menu's own file, changed by a command that runs elsewhere, is
    // loaded again from where it was named, and F2 writes it there.
    ASSERT_TRUE(Run(s, 'B')) << s.ScreenText();
    EXPECT_TRUE(s.WaitForText("reloaded-item", 3000)) << s.ScreenText();
    const std::string named = T.Path + "/start/items.cfg";
    ASSERT_EQ(::unlink(named.c_str()), 0);
    s.SendKeys(kKeyF2);
    EXPECT_TRUE(s.WaitFor([&] { return Exists(named); }, 3000)) << s.ScreenText();
    EXPECT_NE(ReadAll(named).find("reloaded-item"), std::string::npos);
    EXPECT_FALSE(Exists(T.Path + "/other/items.cfg"));
    s.SendKeys("\x1bq");
    ExpectCleanExit(s);
  }
}

// --cwd-file FILE (named relative to the start) holds the last directory
// however wendix ends: Quit, grallo killed, a signal to wendix over the
// menu or while a command runs, and kesto failing at the start.
TEST_F(DirectoryTest, TheCwdFileHoldsTheLastDirectoryAfterEveryWayOut) {
  ASSERT_EQ(::mkdir((T.Path + "/four").c_str(), 0700), 0);
  WriteRunMenu(T.Path + "/dirs.cfg",
            {{'A', "cd \"$T/there\" && echo cd-\"done\""}, {'D', "cd \"$T/four\" && echo zz-\"go\" && sleep 30"}});
  const std::string file = T.Path + "/start/cwd";
  struct Case {
    const char* Way;
    char Key;
    const char* Before;
    std::function<void(PtySession&)> End;
    int Code;    // exit code, or
    int Signal;  // the signal wendix ended by
    std::string Dir;
  } cases[] = {
      {"Quit", 'A', "cd-done", [](PtySession& s) { s.SendKeys("\x1bq"); }, 0, 0, T.Path + "/there"},
      {"grallo killed", 'A', "cd-done",
       [](PtySession& s) {
         const pid_t grallo = ChildNamed(s.Pid(), "grallo");
         ASSERT_GT(grallo, 0);
         ::kill(grallo, SIGKILL);
       },
       128 + SIGKILL, 0, T.Path + "/there"},
      {"SIGTERM over the menu", 'A', "cd-done", [](PtySession& s) { s.Signal(SIGTERM); }, -1, SIGTERM,
       T.Path + "/there"},
      {"SIGHUP while a command runs", 'D', "zz-go", [](PtySession& s) { s.Signal(SIGHUP); }, -1, SIGHUP,
       T.Path + "/four"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Way);
    ::unlink(file.c_str());
    PtySession s;
    Start(s, {"--cwd-file", "cwd", "&" + T.Path + "/dirs.cfg"});
    EXPECT_EQ(ReadAll(file), T.Path + "/start");  // there from the start
    const size_t seen = CountOf(s.Output(), c.Before);
    s.SendKeys(std::string("\x1b") + c.Key);
    ASSERT_TRUE(s.WaitFor([&] { return CountOf(s.Output(), c.Before) > seen; }, 5000)) << s.ScreenText();
    if (c.Key == 'A') {
      ASSERT_TRUE(s.WaitFor([&] { return s.Output().rfind("Quit") > s.Output().rfind("cd-done"); }, 5000));
      s.WaitForQuiet(50, 1000);
    } else {
      // The signal meets the shell waiting for sleep, not starting it.
      ASSERT_TRUE(s.WaitFor([&] { return ChildNamed(ChildNamed(s.Pid(), "sh"), "sleep") > 0; }, 5000));
    }
    c.End(s);
    int status = -1;
    ASSERT_TRUE(s.WaitForExit(5000, status)) << s.ScreenText();
    if (c.Signal != 0) {
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), c.Signal);
    } else {
      EXPECT_EQ(ExitCode(status), c.Code);
    }
    EXPECT_EQ(ReadAll(file), c.Dir);
    EXPECT_FALSE(Exists(c.Dir + "/cwd"));
  }

  // kesto stops on the menu file and there is no example menu to go to:
  // wendix ends with kesto's code, and the file names the start.
  ASSERT_EQ(::mkdir((T.Path + "/bin").c_str(), 0700), 0);
  const std::string copy = "cp '" + kBin + "/wendix' '" + kBin + "/kesto' '" + kBin + "/grallo' '" + T.Path + "/bin/'";
  ASSERT_EQ(std::system(copy.c_str()), 0);
  std::ofstream(T.Path + "/bad.cfg", std::ios::binary) << "  2  HMargin\r\n 4x  HSize\r\n";
  ::unlink(file.c_str());
  PtySession s;
  ASSERT_TRUE(s.Start({"/bin/sh", "-c", "cd \"$T/start\" && exec \"$0\" \"$@\"", T.Path + "/bin/wendix",
                       "--cwd-file=cwd", "&" + T.Path + "/bad.cfg"},
                      25, 80, MenuTestEnv({"T=" + T.Path, "XDG_CONFIG_HOME=" + T.Path + "/config", "HOME=" + T.Path})));
  int status = -1;
  ASSERT_TRUE(s.WaitForExit(5000, status)) << s.ScreenText();
  EXPECT_EQ(ExitCode(status), 106);
  EXPECT_EQ(ReadAll(file), T.Path + "/start");
}

}  // namespace
