// The environment that kesto and grallo get: the host's, and out of the box,
// where the user has set nothing, the project's example menu as the menu
// directory (GRALLO) and a per-user file as the working configuration
// (MENUCFG), so that F2 saves where the next start loads. Whatever the user
// sets in Grallo, Wendixdir, MenuCfg or TMP (in any letter case, not empty)
// wins. Commands get the host environment unchanged.
#pragma once
#include <string>
#include <vector>

// False, with one line in `problem`, when the per-user place is needed but
// not safe to use.
bool BuildMenuEnvironment(const std::vector<std::string>& host, const std::string& selfDir,
                          std::vector<std::string>& env, std::string& problem);
