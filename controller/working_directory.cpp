#include "controller/working_directory.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "controller/environment_list.h"
#include "platform/messages.h"
#include "platform/std_output.h"

// ---- Absolute paths ----

std::string AbsolutePath(const std::string& path, const std::string& base) {
  if (path.empty() || path[0] == '/' || base.empty()) return path;
  size_t from = 0;
  while (path.compare(from, 2, "./") == 0) {
    from += 2;
    while (from < path.size() && path[from] == '/') ++from;
  }
  const std::string rest = path.substr(from);
  const std::string head = base == "/" ? std::string() : base;
  return rest.empty() || rest == "." ? (head.empty() ? std::string("/") : head) : head + "/" + rest;
}

std::string AbsoluteDosPath(const std::string& path, const std::string& base) {
  size_t drive = 0;
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    drive = 2;
  }
  std::string rest = path.substr(drive);
  if (rest.empty() || rest[0] == '\\') return path;
  // "." and ".\" lead the way as "./" does.
  size_t lead = 0;
  while (rest.compare(lead, 2, ".\\") == 0) lead += 2;
  if (lead > 0) rest = "./" + rest.substr(lead);
  return path.substr(0, drive) + AbsolutePath(rest, base);
}

void MakeMenuPathsAbsolute(std::vector<std::string>& env, const std::string& base) {
  for (const char* name : {"MENUCFG", "GRALLO", "WENDIXDIR", "TMP"}) {
    std::string value;
    if (!FindEnvEntry(env, name, value) || value.empty()) continue;
    const std::string absolute = AbsoluteDosPath(value, base);
    if (absolute != value) SetEnvEntry(env, name, absolute);
  }
}

std::vector<std::string> AbsoluteKestoArgs(const std::vector<std::string>& args,
                                           const std::string& base) {
  std::vector<std::string> out = args;
  for (std::string& a : out) {
    if (a.size() < 2 || a[0] != '&') continue;
    const std::string name = a.substr(1);
    const std::string absolute = AbsoluteDosPath(name, base);
    if (absolute == name) continue;
    // Found as kesto would open it: drive dropped, "\" as "/".
    std::string host = absolute;
    if (host.size() >= 2 && host[1] == ':') host.erase(0, 2);
    for (char& c : host) {
      if (c == '\\') c = '/';
    }
    struct stat st;
    if (::stat(host.c_str(), &st) == 0) a = "&" + absolute;
  }
  return out;
}

// ---- What a command reports ----

bool OpenDirectoryReport(DirectoryReport& report) {
  report.Fd = ::memfd_create("wendix-cwd", MFD_CLOEXEC);
  if (report.Fd < 0) return false;
  report.Name = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(report.Fd);
  return true;
}

void CloseDirectoryReport(DirectoryReport& report) {
  if (report.Fd >= 0) ::close(report.Fd);
  report.Fd = -1;
  report.Name.clear();
}

bool ClearDirectoryReport(const DirectoryReport& report) {
  return report.Fd >= 0 && ::ftruncate(report.Fd, 0) == 0;
}

