// Where the Controller finds the programs it starts: beside its own
// executable, never by a search of PATH.
#pragma once
#include <string>

// The directory of the running executable (from /proc/self/exe, links
// resolved); empty when it cannot be known.
std::string SelfDirectory();

// dir + "/" + name when that is an executable regular file, else empty.
std::string ProgramBeside(const std::string& dir, const char* name);
