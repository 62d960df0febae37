#include "controller/run_controller.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "common/cp895.h"
#include "common/menu_block.h"
#include "controller/environment_list.h"
#include "controller/menu_environment.h"
#include "controller/menu_reload.h"
#include "controller/shell_session.h"
#include "controller/working_directory.h"
#include "platform/block_mapping.h"
#include "platform/menu_note.h"
#include "platform/messages.h"
#include "platform/program_help.h"
#include "platform/start_up.h"
#include "platform/std_output.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_console.h"

// ---- The command line ----

// xgettext:no-c-format
const char* const kWendixHelp = TrId(
    "Usage: wendix [OPTION]... [--] [KESTO-ARGUMENT]...\n"
    "Shows the command menu over the terminal's screen and runs the command of\n"
    "each Item chosen, until Quit.\n"
    "\n"
    "  --talk      set Talk: kesto and grallo show their messages on standard\n"
    "              output, and Shift-F1 edits the help screen\n"
    "  --print     show the menu once and print the command of the Item chosen\n"
    "              instead of running it (exit status 0; Quit: 1, nothing printed)\n"
    "  --cwd-file FILE\n"
    "              write the directory the last command ended in to FILE, for\n"
    "              the shell to follow (see share/wendix/shell/)\n"
    "  --shell     run your shell ($SHELL, else /bin/sh) inside wendix and show\n"
    "              the menu over it at a key; an Item's command is typed into\n"
    "              the shell; the shell's exit ends wendix with its exit status\n"
    "  --hot-key KEY\n"
    "              with --shell: the key that shows the menu (F3-F10, F12,\n"
    "              Ctrl-X); else WENDIX_HOT_KEY, else F12; pressed twice it\n"
    "              reaches the program\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "  --          end of wendix's options: every word after it goes to kesto\n"
    "\n"
    "KESTO-ARGUMENTs, handed to kesto, which loads the menu:\n"
    "  &FILE       the menu file to load, which F2 saves when it is yours to\n"
    "              replace; a name that is not found is looked for in the menu\n"
    "              directory\n"
    "  /SWITCH     ignored\n"
    "  PARAM       the positional parameters %1 to %7 of the menu lines\n"
    "\n"
    "With nothing set the menu comes from $XDG_CONFIG_HOME/wendix/menu.cfg (else\n"
    "~/.config/wendix/menu.cfg), a copy of the example menu at first use, and F2\n"
    "saves it there. MenuCfg, TMP, Grallo and Wendixdir win when set; COMSPEC\n"
    "names the program that runs the commands (else /bin/sh). A `cd` in a command\n"
    "stays for the menu and the commands after it; `export` does not.\n"
    "\n"
    "With --shell, Quit hides the menu until the key; the exit status is the\n"
    "shell's.\n"
    "\n"
    "Exit status: 0 after Quit; 1 when wendix cannot start (no terminal, no safe\n"
    "per-user place); 2 wrong usage; 127 kesto or grallo missing beside wendix;\n"
    "otherwise the exit code of the kesto or grallo that failed (128 + N when\n"
    "signal N ended it).\n"
    "\n"
    "The keys of the menu: wendix(1). The menu files: wendix-menu(5).\n");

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
    } else if (std::strcmp(argv[i], "--print") == 0) {
      o.Print = true;
    } else if (std::strcmp(argv[i], "--cwd-file") == 0 || std::strncmp(argv[i], "--cwd-file=", 11) == 0) {
      const bool joined = argv[i][10] == '=';
      if (!joined && i + 1 >= argc) {
        o.Action = WendixAction::kUsageError;
        o.Problem = Tr("option '--cwd-file' requires an argument");
        return o;
      }
      o.CwdFile = joined ? argv[i] + 11 : argv[++i];
      if (o.CwdFile.empty()) {
        o.Action = WendixAction::kUsageError;
        o.Problem = Tr("option '--cwd-file' needs a file name");
        return o;
      }
    } else if (std::strcmp(argv[i], "--shell") == 0) {
      o.Shell = true;
    } else if (std::strcmp(argv[i], "--hot-key") == 0 || std::strncmp(argv[i], "--hot-key=", 10) == 0) {
      const bool joined = argv[i][9] == '=';
      if (!joined && i + 1 >= argc) {
        o.Action = WendixAction::kUsageError;
        o.Problem = Tr("option '--hot-key' requires an argument");
        return o;
      }
      o.HotKeyName = joined ? argv[i] + 10 : argv[++i];
      KeyCode key = 0;
      if (!KeyOfName(o.HotKeyName.c_str(), key)) {
        o.Action = WendixAction::kUsageError;
        o.Problem = "'" + o.HotKeyName + Tr("' names no key for '--hot-key' (F3 to F10, F12, Ctrl-X)");
        return o;
      }
      o.HotKey = key;
    } else if (std::strcmp(argv[i], "--help") == 0) {
      o.Action = WendixAction::kHelp;
      return o;
    } else if (std::strcmp(argv[i], "--version") == 0) {
      o.Action = WendixAction::kVersion;
      return o;
    } else {
      o.Action = WendixAction::kUsageError;
      o.Problem = std::string(Tr("unrecognized option '")) + argv[i] + "'";
      return o;
    }
  }
  for (; i < argc; ++i) o.KestoArgs.emplace_back(argv[i]);
  if (o.Shell && o.Print) {
    o.Action = WendixAction::kUsageError;
    o.Problem = Tr("options '--shell' and '--print' exclude each other");
  } else if (!o.Shell && !o.HotKeyName.empty()) {
    o.Action = WendixAction::kUsageError;
    o.Problem = Tr("option '--hot-key' goes with '--shell'");
  }
  return o;
}

