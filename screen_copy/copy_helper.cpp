#include "screen_copy/copy_helper.h"

#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/futex.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "screen_copy/screen_model.h"

namespace {

constexpr int kGatherMs = 40;  // the helper lets output gather this long

}  // namespace

// ---- The futex words ----

void FutexWait(std::atomic<uint32_t>& word, uint32_t seen, int ms) {
  struct timespec limit = {ms / 1000, (ms % 1000) * 1000000L};
  ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT, seen, ms < 0 ? nullptr : &limit,
            nullptr, 0);
}

void FutexWake(std::atomic<uint32_t>& word) {
  ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// ---- The helper ----

namespace {

// Feeds the ring's bytes [from, to) to the model, in at most two pieces.
void FeedRing(ScreenModel& model, const CopyShared& shared, uint64_t from, uint64_t to) {
  while (from < to) {
    const size_t at = static_cast<size_t>(from % kRingSize);
    size_t n = static_cast<size_t>(to - from);
    if (n > kRingSize - at) n = kRingSize - at;
    model.Feed(shared.Ring + at, n);
    from += n;
  }
}

void Answer(ScreenModel& model, CopyShared& shared, const SharedEvent& e) {
  if (e.Kind == kEventResize) {
    model.Resize(e.A, e.B);
    return;
  }
  if (e.Kind == kEventSnapshot) {
    HandoverScreen screen;
    model.Snapshot(screen);
    shared.Rows = screen.Rows;
    shared.Cols = screen.Cols;
    shared.CursorRow = screen.CursorRow;
    shared.CursorCol = screen.CursorCol;
    shared.CursorVisible = screen.CursorVisible ? 1 : 0;
    shared.Diverged = model.TakeDiverged() ? 1 : 0;
    std::memcpy(shared.Cells, screen.Originals.data(), screen.Originals.size() * sizeof(OriginalCell));
  } else {
    // A: the user's cursor style, or -1.
    std::string tidy = e.Kind == kEventModes ? model.ModesAgain() : model.Tidy(e.A >= 0 && e.A <= 6 ? e.A : -1);
    shared.TidyLen = static_cast<uint32_t>(tidy.size() < kTidyMax ? tidy.size() : kTidyMax);
    std::memcpy(shared.Tidy, tidy.data(), shared.TidyLen);
  }
  shared.Answered.store(e.Seq, std::memory_order_release);
  FutexWake(shared.Answered);
}

// The helper's whole life: the bytes and events in order, then a pause for
// more to gather, or a sleep until wendix wakes it. Ends when wendix does.
[[noreturn]] void RunHelper(CopyShared& shared) {
  ScreenModel model;
  model.Start(shared.StartRows, shared.StartCols);
  uint64_t taken = 0;
  uint32_t eventsTaken = 0;
  for (;;) {
    const uint32_t wake = shared.Wake.load(std::memory_order_acquire);
    bool worked = false;
    for (;;) {
      const uint64_t written = shared.Written.load(std::memory_order_acquire);
      const uint32_t events = shared.EventsWritten.load(std::memory_order_acquire);
      const SharedEvent* next = eventsTaken != events ? &shared.Events[eventsTaken % kEventSlots] : nullptr;
      const uint64_t until = next != nullptr && next->At < written ? next->At : written;
      if (until > taken) {
        FeedRing(model, shared, taken, until);
        taken = until;
        shared.Taken.store(taken, std::memory_order_release);
        worked = true;
      }
      if (next == nullptr || next->At > taken) break;
      Answer(model, shared, *next);
      shared.EventsTaken.store(++eventsTaken, std::memory_order_release);
      worked = true;
    }
    if (worked) {
      // More output is likely on its way: a batch is far cheaper than many
      // small pieces. A request cuts the pause short.
      FutexWait(shared.Wake, wake, kGatherMs);
      continue;
    }
    shared.Sleeping.store(1);
    if (shared.Written.load() == taken && shared.EventsWritten.load() == eventsTaken) {
      FutexWait(shared.Wake, wake, -1);
    }
    shared.Sleeping.store(0);
  }
}

// The helper's process: no descriptors of wendix's, no signals from the
// terminal, gone when wendix goes.
void PrepareHelperProcess(pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(0);
  ::prctl(PR_SET_NAME, "wendix-copy");
  ::setpgid(0, 0);
  for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
  const int ignored[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU};
  for (int sig : ignored) ::signal(sig, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (::close_range(0, ~0u, 0) != 0) {
    for (int fd = 0; fd < 4096; ++fd) ::close(fd);
  }
  int null = ::open("/dev/null", O_RDWR);
  if (null == 0) {
    ::dup2(0, 1);
    ::dup2(0, 2);
  }
}

}  // namespace

[[noreturn]] void RunCopyHelper(CopyShared& shared, pid_t parent) {
  PrepareHelperProcess(parent);
  RunHelper(shared);
}
