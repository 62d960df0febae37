/*
 * Turns "NAME=value" strings into one static list, built on demand and handed out by pointer; a
 * rebuild clears that list, so earlier pointers must not be kept across it.
 */
#include "platform/dos_environment.h"

#include <cstring>
#include <vector>

#include "common/cp895.h"

extern char** environ;

namespace {

std::vector<DosEnvEntry>& Entries() {
  static std::vector<DosEnvEntry> entries;
  return entries;
}
bool gBuilt = false;

void Build(const char* const* env) {
  std::vector<DosEnvEntry>& entries = Entries();
  entries.clear();
  for (const char* const* p = env; p != nullptr && *p != nullptr; ++p) {
    const char* eq = std::strchr(*p, '=');
    // The first "=" splits the string, so "A=b=c" has the value "b=c"; an empty name is skipped.
    if (eq == nullptr || eq == *p) continue;
    std::string name(*p, static_cast<size_t>(eq - *p));
    DosEnvEntry e;
    e.Name = Utf8ToCp895(name.c_str());
    for (int i = 0; i < e.Name.Len; ++i) {
      uint8_t& c = e.Name.Chars[i];
      // Capitals come before the duplicate test, so "Path" after "PATH" is dropped; only a to z
      // change.
      if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    }
    bool duplicate = false;
    for (const DosEnvEntry& old : entries) duplicate = duplicate || SameText(old.Name, e.Name);
    if (duplicate) continue;
    e.Value = Utf8ToCp895(eq + 1);
    entries.push_back(e);
  }
  gBuilt = true;
}

}  // namespace

const DosEnvEntry* DosEnvironment(size_t& count) {
  if (!gBuilt) Build(environ);
  count = Entries().size();
  return Entries().data();
}

void SetDosEnvironment(const char* const* entries) {
  if (entries == nullptr) {
    // The old entries stay until the next DosEnvironment call rebuilds them.
    gBuilt = false;
    return;
  }
  Build(entries);
}
