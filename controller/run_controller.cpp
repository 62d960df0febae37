#include "controller/run_controller.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/cp895.h"
#include "common/menu_block.h"
#include "controller/environment_list.h"
#include "controller/menu_environment.h"
#include "controller/menu_reload.h"
#include "platform/block_mapping.h"
#include "platform/menu_note.h"
#include "platform/program_help.h"
#include "platform/start_up.h"
#include "terminal/terminal_console.h"

// ---- The command line ----

const char kWendixHelp[] =
    "Usage: wendix [OPTION]... [--] [KESTO-ARGUMENT]...\n"
    "Shows the command menu over the terminal's screen and runs the command of\n"
    "each Item chosen, until Quit.\n"
    "\n"
    "  --talk      set Talk: kesto and grallo show their messages, F2 says where\n"
    "              it saved, and Shift-F1 edits the help screen\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "  --          end of wendix's options: every word after it goes to kesto\n"
    "\n"
    "KESTO-ARGUMENTs, handed to kesto, which loads the menu:\n"
    "  &FILE       the menu file to load; a name that is not found is looked for\n"
    "              in the menu directory\n"
    "  /SWITCH     ignored\n"
    "  PARAM       the positional parameters %1 to %7 of the menu lines\n"
    "\n"
    "With nothing set the menu comes from $XDG_CONFIG_HOME/wendix/menu.cfg (else\n"
    "~/.config/wendix/menu.cfg), a copy of the example menu at first use, and F2\n"
    "saves it there. MenuCfg, TMP, Grallo and Wendixdir win when set; COMSPEC\n"
    "names the program that runs the commands (else /bin/sh).\n"
    "\n"
    "Exit status: 0 after Quit; 1 when wendix cannot start (no terminal, no safe\n"
    "per-user place); 2 wrong usage; 127 kesto or grallo missing beside wendix;\n"
    "otherwise the exit code of the kesto or grallo that failed (128 + N when\n"
    "signal N ended it).\n"
    "\n"
    "The keys of the menu: wendix(1). The menu files: wendix-menu(5).\n";

WendixOptions ParseWendixArgs(int argc, char** argv) {
  WendixOptions o;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    }
    if (std::strcmp(argv[i], "--talk") == 0) {
      o.Talk = true;
    } else if (std::strcmp(argv[i], "--help") == 0) {
      o.Action = WendixAction::kHelp;
      return o;
    } else if (std::strcmp(argv[i], "--version") == 0) {
      o.Action = WendixAction::kVersion;
      return o;
    } else {
      o.Action = WendixAction::kUsageError;
      o.Problem = std::string("unrecognized option '") + argv[i] + "'";
      return o;
    }
  }
  for (; i < argc; ++i) o.KestoArgs.emplace_back(argv[i]);
  return o;
}

