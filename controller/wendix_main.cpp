// wendix [--talk] [kesto arguments ...]: the Controller.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "controller/child_session.h"
#include "controller/run_controller.h"
#include "controller/terminal_session.h"
#include "terminal/terminal_console.h"

int main(int argc, char** argv) {
  WendixOptions options = ParseWendixArgs(argc, argv);
  // A terminal the menu cannot be drawn on: said at once, nothing started.
  const std::string problem = MenuTerminalProblem(std::getenv("TERM"));
  if (!problem.empty()) {
    std::fprintf(stderr, "wendix: %s\n", problem.c_str());
    return 1;
  }
  TerminalSession terminal;
  if (terminal.Open(0, 1)) {
    int code = RunController(options, terminal);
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
