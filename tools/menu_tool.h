// wendix-menu: the menu files a user writes, checked, shown and converted.
// `check` and `show` load a file as kesto does (the loader's own modules),
// `to-utf8` and `to-cp895` convert it; everything prints as UTF-8.
#pragma once
#include <string>
#include <vector>

enum class MenuToolCommand { kHelp, kVersion, kCheck, kShow, kToUtf8, kToCp895 };

// The command line, read.
struct MenuToolArgs {
  MenuToolCommand Command = MenuToolCommand::kHelp;
  std::string File = "-";           // "-" is standard input
  std::vector<std::string> Params;  // check, show: kesto's further arguments
  bool Signature = false;           // to-utf8 --signature
  std::string Problem;              // not empty: the usage is wrong
};

// Exit codes.
constexpr int kToolOk = 0;
constexpr int kToolFileError = 1;  // the file has an error (or lost characters)
constexpr int kToolUsage = 2;      // wrong usage, or a file that cannot be read

// Reads argv (argv[1] is the command).
MenuToolArgs ParseMenuToolArgs(int argc, char** argv);

// Runs the command: its output on standard output, reports of conversions
// and of `show` on standard error. Returns the exit code.
int RunMenuTool(const MenuToolArgs& args);

// The --help text.
extern const char* const kMenuToolHelp;
