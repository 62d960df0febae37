/*
 * Locates the running executable's directory and checks for programs in it; an empty string means
 * failure throughout.
 */
#include "controller/program_paths.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

std::string SelfDirectory() {
  char path[PATH_MAX];
  // readlink adds no terminating zero, so the returned length bounds the string.
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  std::string self(path, static_cast<size_t>(n));
  size_t slash = self.rfind('/');
  if (slash == std::string::npos) return std::string();
  // For "/wendix" the slash is at 0, and the root is returned rather than an empty string.
  return slash == 0 ? std::string("/") : self.substr(0, slash);
}

std::string ProgramBeside(const std::string& dir, const char* name) {
  if (dir.empty()) return std::string();
  std::string path = dir + "/" + name;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) {
    return std::string();
  }
  return path;
}
