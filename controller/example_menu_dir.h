// The project's example menu, found relative to the executable.
#pragma once
#include <string>

// The first of these directories that holds standard.cfg, as an absolute
// path with links resolved, else empty:
//   <dir of wendix>/../../examples/menu   (a build tree: build/bin/wendix)
//   <dir of wendix>/../share/wendix/menu  (an installed tree: <prefix>/bin/wendix)
std::string FindExampleMenuDir(const std::string& selfDir);
