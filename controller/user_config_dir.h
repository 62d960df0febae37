// The per-user directories the Controller keeps the menu in: where they lie
// ($XDG_CONFIG_HOME/wendix, else ~/.config/wendix), made when missing and
// checked safe. A directory counts by what its name leads to, so a link to
// the user's own private directory serves as well as the directory itself.
#pragma once
#include <string>
#include <vector>

// The per-user place where F2 saves the menu when the user has named none:
// $XDG_CONFIG_HOME/wendix, else ~/.config/wendix. It outlives a reboot and
// lies in no directory that other users can write. Makes sure the directory
// exists (created 0700, its parent too when missing) and is safe: it leads
// to a real directory owned by this user and writable by nobody else,
// inside a parent that leads to one owned by this user (or root) that
// others cannot write (or only with the sticky bit). Returns the directory
// with its links resolved, or false with one line in `problem` that says
// which check failed.
bool PrepareUserConfigDir(const std::vector<std::string>& env, std::string& dir,
                          std::string& problem);

// The directory the per-user place lies in, as named, nothing made or
// checked: an absolute $XDG_CONFIG_HOME, else the home directory's .config
// (HOME, else the user's entry). False, with one line in `problem`, when
// there is no home directory.
bool UserConfigBase(const std::vector<std::string>& env, std::string& base, std::string& problem);

// Makes `dir` (mode 0700) when nothing is at its name, then checks what the
// name leads to: a real directory, owned by this user (or root, when
// rootToo), that nobody else may write (a sticky one passes when stickyOk).
// Returns that directory with its links resolved in `real`, or false with
// one line in `problem` naming the path, where it leads and the check that
// failed.
bool PreparePrivateDir(const std::string& dir, bool rootToo, bool stickyOk, std::string& real,
                       std::string& problem);
