// The environment as a DOS environment block holds it: every name in
// capitals, values in CP895, in the host's order; where two host names differ
// only in case, the first one wins.
#pragma once
#include <cstddef>

#include "common/text.h"

struct DosEnvEntry {
  Text Name;   // upper case, CP895
  Text Value;  // CP895, cut at 255
};

// Gives the entries, built from the host environment at first use.
const DosEnvEntry* DosEnvironment(size_t& count);

// Replaces the entries by "NAME=value" strings (UTF-8), as a host environment
// would give them; for tests. nullptr goes back to the host environment.
void SetDosEnvironment(const char* const* entries);
