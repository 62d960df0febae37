// The per-user directories: $XDG_CONFIG_HOME/wendix or ~/.config/wendix,
// made 0700 when missing, and checked by what their names lead to.
#include "controller/user_config_dir.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "controller/environment_list.h"
#include "platform/messages.h"

// ---- One directory ----

bool PreparePrivateDir(const std::string& dir, bool rootToo, bool stickyOk, std::string& real,
                       std::string& problem) {
  // mkdir makes nothing where a name exists, a link included.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    problem = Tr("cannot create ") + dir + ": " + std::strerror(errno);
    return false;
  }
  char resolved[PATH_MAX];
  struct stat st;
  if (::realpath(dir.c_str(), resolved) == nullptr || ::stat(resolved, &st) != 0) {
    problem = Tr("cannot look at ") + dir + ": " + std::strerror(errno);
    return false;
  }
  real = resolved;
  // The checks are on what the name leads to; the messages say so.
  const std::string named = real == dir ? dir : dir + Tr(" (a link to ") + real + ")";
  if (!S_ISDIR(st.st_mode)) {
    problem = named + Tr(" is not a directory");
    return false;
  }
  if (st.st_uid != ::getuid() && !(rootToo && st.st_uid == 0)) {
    problem = named + Tr(" belongs to another user");
    return false;
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !(stickyOk && (st.st_mode & S_ISVTX))) {
    problem = named + Tr(" can be written by other users");
    return false;
  }
  return true;
}

// ---- The per-user place ----

bool PrepareUserConfigDir(const std::vector<std::string>& env, std::string& dir,
                          std::string& problem) {
  std::string base;
  if (!UserConfigBase(env, base, problem)) return false;
  // The directories are used by their resolved paths from here on, so that
  // what was checked is what kesto and grallo open.
  std::string realBase;
  if (!PreparePrivateDir(base, /*rootToo=*/true, /*stickyOk=*/true, realBase, problem)) {
    return false;
  }
  return PreparePrivateDir((realBase == "/" ? std::string() : realBase) + "/wendix",
                           /*rootToo=*/false, /*stickyOk=*/false, dir, problem);
}

bool UserConfigBase(const std::vector<std::string>& env, std::string& base, std::string& problem) {
  base.clear();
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
      problem = Tr("no home directory to keep the menu in");
      return false;
    }
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    base = (home == "/" ? std::string() : home) + "/.config";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return true;
}
