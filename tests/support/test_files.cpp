#include "tests/support/test_files.h"

#include <ftw.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

}  // namespace

TempDir::TempDir(const char* prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  const char* made = mkdtemp(&pattern[0]);
  Path = made ? made : "";
  EXPECT_FALSE(Path.empty()) << "no temporary directory";
}

TempDir::~TempDir() {
  if (!Path.empty()) nftw(Path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string FixturePath(const char* area, const char* name) {
  const char* dir = std::getenv("MENU_FIXTURES");
  return std::string(dir ? dir : MENU_SOURCE_DIR "/tests/fixtures") + "/" + area + "/" + name;
}
