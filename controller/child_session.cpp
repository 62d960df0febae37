/*
 * Runs a child by SpawnChild, then blocks in WaitChild; status -1 covers a failed start and a
 * failed wait.
 */
#include "controller/child_session.h"

#include <csignal>

// ---- The direct session ----

DirectSession::DirectSession() {
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGQUIT, SIG_IGN);
}

bool DirectSession::Run(ChildLaunch& launch, ChildRole /*role*/, int& status) {
  status = -1;
  pid_t pid = SpawnChild(launch);
  if (pid < 0) return false;
  status = WaitChild(pid);
  return status != -1;
}
