// The per-user place where F2 saves the menu when the user has named none:
// $XDG_CONFIG_HOME/wendix, else ~/.config/wendix. It outlives a reboot and
// lies in no directory that other users can write.
#pragma once
#include <string>
#include <vector>

// Makes sure the directory exists (created 0700, its parent too when
// missing) and is safe: a real directory (not a link) owned by this user
// and writable by nobody else, inside a parent owned by this user (or root)
// that others cannot write. Returns the directory, or false with one line in
// `problem` saying what is wrong.
bool PrepareUserConfigDir(const std::vector<std::string>& env, std::string& dir,
                          std::string& problem);

// The per-user menu directory <dir>/menu beside the per-user menu.cfg: made
// and checked as PrepareUserConfigDir does, then seeded with each of
// `seedFiles` from `examples` (when that is not empty) that the directory
// does not hold yet. A file already there, the user's own, is never
// replaced, nor is a link at its name followed; a copy appears whole or not
// at all. Returns the directory, or false with one line in `problem`.
bool PrepareUserMenuDir(const std::string& configDir, const std::string& examples,
                        const std::vector<std::string>& seedFiles, std::string& dir,
                        std::string& problem);
