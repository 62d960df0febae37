// wendix [--talk] [--print] [--cwd-file FILE] [--shell [--hot-key KEY]]
// [--] [kesto arguments ...]: the Controller.
#include <csignal>
#include <cstdio>

#include "controller/child_session.h"
#include "controller/run_controller.h"
#include "controller/shell_session.h"
#include "controller/terminal_session.h"
#include "platform/messages.h"
#include "platform/std_output.h"

namespace {

// Ends wendix by the signal that asked it to end, now that the terminal is back.
void EndBySignal(int sig) {
  if (sig == 0) return;
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

int main(int argc, char** argv) {
  StartMessages();
  WendixOptions options = ParseWendixArgs(argc, argv);
  int code = 0;
  if (AnswerBeforeTheMenu(options, code)) {
    // Without a session the shell still starts: an rc file's line never
    // leaves the user without one. A second session is refused only.
    if (options.Action == WendixAction::kRun && options.Shell && code == 1 && !InsideShellSession()) {
      return ExecShellAlone();
    }
    return code;
  }
  if (options.Shell) {
    ShellSession shell;
    if (!shell.Open(0, 1, options.HotKey)) {
      WriteHostText(2, std::string("wendix: ") + Tr("no pseudo-terminal to be had; the shell starts without the menu") + "\n");
      return ExecShellAlone();
    }
    code = RunController(options, shell, &shell);
    EndBySignal(shell.StopSignal());
    // The session failed before its shell started (its line said why).
    if (!shell.ShellStarted()) return ExecShellAlone();
    return code;
  }
  TerminalSession terminal;
  if (options.Print) terminal.UseAlternateScreen();
  if (terminal.Open(0, 1)) {
    code = RunController(options, terminal);
    EndBySignal(terminal.StopSignal());
    return code;
  }
  // No pseudo-terminal to be had: the children run on wendix's own terminal.
  DirectSession direct;
  return RunController(options, direct);
}
