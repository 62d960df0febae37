/*
 * Builds the interpreter's argument words, keeping the command as one unsplit word; an empty
 * COMSPEC selects /bin/sh.
 */
#include "controller/command_interpreter.h"

#include "controller/environment_list.h"

std::vector<std::string> InterpreterCommand(const std::string& command,
                                            const std::vector<std::string>& env) {
  std::string comspec;
  FindEnvEntry(env, "COMSPEC", comspec);
  return {comspec.empty() ? std::string("/bin/sh") : comspec, "-c", command};
}
