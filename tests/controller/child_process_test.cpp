// Starting the Controller's children: the PATH search in the environment the
// child gets, and the terminal as descriptors 0, 1 and 2 whatever number it
// had.
#include "controller/child_process.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <pty.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/test_files.h"

namespace {

void WriteScript(const std::string& path, const std::string& text, mode_t mode) {
  std::ofstream(path) << text;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// The exit code of the launch, or -1 when it did not end normally.
int RunToEnd(const ChildLaunch& launch) {
  pid_t pid = SpawnChild(launch);
  if (pid < 0) return -1;
  int status = WaitChild(pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SpawnChild, SearchesThePathOfTheChildsOwnEnvironment) {
  TempDir dir;
  ASSERT_FALSE(dir.Path.empty());
  const std::string a = dir.Path + "/a", b = dir.Path + "/b";
  ASSERT_EQ(::mkdir(a.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(b.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((a + "/is-dir").c_str(), 0700), 0);
  WriteScript(a + "/probe", "#!/bin/sh\nexit 3\n", 0600);     // not executable: skipped
  WriteScript(b + "/probe", "#!/bin/sh\nexit 7\n", 0700);
  WriteScript(b + "/is-dir", "#!/bin/sh\nexit 9\n", 0700);    // a directory of that name first
  WriteScript(b + "/bare", "exit 8\n", 0700);                 // no "#!": run by /bin/sh
  struct Case {
    std::string Name;
    std::string Path;  // "" leaves PATH out of the environment
    int Exit;
  } cases[] = {
      {"probe", "PATH=" + a + ":" + b, 7},
      {"is-dir", "PATH=" + a + "::" + b, 9},
      {"bare", "PATH=" + b, 8},
      {"probe", "PATH=" + a, 127},          // nothing executable
      {"probe", "", 127},                   // /bin:/usr/bin hold no probe
      {"sh", "", 0},                        // ... but the shell
      {b + "/probe", "PATH=" + a, 7},       // a path is not searched
      {"probe", "path=" + b, 127},          // the name minds its case
  };
  for (const Case& c : cases) {
    ChildLaunch launch;
    launch.Args = {c.Name, "-c", "exit 0"};
    launch.SearchPath = true;
    if (!c.Path.empty()) launch.Env = {c.Path};
    // The test's own PATH knows neither directory: only the child's counts.
    EXPECT_EQ(RunToEnd(launch), c.Exit) << c.Name << " with " << c.Path;
  }
}

// The terminal already at descriptor 0, 1 or 2 (closed on exec, as the
// Controller opens it) is still open in the program.
TEST(SpawnChild, TerminalAtALowDescriptorStaysOpen) {
  for (int low = 0; low < 3; ++low) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    pid_t helper = ::fork();
    ASSERT_GE(helper, 0);
    if (helper == 0) {
      // In a process of its own, which may move its descriptors about.
      if (::dup3(slave, low, O_CLOEXEC) != low) ::_exit(90);
      ChildLaunch launch;
      launch.Args = {"/bin/sh", "-c", "for fd in 0 1 2; do [ -e /proc/self/fd/$fd ] || exit 1$fd; done"};
      launch.TerminalFd = low;
      pid_t pid = SpawnChild(launch);
      int status = pid < 0 ? -1 : WaitChild(pid);
      ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 91);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(helper, &status, 0), helper);
    ::close(master);
    ::close(slave);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "terminal at descriptor " << low;
  }
}

}  // namespace
