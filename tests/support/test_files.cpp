/*
 * Gives tests scratch directories, whole-file reading, run-menu files, fixture paths and a way to
 * run a function under another user id. TempDir creates its directory when constructed and deletes
 * the tree when destroyed. RunAsUser forks, so the test process keeps its own identity and gets
 * the result as a string through a pipe.
 */
#include "tests/support/test_files.h"

#include <cerrno>
#include <ftw.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// A non-zero result stops nftw, so the first entry that cannot be removed ends the clean-up.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

}  // namespace

TempDir::TempDir(const char* prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  const char* made = mkdtemp(&pattern[0]);
  Path = made ? made : "";
  EXPECT_FALSE(Path.empty()) << "no temporary directory";
}

TempDir::~TempDir() {
  // FTW_DEPTH visits contents before their directory, which must be empty to be removed; FTW_PHYS
  // removes symbolic links without following them.
  if (!Path.empty()) nftw(Path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteRunMenu(const std::string& path, const std::vector<std::pair<char, std::string>>& items) {
  std::string text =
      "  2  HMargin\r\n 60  HSize\r\n  1  VMargin\r\n  0  VSize\r\n  1  YCur\r\n"
      "$08  Flag (0,Talk,Help,End,JustExec,Insert,LastLeft,LastUp)\r\n";
  int n = 0;
  for (const auto& item : items) {
    char head[24];
    // Items are numbered from 1 in list order: a first item with key Q begins "01=Q", three spaces
    // and the byte DB.
    std::snprintf(head, sizeof head, "%02d=%c   \xDB", ++n, item.first);
    text += head + item.second + "\r\n";
  }
  std::ofstream(path, std::ios::binary) << text;
}

std::string FixturePath(const char* area, const char* name) {
  const char* dir = std::getenv("MENU_FIXTURES");
  return std::string(dir ? dir : MENU_SOURCE_DIR "/tests/fixtures") + "/" + area + "/" + name;
}

bool RunningAsRoot() { return ::geteuid() == 0; }

// Whatever body changes in memory stays in the child; only its returned string comes back.
std::string RunAsUser(uid_t uid, gid_t gid, const std::function<std::string()>& body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return std::string();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    if (uid != ::geteuid()) {
      // Groups go first and the user id last, because after giving up root the process may no
      // longer change its groups.
      const gid_t groups[] = {kTestGroup};
      if (::setgroups(1, groups) != 0 || ::setresgid(gid, gid, gid) != 0 ||
          ::setresuid(uid, uid, uid) != 0) {
        ::_exit(125);
      }
    }
    const std::string out = body();
    size_t done = 0;
    while (done < out.size()) {
      ssize_t w = ::write(pipeFds[1], out.data() + done, out.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += static_cast<size_t>(w);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string out;
  char buf[512];
  for (;;) {
    ssize_t r = ::read(pipeFds[0], buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    out.append(buf, static_cast<size_t>(r));
  }
  ::close(pipeFds[0]);
  // Reaped only after reading to the end: a child with more output than the pipe holds would
  // otherwise block and never exit.
  int status = 0;
  if (pid > 0) {
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  EXPECT_TRUE(pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the child acting as uid " << uid << " failed";
  return out;
}