namespace {

// The controlling terminal, opened by its own name where a standard
// descriptor leads to it (the name tmux knows the pane by; a descriptor
// opened as /dev/tty is known by that name only), else as /dev/tty.
int OpenControllingTerminal() {
  const pid_t session = ::getsid(0);
  for (int fd = 0; fd < 3; ++fd) {
    if (!::isatty(fd) || ::tcgetsid(fd) != session) continue;
    const char* name = ::ttyname(fd);
    if (name == nullptr || std::strcmp(name, "/dev/tty") == 0) continue;
    const int named = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (named >= 0 && ::tcgetsid(named) == session) return named;
    if (named >= 0) ::close(named);
  }
  return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

bool AnswerBeforeTheMenu(WendixOptions& options, int& code) {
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
      WriteHostText(2, "wendix: " + options.Problem + "\n" + Tr("Try 'wendix --help'.") + "\n");
      code = 2;
      return true;
    case WendixAction::kRun:
      break;
  }
  if (options.Shell) {
    if (InsideShellSession()) {
      // The rc file read again by the shell of a session: that shell goes on.
      WriteHostText(2, std::string("wendix: ") + Tr("this shell already runs inside wendix --shell; no second session starts") + "\n");
      code = 1;
      return true;
    }
    if (options.HotKeyName.empty()) {
      const char* named = std::getenv("WENDIX_HOT_KEY");
      KeyCode key = 0;
      if (named != nullptr && named[0] != 0 && KeyOfName(named, key)) {
        options.HotKeyName = named;
        options.HotKey = key;
      } else {
        if (named != nullptr && named[0] != 0) {
          WriteHostText(2, std::string("wendix: WENDIX_HOT_KEY=") + named + Tr(" names no key; F12 shows the menu") + "\n");
        }
        options.HotKeyName = kDefaultHotKey;
        KeyOfName(kDefaultHotKey, key);
        options.HotKey = key;
      }
    }
  }
  if (options.Print) {
    // The menu goes where the user is, whatever standard output carries.
    const int tty = OpenControllingTerminal();
    if (tty < 0) {
      WriteHostText(2, std::string("wendix: ") + Tr("no controlling terminal to show the menu on (/dev/tty: ") +
                           std::strerror(errno) + ")\n");
      code = 1;
      return true;
    }
    options.PrintFd = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (options.PrintFd < 0 || ::dup2(tty, 0) < 0 || ::dup2(tty, 1) < 0) {
      WriteHostText(2, std::string("wendix: ") + Tr("cannot take the terminal: ") + std::strerror(errno) + "\n");
      code = 1;
      return true;
    }
    ::close(tty);
  }
  // Drawn into a file or fed keys from one, the menu would be lost: the
  // screen blank, the terminal's answers in the file.
  const char* notTerminal = !::isatty(0) ? Tr("standard input") : !::isatty(1) ? Tr("standard output") : nullptr;
  if (notTerminal != nullptr) {
    WriteHostText(2, std::string("wendix: ") + notTerminal +
                         Tr(" is not a terminal; the menu needs one (start wendix in a terminal, "
                            "without redirecting its input or output)") + "\n");
    code = 1;
    return true;
  }
  // A terminal the menu cannot be drawn on: said at once, nothing started.
  const std::string problem = MenuTerminalProblem(std::getenv("TERM"));
  if (problem.empty()) return false;
  WriteHostText(2, "wendix: " + problem + "\n");
  code = 1;
  return true;
}

namespace {

// The user's shell: $SHELL, else /bin/sh.
std::string UserShell() {
  const char* shell = std::getenv("SHELL");
  return shell != nullptr && shell[0] != 0 ? std::string(shell) : std::string("/bin/sh");
}

}  // namespace

bool InsideShellSession() {
  const char* session = std::getenv(kShellSessionVar);
  return session != nullptr && session[0] != 0;
}

int ExecShellAlone() {
  const std::string shell = UserShell();
  ::setenv(kShellSessionVar, "none", 1);
  char* argv[] = {const_cast<char*>(shell.c_str()), nullptr};
  if (shell.find('/') != std::string::npos) {
    ::execv(shell.c_str(), argv);
  } else {
    ::execvp(shell.c_str(), argv);
  }
  WriteHostText(2, std::string("wendix: ") + Tr("cannot start the shell ") + shell + ": " + std::strerror(errno) + "\n");
  return 127;
}

// ---- The run ----

namespace {

constexpr const char* kInputEnded = TrId("standard input has ended; the programs were hung up");

// Puts the terminal back, writes "wendix: line" to standard error and
// gives code back as wendix's exit code.
int Fail(ChildSession& session, const std::string& line, int code) {
  session.Finish();
  WriteHostText(2, "wendix: " + line + "\n");
  return code;
}

// Ends wendix after a child that failed or after a stop request.
int ChildFailed(ChildSession& session, const char* name, int status) {
  if (session.StopSignal() != 0) {
    session.Finish();
    return 128 + session.StopSignal();
  }
  if (session.InputEnded()) return Fail(session, Tr(kInputEnded), 1);
  if (!session.Failure().empty()) return Fail(session, std::string(name) + Tr(" was ended: ") + session.Failure(), 1);
  if (status == -1) return Fail(session, std::string(Tr("cannot start ")) + name, 127);
  return Fail(session, std::string(name) + Tr(" ended with ") + DescribeEnd(status), EndCode(status));
}

// A child that started and ended with exit code 0.
bool Succeeded(int status) { return status != -1 && EndCode(status) == 0; }

// The environment of kesto or grallo: the menu's and the note's descriptor
// (when there is a note); for grallo (given the files) also what F2 does:
// its target in MenuCfg when that is the file named with "&", the encoding
// it writes in, its refusal while a file failed to load, the file whose old
// contents it keeps before its first save; and the Controller's lines for
// the user, when there are some.
std::vector<std::string> ChildEnv(const std::vector<std::string>& menuEnv, int noteFd,
                                  const MenuFiles* files, const std::string& notice = "") {
  std::vector<std::string> env = menuEnv;
  if (noteFd >= 0) SetEnvEntry(env, kMenuNoteVar, std::to_string(noteFd));
  if (files != nullptr) {
    if (files->Target != MenuTargetPath(menuEnv)) SetEnvEntry(env, "MENUCFG", files->Target);
    SetEnvEntry(env, kMenuEncodingVar, MenuEncodingName(files->Encoding));
    const std::string refusal = SaveRefusalLines(*files);
    if (!refusal.empty()) SetEnvEntry(env, kSaveRefusedVar, refusal);
    if (!files->Saved) SetEnvEntry(env, kKeepOldVar, files->Target);
  }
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

// The first load, as kesto's note tells it in `attempt`; `loaded` is the
// menu's. When kesto stops on the menu's file (a header value that
// is no number, a read error), the file is left as it is and the example
// menu beside wendix is loaded instead, with the one line in `notice` that
// names the file, the line and the reason and says so. A file named with
// "&" that could not be opened, and a file that loaded with an error, are
// named in `notice` too. False, with wendix's exit code in `code` and its
// message out, when no menu could be loaded.
bool LoadFirstMenu(ChildSession& session, const Reloader& r, int blockFd, MenuBlock& block,
                   const std::string& selfDir, LoadNote& attempt, LoadNote& loaded,
                   std::string& notice, int& code) {
  int status = -1;
  const bool ran = RunKesto(session, r, blockFd, r.KestoArgs, status, attempt);
  loaded = attempt;
  if (ran && Succeeded(status)) {
    // The user's line the menu left out, or the file the menu came from
    // instead of the one named: said before the menu, which F2 keeps.
    std::vector<std::string> lines;
    if (attempt.Loaded && attempt.Failed) lines.push_back("wendix: " + LoadErrorText(attempt));
    const std::string named = NamedFileNotice(attempt);
    if (!named.empty()) lines.push_back(named);
    for (const std::string& line : lines) {
      session.ShowLine(line);
      notice += (notice.empty() ? "" : "\n") + line;
    }
    return true;
  }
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
      notice = "wendix: " + failed + Tr("; started with the example menu instead, the file is left as it is");
      session.ShowLine(notice);
      const std::string named = NamedFileNotice(attempt);
      if (!named.empty()) {
        session.ShowLine(named);
        notice += "\n" + named;
      }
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
    NoteReloadRefused(files, path, note);
    session.ShowLine(why);
    notice = why;
    return true;
  }
  std::memcpy(&block, r.Scratch, kMenuBlockSize);
  NoteLoad(files, note);
  return true;
}

// Follows the commands to dir; the environments given get its PWD.
void FollowInto(WorkingDirectory& wd, const std::string& dir,
                std::initializer_list<std::vector<std::string>*> envs, std::string& moved) {
  if (!FollowDirectory(wd, dir, moved)) return;
  for (std::vector<std::string>* env : envs) SetPwdEntry(*env, wd.Path);
}

// --print: the command chosen goes out after the terminal is put back,
// without the blanks that fill its Items' text to their width: on the
// prompt's line the cursor lands behind the last character.
int PrintCommand(ChildSession& session, const WendixOptions& options, const std::string& command) {
  session.Finish();
  const std::string line = command.substr(0, command.find_last_not_of(' ') + 1) + "\n";
  if (WriteAll(options.PrintFd, line.data(), line.size())) return 0;
  WriteHostText(2, std::string("wendix: ") + Tr("cannot print the command: ") + std::strerror(errno) + "\n");
  return 1;
}

// The end of the shell's session (AwaitMenu said so): the shell's exit code,
// or wendix's for what ended the session; the last directory followed.
int EndShellSession(ChildSession& session, ShellSession& shell, WorkingDirectory& wd, int status) {
  std::string moved;
  FollowDirectory(wd, shell.ShellDirectory(), moved);
  if (session.StopSignal() != 0) {
    session.Finish();
    return 128 + session.StopSignal();
  }
  if (session.InputEnded()) return Fail(session, kInputEnded, 1);
  if (!session.Failure().empty()) return Fail(session, Tr("the shell was ended: ") + session.Failure(), 1);
  session.Finish();
  return status == -1 ? 1 : EndCode(status);
}

// Whether a menu that failed leaves the session as it was: around the
// shell, while nothing asked wendix to end.
bool SessionGoesOn(const ChildSession& session, const ShellSession* shell) {
  return shell != nullptr && session.StopSignal() == 0 && !session.InputEnded() && session.Failure().empty();
}

// The whole session, in the working directory wd.
int RunMenus(const WendixOptions& options, ChildSession& session, WorkingDirectory& wd, ShellSession* shell) {
  std::string self = SelfDirectory();
  std::string kesto = ProgramBeside(self, "kesto");
  std::string grallo = ProgramBeside(self, "grallo");
  if (kesto.empty()) return Fail(session, Tr("no kesto beside wendix in ") + self, 127);
  if (grallo.empty()) return Fail(session, Tr("no grallo beside wendix in ") + self, 127);

  std::vector<std::string> host = HostEnvironment();
  std::string moved;  // a directory left for its parent
  ReadStartDirectory(wd, host, options.CwdFile, moved);
  std::vector<std::string> menuEnv;
  std::string problem;
  if (!BuildMenuEnvironment(host, self, menuEnv, problem)) {
    return Fail(session, problem, 1);
  }
  // A `cd` in a command must not move what kesto loads and F2 writes.
  MakeMenuPathsAbsolute(menuEnv, wd.Start);

  int blockFd = -1;
  MenuBlock* block = OwnMenuBlock(blockFd);
  if (block == nullptr) return Fail(session, Tr("cannot create the MenuBlock"), 1);
  if (options.Talk) block->Flag |= kTalk;
  const std::string fd = std::to_string(blockFd);

  // kesto and grallo tell the Controller of the menu's file in a note; without
  // one the menu works as ever, only it is not loaded again after an edit.
  Reloader reloader;
  reloader.Kesto = kesto;
  reloader.KestoArgs = AbsoluteKestoArgs(options.KestoArgs, wd.Start);
  reloader.MenuEnv = menuEnv;
  reloader.NoteFd = CreateMenuNote();
  std::vector<int> inherit = {blockFd};
  if (reloader.NoteFd >= 0) inherit.push_back(reloader.NoteFd);
  // Where each command tells the directory it ended in.
  DirectoryReport report;
  OpenDirectoryReport(report);

  // A line of wendix's own for the user goes to the next menu too, which
  // shows it until the first key: the window may cover it in the output.
  std::string notice;
  if (!moved.empty()) {
    session.ShowLine(moved);
    notice = moved;
  }
  LoadNote attempt, first;
  int code = 0;
  if (!LoadFirstMenu(session, reloader, blockFd, *block, self, attempt, first, notice, code)) {
    return code;
  }
  attempt.Path = AbsolutePath(attempt.Path, wd.Start);
  first.Path = AbsolutePath(first.Path, wd.Start);
  // F2 saves to the file named with "&" where it may, else to the working
  // file; never over a file that failed to load with another menu.
  MenuFiles files;
  files.Target = ChooseSaveTarget(attempt, menuEnv, FindExampleMenuDir(self));
  NoteLoad(files, first);
  if (attempt.Loaded && attempt.Failed) NoteLoadFailed(files, attempt);

  if (shell != nullptr) {
    // The shell starts on the screen kesto wrote to, where wendix started.
    std::vector<std::string> env = host;
    SetEnvEntry(env, kShellSessionVar, std::to_string(::getpid()));
    SetPwdEntry(env, wd.Path);
    if (!shell->StartShell(UserShell(), env)) return Fail(session, Tr("cannot start the shell ") + UserShell(), 127);
  }

  int status = -1;
  for (bool firstMenu = true;; firstMenu = false) {
    if (shell != nullptr) {
      // Until the hot key, or until a command typed in has run; the menu
      // starts where the shell is.
      int end = -1;
      if (!shell->AwaitMenu(end)) return EndShellSession(session, *shell, wd, end);
      moved.clear();
      FollowInto(wd, shell->ShellDirectory(), {&host, &menuEnv, &reloader.MenuEnv}, moved);
      if (!moved.empty()) notice += (notice.empty() ? "" : "\n") + moved;
    }
    // After a command, an edit made from the menu shows at once.
    if ((!firstMenu || shell != nullptr) && !ReloadChangedMenu(session, reloader, *block, files, notice)) {
      return ChildFailed(session, "kesto", -1);
    }
    // A configuration file may carry End set; after the run it means Quit.
    block->Flag &= static_cast<uint8_t>(~kEnd);
    ChildLaunch menu;
    menu.Args = {grallo, kCallerMarker, fd, "0"};
    menu.Env = ChildEnv(menuEnv, reloader.NoteFd, &files, notice);
    menu.InheritFds = inherit;
    notice.clear();
    ClearMenuNote(reloader.NoteFd);
    if (!session.Run(menu, ChildRole::kMenu, status) || !Succeeded(status)) {
      if (!SessionGoesOn(session, shell)) return ChildFailed(session, "grallo", status);
      // The user's shell stays; the next menu says what became of this one.
      notice = status == -1 ? std::string("wendix: ") + Tr("cannot start ") + "grallo"
                            : std::string("wendix: grallo") + Tr(" ended with ") + DescribeEnd(status);
      continue;
    }
    std::string saved;
    if (ReadSaveNote(reloader.NoteFd, saved)) NoteSave(files, saved);
    // Around the shell, Quit hides the menu until the hot key.
    if (block->Flag & kEnd) {
      if (shell != nullptr) continue;
      break;
    }

    std::string command = TakeCommand(*block);
    if (command.empty()) {
      if (shell != nullptr) shell->ShowMenuSoon();
      continue;
    }
    if (options.Print) return PrintCommand(session, options, command);
    if (shell != nullptr) {
      // Typed in as keys; the menu shows again once it has run, or at once
      // with the line why when it could not be typed in.
      std::string why;
      if (!shell->TypeCommand(command, why)) {
        notice = why;
        shell->ShowMenuSoon();
      }
      continue;
    }
    // The directory may have gone while the menu showed.
    moved.clear();
    FollowInto(wd, wd.Path, {&host, &menuEnv, &reloader.MenuEnv}, moved);
    if (!moved.empty()) session.ShowLine(moved);
    ChildLaunch run;
    const bool reporting = ClearDirectoryReport(report);
    run.Args = InterpreterCommand(command, host, reporting ? report.Name : std::string());
    run.SearchPath = true;
    run.Env = host;
    // The command's own end (any exit code or signal) is the user's business;
    // where it ended is where the next one starts, also when it was ended.
    const bool ran = session.Run(run, ChildRole::kCommand, status);
    std::string reported;
    if (!reporting || !ReadDirectoryReport(report, reported)) reported = wd.Path;
    moved.clear();
    FollowInto(wd, reported, {&host, &menuEnv, &reloader.MenuEnv}, moved);
    if (!moved.empty()) {
      session.ShowLine(moved);
      notice = moved;
    }
    if (!ran) {
      if (session.StopSignal() != 0) {
        session.Finish();
        return 128 + session.StopSignal();
      }
      if (session.InputEnded()) return Fail(session, Tr(kInputEnded), 1);
      if (!session.Failure().empty()) return Fail(session, Tr("the command was ended: ") + session.Failure(), 1);
    }
  }
  session.Finish();
  return options.Print ? 1 : 0;
}

}  // namespace

int RunController(const WendixOptions& options, ChildSession& session, ShellSession* shell) {
  WorkingDirectory wd;
  const int code = RunMenus(options, session, wd, shell);
  // The last word on where the user is: after every way out.
  std::string problem;
  if (!WriteCwdFile(wd, problem)) WriteHostText(2, problem + "\n");
  return code;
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
                                            const std::vector<std::string>& env,
                                            const std::string& reportName) {
  std::string comspec;
  FindEnvEntry(env, "COMSPEC", comspec);
  const std::string shell = comspec.empty() ? std::string("/bin/sh") : comspec;
  if (reportName.empty() || !InterpreterCanReport(shell)) return {shell, "-c", command};
  return {shell, "-c", DirectoryReportScript(reportName), shell, command};
}