bool AnswerBeforeTheMenu(const WendixOptions& options, int& code) {
  switch (options.Action) {
    case WendixAction::kHelp:
      PrintHelp(kWendixHelp);
      code = 0;
      return true;
    case WendixAction::kVersion:
      PrintVersion("wendix");
      code = 0;
      return true;
    case WendixAction::kUsageError:
      std::fprintf(stderr, "wendix: %s\nTry 'wendix --help'.\n", options.Problem.c_str());
      code = 2;
      return true;
    case WendixAction::kRun:
      break;
  }
  // Drawn into a file or fed keys from one, the menu would be lost: the
  // screen blank, the terminal's answers in the file.
  const char* notTerminal = !::isatty(0) ? "standard input" : !::isatty(1) ? "standard output" : nullptr;
  if (notTerminal != nullptr) {
    std::fprintf(stderr,
                 "wendix: %s is not a terminal; the menu needs one (start wendix in a terminal, "
                 "without redirecting its input or output)\n",
                 notTerminal);
    code = 1;
    return true;
  }
  // A terminal the menu cannot be drawn on: said at once, nothing started.
  const std::string problem = MenuTerminalProblem(std::getenv("TERM"));
  if (problem.empty()) return false;
  std::fprintf(stderr, "wendix: %s\n", problem.c_str());
  code = 1;
  return true;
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

// The environment of kesto or grallo: the menu's, the note's descriptor
// (when there is a note) and, for grallo, the encoding F2 writes in and the
// Controller's line for the user, when there is one.
std::vector<std::string> ChildEnv(const std::vector<std::string>& menuEnv, int noteFd,
                                  const MenuEncoding* encoding, const std::string& notice = "") {
  std::vector<std::string> env = menuEnv;
  if (noteFd >= 0) SetEnvEntry(env, kMenuNoteVar, std::to_string(noteFd));
  if (encoding != nullptr) SetEnvEntry(env, kMenuEncodingVar, MenuEncodingName(*encoding));
  if (!notice.empty()) SetEnvEntry(env, kMenuNoticeVar, notice);
  return env;
}

// How the Controller loads the menu again after an edit.
struct Reloader {
  std::string Kesto;
  std::vector<std::string> KestoArgs;
  std::vector<std::string> MenuEnv;
  int NoteFd = -1;
  int ScratchFd = -1;           // a second block, made at the first reload
  MenuBlock* Scratch = nullptr;
};

// Runs kesto with args on the block at blockFd (the note cleared first)
// and gives what its note says; status is kesto's wait status. False when
// the session ended meanwhile, or kesto could not start.
bool RunKesto(ChildSession& session, const Reloader& r, int blockFd,
              const std::vector<std::string>& args, int& status, LoadNote& note) {
  ChildLaunch loader;
  loader.Args = {r.Kesto, kCallerMarker, std::to_string(blockFd), "0"};
  loader.Args.insert(loader.Args.end(), args.begin(), args.end());
  loader.Env = ChildEnv(r.MenuEnv, r.NoteFd, nullptr);
  loader.InheritFds = {blockFd};
  if (r.NoteFd >= 0) loader.InheritFds.push_back(r.NoteFd);
  ClearMenuNote(r.NoteFd);
  status = -1;
  const bool ran = session.Run(loader, ChildRole::kLoader, status);
  note = ReadLoadNote(r.NoteFd);
  return ran;
}

// The first load. When kesto stops on the menu's file (a header value that
// is no number, a read error), the file is left as it is and the example
// menu beside wendix is loaded instead, with the one line in `notice` that
// names the file, the line and the reason and says so. False, with wendix's
// exit code in `code` and its message out, when no menu could be loaded.
bool LoadFirstMenu(ChildSession& session, const Reloader& r, int blockFd, MenuBlock& block,
                   const std::string& selfDir, LoadNote& loaded, std::string& notice, int& code) {
  int status = -1;
  const bool ran = RunKesto(session, r, blockFd, r.KestoArgs, status, loaded);
  if (ran && Succeeded(status)) return true;
  const bool stoppedOnFile =
      ran && status != -1 && WIFEXITED(status) && loaded.Loaded && loaded.Failed;
  if (!stoppedOnFile) {
    code = ChildFailed(session, "kesto", status);
    return false;
  }
  const std::string failed = LoadErrorText(loaded);
  const std::string examples = FindExampleMenuDir(selfDir);
  const std::string example = examples.empty() ? std::string() : examples + "/standard.cfg";
  if (!example.empty() && example != loaded.Path) {
    // A fresh block, as the first load had it, but for Talk.
    const uint8_t talk = block.Flag & kTalk;
    std::memset(&block, 0, kMenuBlockSize);
    block.Flag = talk;
    int exampleStatus = -1;
    LoadNote note;
    std::string why;
    if (!RunKesto(session, r, blockFd, ReloadArgs(example, r.KestoArgs), exampleStatus, note)) {
      code = ChildFailed(session, "kesto", exampleStatus);
      return false;
    }
    if (ReloadTaken(example, note, exampleStatus == -1 ? 127 : EndCode(exampleStatus), why)) {
      loaded = note;
      notice = "wendix: " + failed + "; started with the example menu instead, the file is left as it is";
      session.ShowLine(notice);
      return true;
    }
  }
  code = Fail(session, failed, EndCode(status));
  return false;
}

// When the menu's file or F2's target changed on disk, kesto loads it again
// into a copy of the block; the menu takes the copy only when the file
// loaded without error, else it stays and one line says why. False when
// the session ended meanwhile (the caller ends wendix).
bool ReloadChangedMenu(ChildSession& session, Reloader& r, MenuBlock& block, MenuFiles& files,
                       std::string& notice) {
  const std::string path = ChangedMenuFile(files);
  if (path.empty()) return true;
  NoteSeen(files);
  if (r.Scratch == nullptr) r.Scratch = OwnMenuBlock(r.ScratchFd);
  if (r.Scratch == nullptr) return true;  // no second block: the menu stays
  std::memcpy(r.Scratch, &block, kMenuBlockSize);
  int status = -1;
  LoadNote note;
  if (!RunKesto(session, r, r.ScratchFd, ReloadArgs(path, r.KestoArgs), status, note)) {
    if (session.StopSignal() != 0 || session.InputEnded() || !session.Failure().empty()) return false;
  }
  std::string why;
  if (!ReloadTaken(path, note, status == -1 ? 127 : EndCode(status), why)) {
    session.ShowLine(why);
    notice = why;
    return true;
  }
  std::memcpy(&block, r.Scratch, kMenuBlockSize);
  NoteLoad(files, note);
  return true;
}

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

  // kesto and grallo tell the Controller of the menu's file in a note; without
  // one the menu works as ever, only it is not loaded again after an edit.
  Reloader reloader;
  reloader.Kesto = kesto;
  reloader.KestoArgs = options.KestoArgs;
  reloader.MenuEnv = menuEnv;
  reloader.NoteFd = CreateMenuNote();
  std::vector<int> inherit = {blockFd};
  if (reloader.NoteFd >= 0) inherit.push_back(reloader.NoteFd);

  // A line of wendix's own for the user goes to the next menu too, which
  // shows it until the first key: the window may cover it in the output.
  std::string notice;
  LoadNote first;
  int code = 0;
  if (!LoadFirstMenu(session, reloader, blockFd, *block, self, first, notice, code)) return code;
  MenuFiles files;
  files.Target = MenuTargetPath(menuEnv);
  NoteLoad(files, first);

  int status = -1;
  for (bool firstMenu = true;; firstMenu = false) {
    // After a command, an edit made from the menu shows at once.
    if (!firstMenu && !ReloadChangedMenu(session, reloader, *block, files, notice)) {
      return ChildFailed(session, "kesto", -1);
    }
    // A configuration file may carry End set; after the run it means Quit.
    block->Flag &= static_cast<uint8_t>(~kEnd);
    ChildLaunch menu;
    menu.Args = {grallo, kCallerMarker, fd, "0"};
    menu.Env = ChildEnv(menuEnv, reloader.NoteFd, &files.Encoding, notice);
    menu.InheritFds = inherit;
    notice.clear();
    ClearMenuNote(reloader.NoteFd);
    if (!session.Run(menu, ChildRole::kMenu, status) || !Succeeded(status)) {
      return ChildFailed(session, "grallo", status);
    }
    std::string saved;
    if (ReadSaveNote(reloader.NoteFd, saved)) NoteSave(files, saved);
    if (block->Flag & kEnd) break;

    std::string command = TakeCommand(*block);
    if (command.empty()) continue;
    ChildLaunch run;
    run.Args = InterpreterCommand(command, host);
    run.SearchPath = true;
    run.Env = host;
    // The command's own end (any exit code or signal) is the user's business.
    if (!session.Run(run, ChildRole::kCommand, status)) {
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
