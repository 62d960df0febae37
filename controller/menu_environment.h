// The environment that kesto and grallo get: the host's, and out of the box,
// where the user has set nothing, a per-user menu directory (GRALLO,
// seeded with the example menu's standard.cfg and menu.hlp) and a per-user
// file beside it as the working configuration (MENUCFG), so that F2 saves
// where the next start loads and nothing of the project's own files is
// ever written. Whatever the user sets in Grallo, Wendixdir, MenuCfg or TMP
// (in any letter case, not empty) wins. Commands get the host environment
// unchanged.
#pragma once
#include <string>
#include <vector>

// False, with one line in `problem` (what is wrong and what to set
// instead), when the per-user place is needed but not safe to use.
bool BuildMenuEnvironment(const std::vector<std::string>& host, const std::string& selfDir,
                          std::vector<std::string>& env, std::string& problem);
