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
