// Environments as lists of "NAME=value" strings, looked up the way the
// menu sees them: names in any letter case, the first one winning.
#pragma once
#include <string>
#include <vector>

// This process's environment, in order.
std::vector<std::string> HostEnvironment();

// The value of the first entry whose name equals `name` ignoring case.
// False (and an empty value) when there is none.
bool FindEnvEntry(const std::vector<std::string>& env, const char* name, std::string& value);

// Replaces every entry of that name (in any case) by "name=value" at the end.
void SetEnvEntry(std::vector<std::string>& env, const char* name, const std::string& value);

// True when the variable is set and not empty (what EnvValue would see).
bool EnvIsSet(const std::vector<std::string>& env, const char* name);
