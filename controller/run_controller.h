// The Controller's job: read its command line, own the MenuBlock, run kesto
// once, then grallo again and again, and between two grallo runs the
// command the user chose, and kesto again when the menu's file changed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "controller/child_session.h"

struct MenuBlock;
class ShellSession;

// ---- The command line ----

// wendix [--talk] [--print] [--cwd-file FILE] [--shell [--hot-key KEY]]
// [--] [kesto arguments ...], or --help, or --version.
enum class WendixAction { kRun, kHelp, kVersion, kUsageError };

struct WendixOptions {
  WendixAction Action = WendixAction::kRun;
  bool Talk = false;                    // --talk: Talk set before kesto starts
  bool Print = false;                   // --print: the command chosen is printed, not run
  std::string CwdFile;                  // --cwd-file: where the last directory is written
  std::vector<std::string> KestoArgs;   // everything after the options, as given
  std::string Problem;                  // kUsageError: what is wrong
  int PrintFd = 1;                      // --print: where the command goes (AnswerBeforeTheMenu)
  bool Shell = false;                   // --shell: around the user's shell (shell_session.h)
  std::string HotKeyName;               // --hot-key, else WENDIX_HOT_KEY, else F12
  uint16_t HotKey = 0;                  // its KeyCode (AnswerBeforeTheMenu)
};

// Reads argv. wendix's options are the leading words that start with "--"
// (--talk, --print, --cwd-file FILE or --cwd-file=FILE, --shell, --hot-key
// KEY or --hot-key=KEY, --help, --version); "--" ends them, and the first
// word that is no option (a "&FILE", a parameter, also one such as "-la")
// goes to kesto with every word after it, unchanged. Another "--word" among
// the leading ones, --cwd-file or --hot-key without its word, a KEY that
// names no key (KeyOfName), --hot-key without --shell, and --print with
// --shell are usage errors.
WendixOptions ParseWendixArgs(int argc, char** argv);

// What wendix answers before any menu: the --help text or the version on
// standard output (exit code 0), a usage error (2), a missing terminal or a
// TERM the menu cannot be drawn on (1) in one line on standard error. True,
// with the exit code, when it answered so; false when the menu is to run.
// Standard input and standard output must both be terminals for the menu;
// nothing is drawn before. With --print the menu is drawn on the
// controlling terminal whatever standard input and output are: both are
// taken to it, and the standard output as it was is kept for the command
// (options.PrintFd, closed on exec). With --shell: inside a session of
// wendix's own (WENDIX_SESSION set) one line says so (exit code 1), and
// no second one starts; the hot key is the option's, else WENDIX_HOT_KEY's
// (one that names no key is said and left for F12), else F12.
bool AnswerBeforeTheMenu(WendixOptions& options, int& code);

// Whether this process runs inside a session of wendix --shell (or the
// shell it started without one): WENDIX_SESSION is set.
bool InsideShellSession();

// --shell where no session can be had (AnswerBeforeTheMenu refused with 1,
// or no pseudo-terminal): the user's shell ($SHELL, else /bin/sh) takes
// wendix's place, with WENDIX_SESSION set, so that the lines of an rc file
// that start wendix --shell neither leave the user without a shell nor
// start it again. Returns only when it cannot start (127).
int ExecShellAlone();

extern const char* const kWendixHelp;

// ---- The run ----

// Runs the whole session and returns wendix's exit code. The directory a
// command ends in is where the menu and the next command start
// (working_directory.h); the commands' PWD follows it. After a command, a
// menu file changed on disk is loaded again (menu_reload.h) before the next
// menu; a reload that fails keeps the menu and never ends wendix. With
// --cwd-file the last directory is in FILE on every way out. With --print
// there is one menu and no command runs: an Item's command goes to
// options.PrintFd with a line feed after it and the exit code is 0; Quit
// prints nothing and gives 1. Otherwise the exit
// code is 0 after the user chose Quit; the exit code of kesto or grallo
// when one of them failed (128 + the signal number when one was killed),
// with a message on standard error; 127 when kesto or grallo is missing beside wendix; 1 when the
// block or the per-user configuration place cannot be had, when standard
// input ended (the children were hung up) and when the session broke (the
// child was ended), with a message.
// With --shell (given the session around the shell, shell_session.h): the
// shell starts once the menu is loaded; a menu shows at the hot key and
// after a command the menu typed in has run; an Item's command is typed
// into the shell; Quit hides the menu until the hot key; the working
// directory (--cwd-file, the menu's PWD) follows the shell's. The shell's
// end ends wendix with the shell's exit code (128 + N for signal N). A
// grallo that fails leaves the shell as it is, and the next menu says so.
int RunController(const WendixOptions& options, ChildSession& session, ShellSession* shell = nullptr);

// ---- Its steps ----

// The MenuBlock the Controller owns: 1887 bytes at offset 0 of a memfd
// (closed on exec; the Controller keeps it open for kesto and grallo only),
// all zero, so that both map the same bytes from the inherited descriptor.
// Returns the block and its descriptor in fd, or nullptr.
MenuBlock* OwnMenuBlock(int& fd);

// CommandLine without its leading "/C ", as UTF-8, ready for the shell. The
// text ends at a NUL byte (the shell could not be given one). Empty when
// nothing is left to run but blanks (a failed composition leaves "/C ").
std::string TakeCommand(const MenuBlock& block);

// The words that run a chosen command: "/bin/sh", or the program named by
// COMSPEC when that is set (a name without "/" is looked up in PATH when it
// is started, as a shell does), then "-c" and the command. `env` is the
// environment the command gets; COMSPEC is found in it in any letter case,
// the first one winning, as the menu sees the environment. Given the name
// of a DirectoryReport, a shell that can report (InterpreterCanReport) gets
// "-c", DirectoryReportScript, its own name as $0 and the command instead.
std::vector<std::string> InterpreterCommand(const std::string& command,
                                            const std::vector<std::string>& env,
                                            const std::string& reportName = std::string());
