#include "controller/menu_environment.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "controller/environment_list.h"
#include "platform/std_output.h"

// ---- The programs ----

std::string SelfDirectory() {
  char path[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  std::string self(path, static_cast<size_t>(n));
  size_t slash = self.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : self.substr(0, slash);
}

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
    problem += configWanted ? "; set MenuCfg to name the menu file"
                            : "; set Grallo to name the menu directory";
    return false;
  }
  if (menuDirWanted) {
    // GRALLO names the menu directory itself ("\menu" is not appended).
    std::string menuDir;
    if (!PrepareUserMenuDir(dir, FindExampleMenuDir(selfDir),
                            {"standard.cfg", "cesky.cfg", "menu.hlp"}, menuDir, problem)) {
      problem += "; set Grallo to name the menu directory";
      return false;
    }
    SetEnvEntry(env, "GRALLO", menuDir);
    // At first use the working file is the menu directory's standard.cfg,
    // the menu kesto would load without it: so the file that F2 writes and
    // an editor opens (%MenuCfg%) is there from the start.
    if (configWanted && !SeedFile(menuDir + "/standard.cfg", dir + "/menu.cfg", problem)) {
      problem += "; set MenuCfg to name the menu file";
      return false;
    }
  }
  if (configWanted) SetEnvEntry(env, "MENUCFG", dir + "/menu.cfg");
  return true;
}

// ---- The per-user place ----

namespace {

// Copies the regular file `from` to `to` unless something is at `to`
// already. The bytes go to a fresh temporary file in the same directory,
// which then gets the name by link(): that fails rather than replace
// anything that appeared meanwhile. A source that is missing is skipped.
bool SeedFile(const std::string& from, const std::string& to, std::string& problem) {
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) return true;  // the user's own: left alone
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return true;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return true;
  }
  std::string temp = to + ".XXXXXX";
  int out = ::mkostemp(&temp[0], O_CLOEXEC);
  if (out < 0) {
    problem = "cannot copy " + from + " to " + to + ": " + std::strerror(errno);
    ::close(in);
    return false;
  }
  bool ok = true;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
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
  if (!ok) problem = "cannot copy " + from + " to " + to + ": " + std::strerror(error);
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

std::string FindExampleMenuDir(const std::string& selfDir) {
  if (selfDir.empty()) return std::string();
  const char* candidates[] = {"/../../examples/menu", "/../share/wendix/menu"};
  for (const char* tail : candidates) {
    char resolved[PATH_MAX];
    std::string dir = selfDir + tail;
    if (::realpath(dir.c_str(), resolved) == nullptr) continue;
    std::string file = std::string(resolved) + "/standard.cfg";
    struct stat st;
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return resolved;
  }
  return std::string();
}
