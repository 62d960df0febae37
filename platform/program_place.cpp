/*
 * Finds the directory of the running executable, and walks a path from the root down, checking at
 * each name the owner and the write bits that would let others change it.
 */
#include "platform/program_place.h"

#include <climits>
#include <unistd.h>

std::string SelfDirectory() {
  char path[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  std::string self(path, static_cast<size_t>(n));
  size_t slash = self.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : self.substr(0, slash);
}

bool UsersOrRoots(const struct stat& st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }

bool OthersMayWrite(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

bool NobodyElseMayChange(const std::string& dir) {
  struct stat st;
  if (dir.empty() || dir[0] != '/' || ::lstat("/", &st) != 0 || !UsersOrRoots(st)) return false;
  // A sticky directory passes as a parent but not as the last one: with /tmp at mode 1777, the
  // user's own /tmp/x of mode 755 passes, /tmp itself does not.
  bool aboveOpen = OthersMayWrite(st) && (st.st_mode & S_ISVTX) == 0;
  bool open = OthersMayWrite(st);
  for (size_t at = 1; at < dir.size();) {
    size_t slash = dir.find('/', at);
    if (slash == std::string::npos) slash = dir.size();
    if (aboveOpen) return false;  // others may move this name away and plant another
    // lstat does not follow links, so a symbolic link fails S_ISDIR.
    if (::lstat(dir.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !UsersOrRoots(st)) {
      return false;
    }
    aboveOpen = OthersMayWrite(st) && (st.st_mode & S_ISVTX) == 0;
    open = OthersMayWrite(st);
    at = slash + 1;
  }
  return !open;
}
