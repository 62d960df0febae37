// Children straight on the Controller's own terminal, one at a time, as a
// shell runs them: the Controller ignores the keyboard's SIGINT and SIGQUIT
// while it waits, so Ctrl-C ends the command only.
#pragma once
#include "controller/child_session.h"

class DirectSession : public ChildSession {
 public:
  DirectSession();
  bool Run(ChildLaunch& launch, ChildRole role, int& status) override;
  int StopSignal() const override { return 0; }
  void Finish() override {}
};
