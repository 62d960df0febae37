// wendix [--talk] [--print] [--cwd-file FILE] [--] [kesto arguments ...]:
// the Controller.
#include <csignal>
#include <cstdio>

#include "controller/child_session.h"
#include "controller/run_controller.h"
#include "controller/terminal_session.h"
#include "platform/messages.h"

int main(int argc, char** argv) {
  StartMessages();
  WendixOptions options = ParseWendixArgs(argc, argv);
  int code = 0;
  if (AnswerBeforeTheMenu(options, code)) return code;
  TerminalSession terminal;
  if (options.Print) terminal.UseAlternateScreen();
  if (terminal.Open(0, 1)) {
    code = RunController(options, terminal);
    if (int sig = terminal.StopSignal()) {
      // Asked to end by a signal: end by it, now that the terminal is back.
      ::signal(sig, SIG_DFL);
      ::raise(sig);
    }
    return code;
  }
  // No pseudo-terminal to be had: the children run on wendix's own terminal.
  DirectSession direct;
  return RunController(options, direct);
}