bool ReadDirectoryReport(const DirectoryReport& report, std::string& dir) {
  dir.clear();
  if (report.Fd < 0) return false;
  // A name is at most PATH_MAX bytes; a longer report is none.
  char buffer[PATH_MAX + 2];
  size_t got = 0;
  while (got < sizeof buffer) {
    ssize_t n = ::pread(report.Fd, buffer + got, sizeof buffer - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got == 0 || got == sizeof buffer) return false;
  // `pwd` ends its one line with a line feed; any other is the name's own.
  if (buffer[got - 1] == '\n') --got;
  if (got == 0 || buffer[0] != '/' || std::memchr(buffer, '\0', got) != nullptr) return false;
  dir.assign(buffer, got);
  return true;
}

namespace {

// The POSIX shells by name: their exit trap runs on `exit N` and at the end
// of the script, and they take "-c SCRIPT NAME ARG".
const char* const kReportingShells[] = {"sh",   "dash", "bash", "rbash", "zsh",  "ksh",  "ksh93",
                                        "mksh", "lksh", "pdksh", "oksh", "ash",  "yash", "posh"};

bool ReportingShellName(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (const char* shell : kReportingShells) {
    if (name == shell) return true;
  }
  return false;
}

}  // namespace

bool InterpreterCanReport(const std::string& program) {
  if (program.empty()) return false;
  if (ReportingShellName(program)) return true;
  // A name of the user's own for a shell (a link): the shell it leads to.
  char resolved[PATH_MAX];
  return program.find('/') != std::string::npos && ::realpath(program.c_str(), resolved) != nullptr &&
         ReportingShellName(resolved);
}

std::string DirectoryReportScript(const std::string& reportName) {
  // The report's name is digits and slashes only: nothing in it needs quoting.
  const std::string report = "{ pwd >" + reportName + "; } 2>/dev/null";
  // One line, so that the command's own lines are numbered from 2 on.
  std::string script = "trap '" + report + "' EXIT; ";
  // bash runs the exit trap when a signal ends it too, and keeps its own
  // way with SIGINT (it goes on when the program it waited for caught it);
  // the others end by the signal without it. zsh is not ended by SIGQUIT.
  auto reportAndEnd = [&](const char* sig) {
    return std::string("trap '") + report + "; trap - " + sig + "; kill -s " + sig + " $$' " + sig + "; ";
  };
  script += "[ -n \"${BASH_VERSION-}\" ] || { ";
  for (const char* sig : {"HUP", "INT", "TERM"}) script += reportAndEnd(sig);
  script += "[ -n \"${ZSH_VERSION-}\" ] || " + reportAndEnd("QUIT") + "}; ";
  // The command with "$@" empty, as `sh -c COMMAND` runs it.
  script += "eval 'shift\n'\"$1\"";
  return script;
}

// ---- Where the commands run ----

namespace {

bool SameDirectory(const char* a, const char* b) {
  struct stat sa, sb;
  return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && S_ISDIR(sa.st_mode) && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::string ParentOf(const std::string& dir) {
  size_t slash = dir.find_last_not_of('/');
  if (slash == std::string::npos) return "/";
  slash = dir.rfind('/', slash);
  if (slash == std::string::npos) return "/";
  while (slash > 0 && dir[slash - 1] == '/') --slash;
  return slash == 0 ? std::string("/") : dir.substr(0, slash);
}

// A name as a notice shows it: control characters (C0, DEL, and C1 in
// their UTF-8 form) as "?", so that a directory's name can neither move
// the cursor nor talk to the terminal.
std::string ShownName(const std::string& name) {
  std::string shown;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) {
      shown += '?';
    } else if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
      shown += '?';
      ++i;
    } else {
      shown += name[i];
    }
  }
  return shown;
}

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

void KeepCwdFile(WorkingDirectory& wd, std::string& notice) {
  std::string problem;
  if (WriteCwdFile(wd, problem) || wd.CwdFileFailed) return;
  wd.CwdFileFailed = true;
  if (notice.empty()) notice = problem;
}

}  // namespace

void ReadStartDirectory(WorkingDirectory& wd, const std::vector<std::string>& env,
                        const std::string& cwdFile, std::string& notice) {
  wd.Start = CurrentDirectory();
  std::string pwd;
  FindEnvEntry(env, "PWD", pwd);
  const bool pwdNamesIt = !pwd.empty() && pwd[0] == '/' && SameDirectory(pwd.c_str(), ".");
  wd.Path = pwdNamesIt ? pwd : wd.Start;
  if (wd.Start.empty() && !pwd.empty() && pwd[0] == '/') {
    // Started in a directory that was removed: where the user was is known
    // by $PWD alone.
    wd.Path = pwd;
    FollowDirectory(wd, pwd, notice);
    wd.Start = CurrentDirectory();
  }
  wd.CwdFile = AbsolutePath(cwdFile, wd.Start);
  KeepCwdFile(wd, notice);
}

bool FollowDirectory(WorkingDirectory& wd, const std::string& dir, std::string& notice) {
  if (dir.empty() || dir[0] != '/') return false;
  std::string at = dir;
  int why = 0;
  while (::chdir(at.c_str()) != 0) {
    if (why == 0) why = errno;
    if (at == "/") return false;  // nowhere to go: the commands stay where they were
    at = ParentOf(at);
  }
  if (why != 0) {
    const std::string reason =
        why == ENOENT || why == ENOTDIR ? std::string(Tr("no longer exists"))
                                        : std::string(Tr("cannot be entered (")) + std::strerror(why) + ")";
    notice = "wendix: " + ShownName(dir) + " " + reason + Tr("; the commands go on in ") + ShownName(at);
  }
  if (at == wd.Path) return false;
  wd.Path = at;
  KeepCwdFile(wd, notice);
  return true;
}

void SetPwdEntry(std::vector<std::string>& env, const std::string& path) {
  for (std::string& e : env) {
    if (e.compare(0, 4, "PWD=") == 0) {
      e = "PWD=" + path;
      return;
    }
  }
  env.push_back("PWD=" + path);
}

bool WriteCwdFile(WorkingDirectory& wd, std::string& problem) {
  if (wd.CwdFile.empty() || wd.Path.empty()) return true;
  int fd = ::open(wd.CwdFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) {
    problem = Tr("wendix: cannot write the directory to ") + ShownName(wd.CwdFile) + ": " + std::strerror(errno);
    return false;
  }
  const bool ok = WriteAll(fd, wd.Path.data(), wd.Path.size());
  const int error = errno;
  if (::close(fd) != 0 || !ok) {
    problem = Tr("wendix: cannot write the directory to ") + ShownName(wd.CwdFile) + ": " +
              std::strerror(ok ? errno : error);
    return false;
  }
  return true;
}
