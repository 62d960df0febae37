// Where the Controller's children run: inside its pseudo-terminal with the
// screen copy (TerminalSession, terminal_session.h), or, when no
// pseudo-terminal can be had, straight on the Controller's own terminal
// (DirectSession).
#pragma once
#include <string>

#include "controller/child_process.h"
#include "platform/std_output.h"

enum class ChildRole { kLoader, kMenu, kCommand };

// ---- The interface ----

class ChildSession {
 public:
  virtual ~ChildSession() = default;
  // Runs the launched child to its end and gives its wait status. The
  // session adds what its role needs (the terminal; for the menu the screen
  // hand-over).
  // False when the child could not start (status -1) or when the Controller
  // itself was asked to end meanwhile (StopSignal() then says by what; the
  // child has been ended).
  virtual bool Run(ChildLaunch& launch, ChildRole role, int& status) = 0;
  // The signal (SIGTERM, SIGHUP, SIGINT, SIGQUIT) that asked the Controller
  // to end, or 0.
  virtual int StopSignal() const = 0;
  // True when the child was hung up because the Controller's standard
  // input ended (nobody can type again); Run then returned false.
  virtual bool InputEnded() const { return false; }
  // What broke in the session itself, so that the child had to be ended
  // and Run returned false; empty when nothing did.
  virtual std::string Failure() const { return std::string(); }
  // Puts the user's terminal back as it was. Safe to call more than once.
  virtual void Finish() = 0;
  // Shows one line of the Controller's own where the children's output goes
  // (standard error here), between two children.
  virtual void ShowLine(const std::string& line) { WriteHostText(2, line + "\n"); }
};

// ---- The direct session ----

// Children straight on the Controller's own terminal, one at a time, as a
// shell runs them: the Controller ignores the keyboard's SIGINT and SIGQUIT
// while it waits, so Ctrl-C ends the command only.
class DirectSession : public ChildSession {
 public:
  DirectSession();
  bool Run(ChildLaunch& launch, ChildRole role, int& status) override;
  int StopSignal() const override { return 0; }
  void Finish() override {}
};
