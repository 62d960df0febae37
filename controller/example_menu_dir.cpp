/*
 * Tries the build tree before the installed one and returns the first directory holding a regular
 * standard.cfg.
 */
#include "controller/example_menu_dir.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

std::string FindExampleMenuDir(const std::string& selfDir) {
  if (selfDir.empty()) return std::string();
  const char* candidates[] = {"/../../examples/menu", "/../share/wendix/menu"};
  for (const char* tail : candidates) {
    char resolved[PATH_MAX];
    std::string dir = selfDir + tail;
    // realpath fails on a missing directory, which just moves on to the next candidate.
    if (::realpath(dir.c_str(), resolved) == nullptr) continue;
    std::string file = std::string(resolved) + "/standard.cfg";
    struct stat st;
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return resolved;
  }
  return std::string();
}
