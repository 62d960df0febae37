// Starting and waiting for the Controller's children: kesto, grallo and the
// commands.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

struct ChildSpec {
  std::vector<std::string> Args;   // Args[0] is the program: a path, or (SearchPath) a name
  bool SearchPath = false;         // look a name without "/" up in PATH (COMSPEC only)
  std::vector<std::string> Env;    // the whole environment, "NAME=value"
  std::vector<int> InheritFds;     // descriptors the child keeps (all others close on exec)
  int TerminalFd = -1;             // >= 0: a new session with this terminal as its
                                   // controlling terminal and as fds 0, 1, 2
};

// Forks and executes spec. Everything the child needs is prepared before the
// fork, so the child only makes async-signal-safe calls: it puts the default
// signal actions and an empty signal mask back, clears close-on-exec on
// InheritFds and execs. When the exec fails it writes "wendix: cannot run
// PROGRAM" to its fd 2 and ends with code 127. Returns the pid, or -1.
pid_t SpawnChild(const ChildSpec& spec);

// waitpid for pid, looping on EINTR; the wait status, or -1.
int WaitChild(pid_t pid);

// "exit code N" or "signal N (name)" for a wait status, and the exit code
// the Controller ends with for it (N, or 128 + the signal number).
std::string DescribeEnd(int status);
int EndCode(int status);
