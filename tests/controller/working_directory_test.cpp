// The working directory the commands share: paths made absolute, the
// report a shell's exit trap leaves (run by the real shells, with the
// command's exit status and signal kept), following a directory to its
// nearest existing parent, and the cwd file.
#include "controller/working_directory.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "controller/environment_list.h"
#include "controller/run_controller.h"
#include "tests/support/test_files.h"

namespace {

TEST(AbsolutePath, RelativeNamesFollowTheStartDirectory) {
  struct Case {
    const char* Path;
    const char* Base;
    const char* Absolute;
  } cases[] = {
      {"menu.cfg", "/home/u", "/home/u/menu.cfg"},
      {"./menu.cfg", "/home/u", "/home/u/menu.cfg"},
      {".//./menu.cfg", "/home/u", "/home/u/menu.cfg"},
      {"../menu.cfg", "/home/u", "/home/u/../menu.cfg"},  // the kernel resolves "..", links and all
      {"sub/menu.cfg", "/", "/sub/menu.cfg"},
      {".", "/home/u", "/home/u"},
      {"./", "/", "/"},
      {"/etc/menu.cfg", "/home/u", "/etc/menu.cfg"},
      {"", "/home/u", ""},
      {"menu.cfg", "", "menu.cfg"},  // no start directory known
  };
  for (const Case& c : cases) EXPECT_EQ(AbsolutePath(c.Path, c.Base), c.Absolute) << c.Path;
}

TEST(AbsolutePath, DosFormsKeepTheirDriveAndBackslashes) {
  struct Case {
    const char* Path;
    const char* Absolute;
  } cases[] = {
      {"menu.cfg", "/w/menu.cfg"},
      {"sub\\menu.cfg", "/w/sub\\menu.cfg"},
      {".\\menu.cfg", "/w/menu.cfg"},
      {"C:menu.cfg", "C:/w/menu.cfg"},
      {"C:\\TEMP\\menu.cfg", "C:\\TEMP\\menu.cfg"},
      {"\\TEMP", "\\TEMP"},
      {"/tmp/menu.cfg", "/tmp/menu.cfg"},
      {"C:", "C:"},
  };
  for (const Case& c : cases) EXPECT_EQ(AbsoluteDosPath(c.Path, "/w"), c.Absolute) << c.Path;
}

TEST(AbsolutePath, TheMenuEnvironmentAndKestoArguments) {
  TempDir dir;
  ASSERT_FALSE(dir.Path.empty());
  std::vector<std::string> env = {"MenuCfg=my.cfg", "grallo=menus", "TMP=C:\\TEMP", "Wendixdir=/opt/w",
                                  "OTHER=rel"};
  MakeMenuPathsAbsolute(env, dir.Path);
  std::string v;
  ASSERT_TRUE(FindEnvEntry(env, "MENUCFG", v));
  EXPECT_EQ(v, dir.Path + "/my.cfg");
  ASSERT_TRUE(FindEnvEntry(env, "GRALLO", v));
  EXPECT_EQ(v, dir.Path + "/menus");
  ASSERT_TRUE(FindEnvEntry(env, "TMP", v));
  EXPECT_EQ(v, "C:\\TEMP");
  ASSERT_TRUE(FindEnvEntry(env, "WENDIXDIR", v));
  EXPECT_EQ(v, "/opt/w");
  ASSERT_TRUE(FindEnvEntry(env, "OTHER", v));
  EXPECT_EQ(v, "rel");  // not a path of the menu's

  // An "&FILE" found from the start directory is made absolute; one that
  // is not is left for kesto's search of the menu directory.
  ASSERT_EQ(::mkdir((dir.Path + "/sub").c_str(), 0700), 0);
  ASSERT_EQ(::close(::open((dir.Path + "/sub/here.cfg").c_str(), O_CREAT | O_WRONLY, 0600)), 0);
  const std::vector<std::string> args = {"&sub\\here.cfg", "&elsewhere.cfg", "p1", "&", "&/abs.cfg"};
  EXPECT_EQ(AbsoluteKestoArgs(args, dir.Path),
            (std::vector<std::string>{"&" + dir.Path + "/sub\\here.cfg", "&elsewhere.cfg", "p1", "&",
                                      "&/abs.cfg"}));
}

// ---- The report, by the shells themselves ----

struct ShellRun {
  int Status = -1;
  bool Reported = false;
  std::string Dir;
};

// Runs command as wendix runs it, with the report or without, in `start`,
// in a process group of its own, and sends `sig` to that group as a
// terminal that hangs up does, once `ready` exists (0: none).
ShellRun RunShell(const std::string& shell, const std::string& command, const std::string& start,
                  bool reporting, int sig, const std::string& ready) {
  ShellRun run;
  DirectoryReport report;
  if (!OpenDirectoryReport(report)) return run;
  const std::vector<std::string> words = InterpreterCommand(
      command, {"COMSPEC=" + shell, "PATH=/usr/bin:/bin"}, reporting ? report.Name : std::string());
  ::unlink(ready.c_str());
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    if (::chdir(start.c_str()) != 0) ::_exit(126);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 2);  // the shells' own words on syntax errors and signals
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  if (sig != 0) {
    struct stat st;
    for (int i = 0; i < 500 && ::stat(ready.c_str(), &st) != 0; ++i) ::usleep(10000);
    ::usleep(20000);  // the shell waits for its child now
    ::kill(-pid, sig);
  }
  ::waitpid(pid, &run.Status, 0);
  run.Reported = ReadDirectoryReport(report, run.Dir);
  CloseDirectoryReport(report);
  return run;
}

