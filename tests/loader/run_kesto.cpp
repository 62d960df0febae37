/*
 * Starts kesto as a child process, feeds its standard input, collects its standard output to the
 * end and then reaps it for exit code and peak memory. Descriptors are prepared before the fork
 * and put in place by the child just before it executes the program. The parent must close its
 * copies of the child's ends before it reads, or the end of the output would never come.
 */
#include "run_kesto.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "tests/support/bounded_run.h"
#include "tests/support/test_files.h"

namespace {

std::string ReadAllFrom(int fd) {
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;  // EOF, or EIO once a terminal's other side is gone
    out.append(buf, static_cast<size_t>(r));
  }
  return out;
}

}  // namespace

// When the set-up fails before the fork, the default result comes back, with exitCode still -1.
KestoResult RunKesto(const KestoRun& run) {
  KestoResult result;
  std::string program = std::string(MENU_BIN_DIR) + "/kesto";
  std::vector<std::string> env = run.env;
  // The sanitizers' settings go to the child too.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
  }
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : run.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Built after the last push_back to env, since growing that vector would leave these pointers
  // dangling.
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int block = -1;
  if (!run.blockPath.empty()) {
    block = ::open(run.blockPath.c_str(), O_RDWR | O_CLOEXEC);
    if (block < 0) return result;
  }
  int in[2], out[2] = {-1, -1};
  // Close-on-exec keeps the pipe's writing end out of kesto, which would otherwise hold its own
  // input open and never see it end. The dup2 copies do not inherit the flag.
  if (::pipe2(in, O_CLOEXEC) != 0) return result;
  int master = -1, slave = -1;
  if (run.terminal) {
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return result;
    struct termios raw;
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);  // the bytes exactly as written
    ::tcsetattr(slave, TCSANOW, &raw);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  } else if (::pipe2(out, O_CLOEXEC) != 0) {
    return result;
  }

  pid_t pid = ::fork();
  if (pid == 0) {
    int input = in[0];
    // Opened before the change of user and directory, so the caller's rights and working directory
    // apply.
    if (!run.stdinPath.empty()) input = ::open(run.stdinPath.c_str(), O_RDONLY);
    ::dup2(input, 0);
    ::dup2(run.terminal ? slave : out[1], 1);
    if (block >= 0) {
      // dup2 of 3 onto itself does nothing and would leave close-on-exec set, so the flag is
      // cleared instead.
      if (block == 3) {
        ::fcntl(3, F_SETFD, 0);
      } else {
        ::dup2(block, 3);  // the copy does not close on exec
      }
    } else {
      ::close(3);  // whatever the test runner left there
    }
    // Groups go first, because the process may no longer change them once it has given up root.
    // Exit codes 125, 126 and 127 tell a failed user change, chdir and execve apart.
    if (run.asTestUser) {
      const gid_t groups[] = {kTestGroup};
      if (::setgroups(1, groups) != 0 || ::setresgid(kTestUser, kTestUser, kTestUser) != 0 ||
          ::setresuid(kTestUser, kTestUser, kTestUser) != 0) {
        ::_exit(125);
      }
    }
    if (!run.cwd.empty() && ::chdir(run.cwd.c_str()) != 0) ::_exit(126);
    LimitChildMemory();
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  if (run.terminal) {
    ::close(slave);
  } else {
    ::close(out[1]);
  }
  if (block >= 0) ::close(block);
  size_t done = 0;
  while (done < run.stdinBytes.size()) {
    ssize_t w = ::write(in[1], run.stdinBytes.data() + done, run.stdinBytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  ::close(in[1]);
  int reader = run.terminal ? master : out[0];
  // Read before waiting: a child blocked on a full pipe would never exit.
  result.out = ReadAllFrom(reader);
  ::close(reader);
  int status = 0;
  struct rusage usage = {};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  // Death by signal is reported as a shell does it: signal 11 gives 139.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.peakMb = PeakMb(usage);
  return result;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream is closed at the end of this statement, so the file is written out before
  // the function returns.
  std::ofstream(path, std::ios::binary) << bytes;
}
