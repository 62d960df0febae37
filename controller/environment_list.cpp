/*
 * Copies the process environment into a list of strings; lookups and edits then work on a list the
 * caller holds, leaving environ itself alone.
 */
#include "controller/environment_list.h"

#include <cstring>
#include <strings.h>

extern char** environ;

std::vector<std::string> HostEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) env.emplace_back(*e);
  return env;
}

namespace {

bool NameIs(const std::string& entry, const char* name, size_t len) {
  // The size test keeps entry[len] in range, and the '=' there stops PATH from matching PATHEXT=x.
  return entry.size() > len && entry[len] == '=' && ::strncasecmp(entry.c_str(), name, len) == 0;
}

}  // namespace

bool FindEnvEntry(const std::vector<std::string>& env, const char* name, std::string& value) {
  size_t len = std::strlen(name);
  for (const std::string& e : env) {
    if (NameIs(e, name, len)) {
      value = e.substr(len + 1);
      return true;
    }
  }
  value.clear();
  return false;
}

void SetEnvEntry(std::vector<std::string>& env, const char* name, const std::string& value) {
  size_t len = std::strlen(name);
  std::vector<std::string> kept;
  for (std::string& e : env) {
    if (!NameIs(e, name, len)) kept.push_back(std::move(e));
  }
  kept.push_back(std::string(name) + "=" + value);
  env.swap(kept);
}

bool EnvIsSet(const std::vector<std::string>& env, const char* name) {
  std::string value;
  // An entry such as "A=" counts as unset, even when a later duplicate has a value.
  return FindEnvEntry(env, name, value) && !value.empty();
}
