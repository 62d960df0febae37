// Programs run with a bound on what they may take: a deadline after which
// they are killed (a read that waits for a FIFO's writer never ends), an
// address-space limit where no sanitizer needs the room (an unbounded read
// then fails fast instead of taking the machine's memory), and the peak
// memory they took, as the kernel counts it for a waited-for child (with
// the children it waited for in turn).
#pragma once
#include <string>
#include <sys/resource.h>
#include <vector>

// The limit put on a child's address space, and the peak its memory may
// reach in a bounded read. A sanitized build maps far more address space, so
// it runs without the limit; its peak is still measured.
constexpr long kChildAddressSpaceMb = 1024;
constexpr long kBoundedPeakMb = 200;

// True when the tests are built with AddressSanitizer.
bool SanitizedBuild();

// In a forked child before exec: the address-space limit, unless sanitized.
void LimitChildMemory();

// The peak resident memory of a child from its wait4 usage, in MiB.
long PeakMb(const struct rusage& usage);

struct BoundedRun {
  std::vector<std::string> Argv;  // Argv[0] a path: no PATH search
  std::vector<std::string> Env;   // added to this process's environment ("NAME=value")
  std::string StdinPath;          // opened as standard input; empty: /dev/null
  bool StdinEndless = false;      // standard input a pipe that "y\n" fills without end
  int DeadlineMs = 30000;
};

struct BoundedOutcome {
  bool Ended = false;  // false: still running at the deadline, and killed
  int ExitCode = -1;   // 128 + N for a signal
  std::string Out, Err;
  long PeakMb = 0;
};

BoundedOutcome RunBounded(const BoundedRun& run);
