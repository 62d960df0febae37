// Where the running program lies, and the places beside it it takes files
// from (the example menu, the message catalogs): only places nobody but the
// user and root can change.
#pragma once
#include <string>
#include <sys/stat.h>

// The directory of the running executable (from /proc/self/exe, links
// resolved); empty when it cannot be known.
std::string SelfDirectory();

// Belongs to the user or to root.
bool UsersOrRoots(const struct stat& st);

// The group or others may write it.
bool OthersMayWrite(const struct stat& st);

// The directory dir (absolute, links resolved) and every directory above
// it belong to the user or root, and nobody else can change what dir
// holds: none of them may be written by others, but for a sticky one above
// it (as /tmp is), where others cannot move what is not theirs.
bool NobodyElseMayChange(const std::string& dir);