bool Installed(const std::string& shell) {
  const std::string probe = "command -v " + shell + " >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

// The directory a command ends in comes back whatever the way it ends, and
// the command ends as it does without the report, in each shell: its exit
// code or its signal, its positional parameters and $0.
TEST(DirectoryReport, EveryShellReportsEveryEnd) {
  TempDir dir;
  ASSERT_FALSE(dir.Path.empty());
  // A name to confuse a reader of lines or of the terminal: line feeds,
  // ESC, BEL and a line feed at its very end.
  const std::string hostile = dir.Path + "/de\nep \x1b[7m\x1b]0;x\x07\n";
  ASSERT_EQ(::mkdir(hostile.c_str(), 0700), 0);
  const std::string there = dir.Path + "/there";
  ASSERT_EQ(::mkdir(there.c_str(), 0700), 0);
  const std::string ready = dir.Path + "/ready";
  struct Case {
    const char* Name;
    std::string Command;
    int Signal;  // sent to the group once `ready` exists
    std::string Dir;
  } cases[] = {
      {"cd and an end", "cd there", 0, there},
      {"exit N", "cd there && exit 3", 0, there},
      {"a failing last command", "cd there; false", 0, there},
      {"no cd", "true", 0, dir.Path},
      {"a syntax error", "cd there; if then", 0, dir.Path},
      {"$# and $1 as with -c alone", "cd there; [ $# = 0 ] && [ -z \"$1\" ] && exit 5", 0, there},
      {"$0 as with -c alone", "cd there; case $0 in *sh) exit 6;; esac", 0, there},
      {"cd in a subshell stays there", "(cd there); exit 4", 0, dir.Path},
      {"SIGINT, as Ctrl-C sends it", "cd there && touch ../ready && sleep 30; echo on", SIGINT, there},
      // (A last command of its own would be run by exec: the shell stays
      // to report, so the cases are ones where it stays anyway.)
      {"SIGTERM", "cd there && touch ../ready && sleep 30; exit 7", SIGTERM, there},
      {"SIGHUP, as the terminal hangs up", "cd there && touch ../ready && sleep 30; exit 7", SIGHUP, there},
      {"SIGQUIT", "cd there && touch ../ready && sleep 30; exit 7", SIGQUIT, there},
      {"the shell kills itself", "cd there && kill -s TERM $$", 0, there},
      {"a hostile name", "d=$(printf 'de\\nep \\033[7m\\033]0;x\\007\\nx') && cd \"${d%x}\"", 0, hostile},
  };
  // No core files from SIGQUIT.
  struct rlimit none = {0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
  for (const char* shell : {"/bin/sh", "dash", "bash", "zsh", "mksh", "ksh"}) {
    if (!Installed(shell)) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(shell) + ": " + c.Name);
      const ShellRun plain = RunShell(shell, c.Command, dir.Path, false, c.Signal, ready);
      const ShellRun run = RunShell(shell, c.Command, dir.Path, true, c.Signal, ready);
      EXPECT_EQ(run.Status, plain.Status);
      EXPECT_FALSE(plain.Reported);
      EXPECT_TRUE(run.Reported);
      EXPECT_EQ(run.Dir, c.Dir);
    }
  }
}

TEST(DirectoryReport, OnlyShellsOfThePosixFamilyAreWrapped) {
  using V = std::vector<std::string>;
  const std::string name = "/proc/1/fd/9";
  EXPECT_EQ(InterpreterCommand("ls", V{}, ""), (V{"/bin/sh", "-c", "ls"}));
  EXPECT_EQ(InterpreterCommand("ls", V{}, name), (V{"/bin/sh", "-c", DirectoryReportScript(name), "/bin/sh", "ls"}));
  EXPECT_EQ(InterpreterCommand("ls", V{"COMSPEC=zsh"}, name), (V{"zsh", "-c", DirectoryReportScript(name), "zsh", "ls"}));
  EXPECT_EQ(InterpreterCommand("ls", V{"COMSPEC=/usr/bin/python3"}, name), (V{"/usr/bin/python3", "-c", "ls"}));
  EXPECT_EQ(InterpreterCommand("ls", V{"COMSPEC=/usr/bin/fish"}, name), (V{"/usr/bin/fish", "-c", "ls"}));
  for (const char* shell : {"sh", "/bin/dash", "/usr/bin/bash", "ksh93", "/bin/mksh", "busybox-less/ash"}) {
    EXPECT_TRUE(InterpreterCanReport(shell)) << shell;
  }
  for (const char* other : {"", "python3", "/usr/bin/fish", "/bin/csh", "tcsh", "/bin/shx"}) {
    EXPECT_FALSE(InterpreterCanReport(other)) << other;
  }
  // A link of the user's own to a shell counts by what it leads to.
  TempDir dir;
  const std::string link = dir.Path + "/myshell";
  ASSERT_EQ(::symlink("/bin/sh", link.c_str()), 0);
  EXPECT_TRUE(InterpreterCanReport(link));
}

