/*
 * Spawns a child and blocks until it ends; a status of -1 makes Run report failure.
 */
#include "controller/direct_session.h"

#include <csignal>

DirectSession::DirectSession() {
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGQUIT, SIG_IGN);
}

bool DirectSession::Run(ChildSpec& spec, ChildRole /*role*/, int& status) {
  status = -1;
  pid_t pid = SpawnChild(spec);
  if (pid < 0) return false;
  status = WaitChild(pid);
  return status != -1;
}
