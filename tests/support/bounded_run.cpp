/*
 * Runs a program in a forked child, collects its output and error text through two pipes while
 * watching for its exit, and kills it once the deadline passes. A second child can keep standard
 * input full. The pipes are drained during the run and once more after the child is reaped, so its
 * last words are kept.
 */
#include "tests/support/bounded_run.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// Monotonic, so setting the system clock cannot move a deadline; 2 s and 500000000 ns give 2500.
long NowMs() {
  struct timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// Everything left in fd, without waiting.
void Drain(int fd, std::string& into) {
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // The pipe's read end is non-blocking, so an empty pipe gives EAGAIN and stops here just as
    // end of file does.
    if (n <= 0) return;
    into.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

bool SanitizedBuild() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

void LimitChildMemory() {
  if (SanitizedBuild()) return;
  const rlim_t bytes = static_cast<rlim_t>(kChildAddressSpaceMb) << 20;
  const struct rlimit limit = {bytes, bytes};
  ::setrlimit(RLIMIT_AS, &limit);
}

long PeakMb(const struct rusage& usage) { return usage.ru_maxrss / 1024; }  // ru_maxrss is in KiB

BoundedOutcome RunBounded(const BoundedRun& run) {
  BoundedOutcome result;
  int out[2], err[2], feed[2] = {-1, -1};
  if (::pipe2(out, O_CLOEXEC | O_NONBLOCK) != 0 || ::pipe2(err, O_CLOEXEC | O_NONBLOCK) != 0) return result;
  if (run.StdinEndless && ::pipe2(feed, O_CLOEXEC) != 0) return result;
  std::vector<char*> argv;
  for (const std::string& a : run.Argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Copies made by dup2 lack O_CLOEXEC, so descriptors 0 to 2 survive the exec while the
    // original pipe ends close.
    const int in = run.StdinEndless ? feed[0]
                   : ::open(run.StdinPath.empty() ? "/dev/null" : run.StdinPath.c_str(), O_RDONLY);
    ::dup2(in, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (const std::string& e : run.Env) ::putenv(const_cast<char*>(e.c_str()));
    LimitChildMemory();
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  pid_t writer = -1;
  if (run.StdinEndless) {
    ::close(feed[0]);
    // The read end is closed before this fork, so the writer holds none itself: once the last
    // reader is gone, its write raises SIGPIPE instead of blocking.
    writer = ::fork();
    if (writer == 0) {
      std::signal(SIGPIPE, SIG_DFL);
      static char ys[1 << 16];
      for (size_t k = 0; k < sizeof ys; k += 2) {
        ys[k] = 'y';
        ys[k + 1] = '\n';
      }
      for (;;) {
        if (::write(feed[1], ys, sizeof ys) < 0 && errno != EINTR) ::_exit(0);
      }
    }
    ::close(feed[1]);
  }
  const long deadline = NowMs() + run.DeadlineMs;
  int status = 0;
  struct rusage usage = {};
  for (;;) {
    const pid_t r = ::wait4(pid, &status, WNOHANG, &usage);
    if (r == pid) {
      result.Ended = true;
      break;
    }
    if (NowMs() >= deadline) {
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      break;
    }
    // The 10 ms cap brings the loop back to the exit and deadline checks even when the program
    // stays silent.
    struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    ::poll(fds, 2, 10);
    Drain(out[0], result.Out);
    Drain(err[0], result.Err);
  }
  Drain(out[0], result.Out);
  Drain(err[0], result.Err);
  ::close(out[0]);
  ::close(err[0]);
  if (writer > 0) {
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
  }
  // A kill at the deadline gives 128 + 9 = 137; a failed exec gives 127.
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.PeakMb = PeakMb(usage);
  return result;
}
