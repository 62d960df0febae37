// Starting and waiting for the Controller's children: kesto, grallo and the
// commands.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

// How one child is started.
struct ChildLaunch {
  std::vector<std::string> Args;   // Args[0] is the program: a path, or (SearchPath) a name
  bool SearchPath = false;         // look a name without "/" up in Env's PATH (COMSPEC only)
  std::vector<std::string> Env;    // the whole environment, "NAME=value"
  std::vector<int> InheritFds;     // descriptors the child keeps (all others close on exec)
  int TerminalFd = -1;             // >= 0: a new session with this terminal as its
                                   // controlling terminal and as fds 0, 1, 2
  int OutputFd = -1;               // >= 0 (without TerminalFd): fd 1, and fds 0 and 2
                                   // on /dev/null, for a program whose output is read
};

// The file a launch runs: Args[0] itself, or for SearchPath a name without
// "/" looked up in the PATH of Env (else in /bin:/usr/bin; an empty entry
// is the working directory): the first executable regular file. Empty when
// there is none.
std::string FindProgram(const ChildLaunch& launch);

// Forks and executes the launch. Everything the child needs, the program's
// path included, is found before the fork (nothing is allocated after it), so
// the child only makes async-signal-safe calls: it puts the default signal
// actions and an empty signal mask back, clears close-on-exec on InheritFds
// and execs; a program found by the PATH search that is no executable
// format is given to /bin/sh, as a shell does. When the exec fails it
// writes "wendix: cannot run PROGRAM" to its fd 2 and ends with code 127.
// Returns the pid, or -1.
pid_t SpawnChild(const ChildLaunch& launch);

// waitpid for pid, looping on EINTR; the wait status, or -1. For a child
// that must end by itself (kesto, grallo, a command: the session watches
// them and the signals); any other wait has a deadline (below).
int WaitChild(pid_t pid);

// Waits for pid until untilMs (MonotonicMs); a child still running then is
// killed (SIGKILL) and reaped. The wait status, or -1.
int WaitChildUntil(pid_t pid, long long untilMs);

// "exit code N" or "signal N (name)" for a wait status, and the exit code
// the Controller ends with for it (N, or 128 + the signal number).
std::string DescribeEnd(int status);
int EndCode(int status);
