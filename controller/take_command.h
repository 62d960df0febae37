// The command the menu left in CommandLine, ready for the shell.
#pragma once
#include <string>

struct MenuBlock;

// CommandLine without its leading "/C ", as UTF-8. The text ends at a NUL
// byte (the shell could not be given one). Empty when nothing is left to
// run but blanks (a failed composition leaves "/C " alone).
std::string TakeCommand(const MenuBlock& block);
