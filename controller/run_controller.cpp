#include "controller/run_controller.h"

#include <cstdio>
#include <string>

#include "common/menu_block.h"
#include "platform/start_up.h"
#include "controller/command_interpreter.h"
#include "controller/environment_list.h"
#include "controller/menu_environment.h"
#include "controller/own_menu_block.h"
#include "controller/program_paths.h"
#include "controller/take_command.h"

namespace {

constexpr char kInputEnded[] = "standard input has ended; the programs were hung up";

int Fail(ChildSession& session, const std::string& line, int code) {
  session.Finish();
  std::fprintf(stderr, "wendix: %s\n", line.c_str());
  return code;
}

// Ends wendix after a child that failed or after a stop request.
int ChildFailed(ChildSession& session, const char* name, int status) {
  if (session.StopSignal() != 0) {
    session.Finish();
    return 128 + session.StopSignal();
  }
  if (session.InputEnded()) return Fail(session, kInputEnded, 1);
  if (!session.Failure().empty()) return Fail(session, std::string(name) + " was ended: " + session.Failure(), 1);
  if (status == -1) return Fail(session, std::string("cannot start ") + name, 127);
  return Fail(session, std::string(name) + " ended with " + DescribeEnd(status), EndCode(status));
}

bool Succeeded(int status) { return status != -1 && EndCode(status) == 0; }

}  // namespace

int RunController(const WendixOptions& options, ChildSession& session) {
  std::string self = SelfDirectory();
  std::string kesto = ProgramBeside(self, "kesto");
  std::string grallo = ProgramBeside(self, "grallo");
  if (kesto.empty()) return Fail(session, "no kesto beside wendix in " + self, 127);
  if (grallo.empty()) return Fail(session, "no grallo beside wendix in " + self, 127);

  std::vector<std::string> host = HostEnvironment();
  std::vector<std::string> menuEnv;
  std::string problem;
  if (!BuildMenuEnvironment(host, self, menuEnv, problem)) {
    return Fail(session, problem, 1);
  }

  int blockFd = -1;
  MenuBlock* block = OwnMenuBlock(blockFd);
  if (block == nullptr) return Fail(session, "cannot create the MenuBlock", 1);
  if (options.Talk) block->Flag |= kTalk;
  const std::string fd = std::to_string(blockFd);

  ChildLaunch loader;
  loader.Args = {kesto, kCallerMarker, fd, "0"};
  loader.Args.insert(loader.Args.end(), options.KestoArgs.begin(), options.KestoArgs.end());
  loader.Env = menuEnv;
  loader.InheritFds = {blockFd};
  int status = -1;
  if (!session.Run(loader, ChildRole::Loader, status) || !Succeeded(status)) {
    return ChildFailed(session, "kesto", status);
  }

  for (;;) {
    // A configuration file may carry End set; after the run it means Quit.
    block->Flag &= static_cast<uint8_t>(~kEnd);
    ChildLaunch menu;
    menu.Args = {grallo, kCallerMarker, fd, "0"};
    menu.Env = menuEnv;
    menu.InheritFds = {blockFd};
    if (!session.Run(menu, ChildRole::Menu, status) || !Succeeded(status)) {
      return ChildFailed(session, "grallo", status);
    }
    if (block->Flag & kEnd) break;

    std::string command = TakeCommand(*block);
    if (command.empty()) continue;
    ChildLaunch run;
    run.Args = InterpreterCommand(command, host);
    run.SearchPath = true;
    run.Env = host;
    // The command's own end (any exit code or signal) is the user's business.
    if (!session.Run(run, ChildRole::Command, status)) {
      if (session.StopSignal() != 0) {
        session.Finish();
        return 128 + session.StopSignal();
      }
      if (session.InputEnded()) return Fail(session, kInputEnded, 1);
      if (!session.Failure().empty()) return Fail(session, "the command was ended: " + session.Failure(), 1);
    }
  }
  session.Finish();
  return 0;
}
