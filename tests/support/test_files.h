// Files for tests: a temporary directory that removes itself, whole-file
// reads, the paths of fixtures, and other users to act as.
#pragma once
#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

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

// A menu file at path of Items "KEY command" (CP895, command text), shown
// 60 wide, run by their hot keys at once (JustExec).
void WriteRunMenu(const std::string& path, const std::vector<std::pair<char, std::string>>& items);

// The path of tests/fixtures/<area>/<name>.
std::string FixturePath(const char* area, const char* name);

// Users no account has, for files that someone else owns or plants: the user
// a test acts as (its own group is kTestUser's number), another user, and a
// group the first user belongs to. Only root can act as them.
constexpr uid_t kTestUser = 61001;
constexpr uid_t kTestOther = 61002;
constexpr gid_t kTestGroup = 61003;

// True when the tests run as root, so that they can act as other users.
bool RunningAsRoot();

// Runs body in a forked child as uid (with group gid and kTestGroup as its
// one further group) and returns the bytes body returned; the child stays
// who it is when uid is the tests' own. Root only for any other uid.
std::string RunAsUser(uid_t uid, gid_t gid, const std::function<std::string()>& body);
