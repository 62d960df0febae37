#include "controller/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> p;
  for (std::string& w : words) p.push_back(&w[0]);
  p.push_back(nullptr);
  return p;
}

}  // namespace

pid_t SpawnChild(const ChildSpec& spec) {
  if (spec.Args.empty()) return -1;
  std::vector<std::string> args = spec.Args;
  std::vector<std::string> env = spec.Env;
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  std::string failure = "wendix: cannot run " + spec.Args[0] + "\r\n";
  // execvpe looks in the PATH of the environment given to the child.
  bool search = spec.SearchPath && spec.Args[0].find('/') == std::string::npos;

  pid_t pid = ::fork();
  if (pid != 0) return pid;

  // The child: async-signal-safe calls only from here on.
  sigset_t none;
  sigemptyset(&none);
  const int reset[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD, SIGWINCH,
                       SIGTSTP, SIGTTIN, SIGTTOU, SIGALRM, SIGUSR1, SIGUSR2};
  for (int sig : reset) ::signal(sig, SIG_DFL);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (spec.TerminalFd >= 0) {
    ::setsid();
    ::ioctl(spec.TerminalFd, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) ::dup2(spec.TerminalFd, fd);
  }
  for (int fd : spec.InheritFds) ::fcntl(fd, F_SETFD, 0);
  if (search) {
    ::execvpe(argv[0], argv.data(), envp.data());
  } else {
    ::execve(argv[0], argv.data(), envp.data());
  }
  ssize_t w = ::write(2, failure.data(), failure.size());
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

std::string DescribeEnd(int status) {
  if (WIFSIGNALED(status)) {
    int sig = WTERMSIG(status);
    const char* name = ::strsignal(sig);
    return "signal " + std::to_string(sig) + (name != nullptr ? std::string(" (") + name + ")" : "");
  }
  return "exit code " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : status);
}

int EndCode(int status) {
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
