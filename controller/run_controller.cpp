#include "controller/run_controller.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "common/menu_block.h"
#include "controller/environment_list.h"
#include "controller/menu_environment.h"
#include "platform/block_mapping.h"
#include "platform/cp895.h"
#include "platform/start_up.h"

// ---- The command line ----

WendixOptions ParseWendixArgs(int argc, char** argv) {
  WendixOptions o;
  int i = 1;
  if (i < argc && std::strcmp(argv[i], "--talk") == 0) {
    o.Talk = true;
    ++i;
  }
  for (; i < argc; ++i) o.KestoArgs.emplace_back(argv[i]);
  return o;
}

// ---- The run ----

namespace {

constexpr char kInputEnded[] = "standard input has ended; the programs were hung up";

// Puts the terminal back, writes "wendix: line" to standard error and
// gives code back as wendix's exit code.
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

// A child that started and ended with exit code 0.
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

// ---- Its steps ----

MenuBlock* OwnMenuBlock(int& fd) {
  fd = ::memfd_create("menublock", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  if (::ftruncate(fd, static_cast<off_t>(kMenuBlockSize)) != 0) {
    ::close(fd);
    fd = -1;
    return nullptr;
  }
  std::string why;
  MenuBlock* block = MapMenuBlock(fd, 0, why);
  if (block == nullptr) {
    ::close(fd);
    fd = -1;
  }
  return block;
}

std::string TakeCommand(const MenuBlock& block) {
  const uint8_t* text = block.CommandLine;
  size_t n = block.CommandLineLen;
  if (n >= 3 && text[0] == '/' && text[1] == 'C' && text[2] == ' ') {
    text += 3;
    n -= 3;
  }
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == 0) {
      n = i;
      break;
    }
  }
  bool blank = true;
  for (size_t i = 0; i < n && blank; ++i) blank = text[i] == ' ';
  if (blank) return std::string();
  return Cp895ToUtf8(text, n, /*glyphs=*/false);
}

std::vector<std::string> InterpreterCommand(const std::string& command,
                                            const std::vector<std::string>& env) {
  std::string comspec;
  FindEnvEntry(env, "COMSPEC", comspec);
  return {comspec.empty() ? std::string("/bin/sh") : comspec, "-c", command};
}
