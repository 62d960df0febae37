// Where the Controller finds what it starts, and the environment kesto and
// grallo get: the host's, and out of the box, where the user has set
// nothing, a per-user menu directory (GRALLO, seeded with the example
// menus standard.cfg and cesky.cfg and the help screen menu.hlp) and a
// per-user file beside it as the working configuration (MENUCFG, a copy of
// standard.cfg at first use), so that F2 saves where the next start loads
// and nothing of the project's own files is ever written. Whatever
// the user sets in Grallo, Wendixdir, MenuCfg or TMP (in any letter case,
// not empty) wins. Commands get the host environment unchanged.
#pragma once
#include <string>
#include <vector>

#include "controller/user_config_dir.h"
#include "platform/program_place.h"

// ---- The programs ----

// dir + "/" + name when that is an executable regular file, else empty:
// kesto and grallo are the ones beside wendix, never found through PATH.
std::string ProgramBeside(const std::string& dir, const char* name);

// ---- The menu environment ----

// The host environment with GRALLO and MENUCFG added where they are wanted.
// When both are, a missing per-user menu.cfg is first made a copy of the
// per-user menu directory's standard.cfg (a file there is never replaced).
// False, with one line in `problem` (what is wrong and what to set
// instead), when the per-user place is needed but not safe to use.
bool BuildMenuEnvironment(const std::vector<std::string>& host, const std::string& selfDir,
                          std::vector<std::string>& env, std::string& problem);

// The per-user menu directory <dir>/menu beside the per-user menu.cfg: made
// and checked as PrepareUserConfigDir does (user_config_dir.h; its path
// comes back with links resolved), then seeded with each of
// `seedFiles` from `examples` (when that is not empty) that the directory
// does not hold yet. A file already there, the user's own, is never
// replaced, nor is a link at its name followed; a copy appears whole or not
// at all. Returns the directory, or false with one line in `problem`.
bool PrepareUserMenuDir(const std::string& configDir, const std::string& examples,
                        const std::vector<std::string>& seedFiles, std::string& dir,
                        std::string& problem);

// The project's example menu, relative to the executable, as an absolute
// path with links resolved, else empty:
//   <dir of wendix>/../share/wendix/menu, where the package put it
//     (<prefix>/bin/wendix), when it holds standard.cfg;
//   else, in a build tree (<build>/bin/wendix beside <build>/CMakeCache.txt),
//     the checkout's own <build>/../examples/menu, when it and every
//     directory above it belong to the user or root, nobody else may write
//     it or its example files (the directories above may be sticky, as
//     /tmp is), and those files are regular files of the user's or root's.
std::string FindExampleMenuDir(const std::string& selfDir);
