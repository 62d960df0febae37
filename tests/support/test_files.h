// Files for tests: a temporary directory that removes itself, whole-file
// reads, and the paths of fixtures.
#pragma once
#include <string>

// A fresh directory under TMPDIR (or /tmp), removed with all it holds when
// the object ends. Path is empty when none could be made.
struct TempDir {
  explicit TempDir(const char* prefix = "menu-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string Path;
};

// The bytes of a file; empty when it cannot be read.
std::string ReadAll(const std::string& path);

// The path of tests/fixtures/<area>/<name>.
std::string FixturePath(const char* area, const char* name);