TEST(DirectoryReport, WhatIsNoReport) {
  DirectoryReport report;
  ASSERT_TRUE(OpenDirectoryReport(report));
  struct Case {
    std::string Bytes;
    bool Reported;
    std::string Dir;
  } cases[] = {
      {"", false, ""},
      {"/tmp\n", true, "/tmp"},
      {"/tmp", true, "/tmp"},
      {"/a\nb\n\n", true, "/a\nb\n"},  // only the line feed pwd adds goes
      {"relative\n", false, ""},
      {"\n", false, ""},
      {std::string("/a\0b\n", 5), false, ""},
      {"/" + std::string(8192, 'x') + "\n", false, ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ClearDirectoryReport(report));
    ASSERT_EQ(::pwrite(report.Fd, c.Bytes.data(), c.Bytes.size(), 0), static_cast<ssize_t>(c.Bytes.size()));
    std::string dir = "untouched";
    EXPECT_EQ(ReadDirectoryReport(report, dir), c.Reported) << c.Bytes.substr(0, 20);
    EXPECT_EQ(dir, c.Dir);
  }
  CloseDirectoryReport(report);
}

// ---- Following it ----

TEST(FollowDirectory, ARemovedDirectoryIsLeftForItsNearestExistingParent) {
  TempDir dir;
  ASSERT_FALSE(dir.Path.empty());
  char here[4096];
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  const std::string file = dir.Path + "/cwd";
  WorkingDirectory wd;
  std::string notice;
  ReadStartDirectory(wd, {}, file, notice);
  EXPECT_EQ(notice, "");
  EXPECT_EQ(ReadAll(file), here);  // written at once

  ASSERT_EQ(::mkdir((dir.Path + "/a").c_str(), 0700), 0);
  EXPECT_TRUE(FollowDirectory(wd, dir.Path + "/a", notice));
  EXPECT_EQ(notice, "");
  EXPECT_EQ(wd.Path, dir.Path + "/a");
  EXPECT_EQ(ReadAll(file), dir.Path + "/a");

  // Gone, and its parent too: the nearest one there is, with one line.
  EXPECT_TRUE(FollowDirectory(wd, dir.Path + "/b/c/", notice));
  EXPECT_EQ(notice, "wendix: " + dir.Path + "/b/c/ no longer exists; the commands go on in " + dir.Path);
  EXPECT_EQ(wd.Path, dir.Path);
  char now[4096];
  ASSERT_NE(::getcwd(now, sizeof now), nullptr);
  EXPECT_EQ(std::string(now), dir.Path);
  EXPECT_EQ(ReadAll(file), dir.Path);

  // A name that would talk to the terminal is shown harmless.
  const std::string odd = dir.Path + "/a/\x1b]52;c;eA==\x07\n\xC2\x9B" "2J\xC3\xA9";
  EXPECT_TRUE(FollowDirectory(wd, odd, notice));
  EXPECT_EQ(notice, "wendix: " + dir.Path + "/a/?]52;c;eA==???2J\xC3\xA9 no longer exists; the commands go on in " +
                        dir.Path + "/a");
  EXPECT_TRUE(FollowDirectory(wd, dir.Path, notice));

  // A relative report changes nothing.
  notice.clear();
  EXPECT_FALSE(FollowDirectory(wd, "a", notice));
  EXPECT_EQ(wd.Path, dir.Path);

  // The commands' PWD, in its place.
  std::vector<std::string> env = {"A=1", "PWD=/old", "pwd=x"};
  SetPwdEntry(env, wd.Path);
  EXPECT_EQ(env, (std::vector<std::string>{"A=1", "PWD=" + dir.Path, "pwd=x"}));
  env = {"A=1"};
  SetPwdEntry(env, "/n");
  EXPECT_EQ(env, (std::vector<std::string>{"A=1", "PWD=/n"}));

  // A cwd file that cannot be written says so once.
  wd.CwdFile = dir.Path + "/no/such/dir/cwd";
  notice.clear();
  EXPECT_TRUE(FollowDirectory(wd, dir.Path + "/a", notice));
  EXPECT_EQ(notice.rfind("wendix: cannot write the directory to " + wd.CwdFile + ": ", 0), 0u) << notice;
  notice.clear();
  EXPECT_TRUE(FollowDirectory(wd, dir.Path, notice));
  EXPECT_EQ(notice, "");
  ASSERT_EQ(::chdir(here), 0);
}

}  // namespace
