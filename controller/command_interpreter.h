// The interpreter that runs a chosen command: /bin/sh, or the program
// named by COMSPEC when that is set, given "-c" and the command.
#pragma once
#include <string>
#include <vector>

// The words to execute. argv[0] is the program: "/bin/sh", or COMSPEC's
// value (a name without "/" is looked up in PATH when it is started, as a
// shell does). `env` is the environment the command gets; COMSPEC is
// found in it in any letter case, the first one winning, as the menu sees
// the environment.
std::vector<std::string> InterpreterCommand(const std::string& command,
                                            const std::vector<std::string>& env);
