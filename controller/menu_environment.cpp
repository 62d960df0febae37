#include "controller/menu_environment.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "controller/environment_list.h"
#include "platform/dos_file.h"
#include "platform/messages.h"
#include "platform/program_place.h"
#include "platform/std_output.h"

// ---- The programs ----

std::string ProgramBeside(const std::string& dir, const char* name) {
  if (dir.empty()) return std::string();
  std::string path = dir + "/" + name;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) {
    return std::string();
  }
  return path;
}

// ---- The menu environment ----

namespace {

// The example files a per-user menu directory is seeded with; the example
// menu's directory is only taken when each of them there is safe to copy.
const char* const kExampleFiles[] = {"standard.cfg", "cesky.cfg", "menu.hlp"};

bool SeedFile(const std::string& from, const std::string& to, std::string& problem);

}  // namespace

bool BuildMenuEnvironment(const std::vector<std::string>& host, const std::string& selfDir,
                          std::vector<std::string>& env, std::string& problem) {
  env = host;
  const bool menuDirWanted = !EnvIsSet(host, "GRALLO") && !EnvIsSet(host, "WENDIXDIR");
  const bool configWanted = !EnvIsSet(host, "MENUCFG") && !EnvIsSet(host, "TMP");
  if (!menuDirWanted && !configWanted) return true;
  std::string dir;
  if (!PrepareUserConfigDir(host, dir, problem)) {
    problem += configWanted ? Tr("; set MenuCfg to name the menu file")
                            : Tr("; set Grallo to name the menu directory");
    return false;
  }
  if (menuDirWanted) {
    // GRALLO names the menu directory itself ("\menu" is not appended).
    std::string menuDir;
    if (!PrepareUserMenuDir(dir, FindExampleMenuDir(selfDir),
                            std::vector<std::string>(std::begin(kExampleFiles), std::end(kExampleFiles)),
                            menuDir, problem)) {
      problem += Tr("; set Grallo to name the menu directory");
      return false;
    }
    SetEnvEntry(env, "GRALLO", menuDir);
    // At first use the working file is the menu directory's standard.cfg,
    // the menu kesto would load without it: so the file that F2 writes and
    // an editor opens (%MenuCfg%) is there from the start.
    if (configWanted && !SeedFile(menuDir + "/standard.cfg", dir + "/menu.cfg", problem)) {
      problem += Tr("; set MenuCfg to name the menu file");
      return false;
    }
  }
  if (configWanted) SetEnvEntry(env, "MENUCFG", dir + "/menu.cfg");
  return true;
}

// ---- The per-user place ----

namespace {

constexpr off_t kSeedLimit = 1 << 20;  // the examples are a few kB

// Copies the file `from` to `to` unless something is at `to` already. The
// source is opened by the file rules (dos_file.h), as every file read is;
// one that is missing or that they refuse is skipped. The bytes go to a
// fresh temporary file in the same directory, which then gets the name by
// link(): that fails rather than replace anything that appeared meanwhile.
bool SeedFile(const std::string& from, const std::string& to, std::string& problem) {
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) return true;  // the user's own: left alone
  int in = -1;
  if (OpenHostFileForReading(from, in) != 0) return true;
  if (::fstat(in, &st) != 0 || st.st_size > kSeedLimit) {
    problem = Tr("cannot copy ") + from + Tr(" to ") + to + Tr(": larger than ") + std::to_string(kSeedLimit) +
              Tr(" bytes");
    ::close(in);
    return false;
  }
  std::string temp = to + ".XXXXXX";
  int out = ::mkostemp(&temp[0], O_CLOEXEC);
  if (out < 0) {
    problem = Tr("cannot copy ") + from + Tr(" to ") + to + ": " + std::strerror(errno);
    ::close(in);
    return false;
  }
  bool ok = true;
  char buffer[8192];
  for (off_t copied = 0;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    copied += n;
    if (copied > kSeedLimit) {  // it grew while it was copied
      ok = false;
      errno = EFBIG;
      break;
    }
    if (!WriteAll(out, buffer, static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  int error = errno;
  ::close(in);
  if (::close(out) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::link(temp.c_str(), to.c_str()) != 0 && errno != EEXIST) {
    ok = false;
    error = errno;
  }
  ::unlink(temp.c_str());
  if (!ok) problem = Tr("cannot copy ") + from + Tr(" to ") + to + ": " + std::strerror(error);
  return ok;
}

}  // namespace

bool PrepareUserMenuDir(const std::string& configDir, const std::string& examples,
                        const std::vector<std::string>& seedFiles, std::string& dir,
                        std::string& problem) {
  if (!PreparePrivateDir(configDir + "/menu", /*rootToo=*/false, /*stickyOk=*/false, dir, problem)) {
    return false;
  }
  if (examples.empty()) return true;
  for (const std::string& name : seedFiles) {
    if (!SeedFile(examples + "/" + name, dir + "/" + name, problem)) return false;
  }
  return true;
}

// ---- The example menu ----

namespace {

// dir (resolved) when it holds standard.cfg, else empty. With `guarded`,
// only when nobody else may change it (NobodyElseMayChange) and each
// example file in it is a regular file of the user's or root's that nobody
// else may write.
std::string ExampleMenuAt(const std::string& path, bool guarded) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return std::string();
  const std::string dir = resolved;
  struct stat st;
  const std::string standard = dir + "/standard.cfg";
  if (::stat(standard.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
  if (!guarded) return dir;
  if (!NobodyElseMayChange(dir)) return std::string();
  for (const char* name : kExampleFiles) {
    if (::lstat((dir + "/" + name).c_str(), &st) != 0) continue;  // not there: not copied
    if (!S_ISREG(st.st_mode) || !UsersOrRoots(st) || OthersMayWrite(st)) return std::string();
  }
  return dir;
}

}  // namespace

std::string FindExampleMenuDir(const std::string& selfDir) {
  if (selfDir.empty()) return std::string();
  // Where the package put it, beside bin/.
  std::string dir = ExampleMenuAt(selfDir + "/../share/wendix/menu", /*guarded=*/false);
  if (!dir.empty()) return dir;
  // A build tree: the checkout's own, only when it is safe from others (an
  // unpacked package's ../../examples may be anyone's, in /tmp).
  struct stat st;
  const std::string cache = selfDir + "/../CMakeCache.txt";
  if (::stat(cache.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
  return ExampleMenuAt(selfDir + "/../../examples/menu", /*guarded=*/true);
}
