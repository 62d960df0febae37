#include "controller/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/std_output.h"

namespace {

// The words as the NULL-ended array that execve takes; valid while words is.
std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> p;
  for (std::string& w : words) p.push_back(&w[0]);
  p.push_back(nullptr);
  return p;
}

// An executable regular file (a directory of that name does not count).
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

// ---- Finding the program ----

std::string FindProgram(const ChildLaunch& launch) {
  if (launch.Args.empty()) return std::string();
  const std::string& name = launch.Args[0];
  if (!launch.SearchPath || name.find('/') != std::string::npos) return name;
  if (name.empty()) return std::string();
  // The name PATH as it is spelt: the host's environment minds the case.
  std::string path = "/bin:/usr/bin";
  for (const std::string& e : launch.Env) {
    if (e.compare(0, 5, "PATH=") == 0) {
      path = e.substr(5);
      break;
    }
  }
  for (size_t from = 0;;) {
    size_t colon = path.find(':', from);
    std::string dir = path.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
    std::string candidate = dir.empty() ? name : dir + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    if (colon == std::string::npos) return std::string();
    from = colon + 1;
  }
}

// ---- Starting and waiting ----

pid_t SpawnChild(const ChildLaunch& launch) {
  if (launch.Args.empty()) return -1;
  std::string program = FindProgram(launch);
  std::vector<std::string> args = launch.Args;
  std::vector<std::string> env = launch.Env;
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  // A file found by the search that the kernel cannot run (a script
  // without "#!") goes to /bin/sh, as execvp does it.
  std::vector<std::string> shellArgs = {"/bin/sh", program};
  shellArgs.insert(shellArgs.end(), launch.Args.begin() + 1, launch.Args.end());
  std::vector<char*> shellArgv = Pointers(shellArgs);
  const bool shellFallback = launch.SearchPath && !program.empty();
  // Both forms are made here: the child only picks the one for its fd 2.
  const std::string failure = Tr("wendix: cannot run ") + launch.Args[0] + "\r\n";
  const std::string failureShown = ShownText(failure);
  const bool toOutput = launch.OutputFd >= 0 && launch.TerminalFd < 0;
  int devNull = toOutput ? ::open("/dev/null", O_RDWR | O_CLOEXEC) : -1;

  pid_t pid = ::fork();
  if (pid != 0) {
    if (devNull >= 0) ::close(devNull);
    return pid;
  }

  // The child: async-signal-safe calls only from here on.
  sigset_t none;
  sigemptyset(&none);
  const int reset[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD, SIGWINCH,
                       SIGTSTP, SIGTTIN, SIGTTOU, SIGALRM, SIGUSR1, SIGUSR2};
  for (int sig : reset) ::signal(sig, SIG_DFL);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (launch.TerminalFd >= 0) {
    ::setsid();
    ::ioctl(launch.TerminalFd, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) {
      // dup2 onto itself changes nothing, close-on-exec included.
      if (launch.TerminalFd == fd) {
        ::fcntl(fd, F_SETFD, 0);
      } else {
        ::dup2(launch.TerminalFd, fd);
      }
    }
  }
  if (toOutput) {
    ::dup2(launch.OutputFd, 1);
    if (devNull >= 0) {
      ::dup2(devNull, 0);
      ::dup2(devNull, 2);
    }
  }
  for (int fd : launch.InheritFds) ::fcntl(fd, F_SETFD, 0);
  if (!program.empty()) {
    ::execve(program.c_str(), argv.data(), envp.data());
    if (errno == ENOEXEC && shellFallback) ::execve(shellArgv[0], shellArgv.data(), envp.data());
  }
  const std::string& said = ::isatty(2) == 1 ? failureShown : failure;
  ssize_t w = ::write(2, said.data(), said.size());
  (void)w;
  ::_exit(127);
}

int WaitChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

int WaitChildUntil(pid_t pid, long long untilMs) {
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return status;
    if (r < 0 && errno != EINTR) return -1;
    const long long left = untilMs - MonotonicMs();
    if (left <= 0) break;
    struct timespec pause = {0, (left < 2 ? left : 2) * 1000000L};
    ::nanosleep(&pause, nullptr);
  }
  ::kill(pid, SIGKILL);
  return WaitChild(pid);
}

std::string DescribeEnd(int status) {
  if (WIFSIGNALED(status)) {
    int sig = WTERMSIG(status);
    const char* name = ::strsignal(sig);
    return Tr("signal ") + std::to_string(sig) + (name != nullptr ? std::string(" (") + name + ")" : "");
  }
  return Tr("exit code ") + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : status);
}

int EndCode(int status) {
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
