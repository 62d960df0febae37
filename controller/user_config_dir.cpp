#include "controller/user_config_dir.h"

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "controller/environment_list.h"

namespace {

// Creates dir (mode 0700) unless it exists. True when it exists afterwards.
bool MakeDir(const std::string& dir, std::string& problem) {
  if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) return true;
  problem = "cannot create " + dir + ": " + std::strerror(errno);
  return false;
}

// `dir` is a real directory owned by `owner` (or root when rootToo) that
// nobody else may write (a sticky directory counts as safe for the parent).
bool SafeDir(const std::string& dir, bool rootToo, bool stickyOk, std::string& problem) {
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0) {
    problem = "cannot look at " + dir + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    problem = dir + " is not a directory";
    return false;
  }
  uid_t me = ::getuid();
  if (st.st_uid != me && !(rootToo && st.st_uid == 0)) {
    problem = dir + " belongs to another user";
    return false;
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !(stickyOk && (st.st_mode & S_ISVTX))) {
    problem = dir + " can be written by other users";
    return false;
  }
  return true;
}

}  // namespace

bool PrepareUserConfigDir(const std::vector<std::string>& env, std::string& dir,
                          std::string& problem) {
  std::string base;
  FindEnvEntry(env, "XDG_CONFIG_HOME", base);
  // Only an absolute XDG_CONFIG_HOME counts, as the XDG rules say.
  if (base.empty() || base[0] != '/') {
    std::string home;
    FindEnvEntry(env, "HOME", home);
    if (home.empty() || home[0] != '/') {
      struct passwd* pw = ::getpwuid(::getuid());
      if (pw != nullptr && pw->pw_dir != nullptr) home = pw->pw_dir;
    }
    if (home.empty() || home[0] != '/') {
      problem = "no home directory to keep the menu in";
      return false;
    }
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    base = (home == "/" ? std::string() : home) + "/.config";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (!MakeDir(base, problem) || !SafeDir(base, /*rootToo=*/true, /*stickyOk=*/true, problem)) {
    return false;
  }
  dir = base + "/wendix";
  if (!MakeDir(dir, problem)) return false;
  return SafeDir(dir, /*rootToo=*/false, /*stickyOk=*/false, problem);
}
