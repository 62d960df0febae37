#include "platform/dos_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/cp895.h"
#include "platform/messages.h"
#include "platform/std_output.h"

std::string MapDosPath(const Text& dosPath) {
  std::string p(reinterpret_cast<const char*>(dosPath.Chars), dosPath.Len);
  if (p.size() >= 2 && p[1] == ':' &&
      ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
    p.erase(0, 2);
  }
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  // Names are CP895 inside; the host wants UTF-8.
  return Cp895ToUtf8(reinterpret_cast<const uint8_t*>(p.data()), p.size(), /*glyphs=*/false);
}

int DosErrorFromErrno(int err, int otherwise) {
  switch (err) {
    case ENOENT:
      return kErrFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return kErrAccessDenied;
    default:
      return otherwise;
  }
}

// ---- Whose files are used ----

const char* FileRefusalText(FileRefusal why) {
  switch (why) {
    case FileRefusal::kNone:
      return "";
    case FileRefusal::kLinkInSharedDir:
      return Tr("a link in a directory other users can write");
    case FileRefusal::kLinkOfOtherUser:
      return Tr("a link that belongs to another user");
    case FileRefusal::kOtherUsersFile:
      return Tr("another user's file in a directory other users can write");
    case FileRefusal::kFurtherNames:
      return Tr("a file with further names in a directory other users can write");
    case FileRefusal::kNotRegular:
      return Tr("not a regular file");
    case FileRefusal::kOwnerWouldChange:
      return Tr("another user's file, a new copy would change its owner");
  }
  return "";
}

namespace {

constexpr int kMaxLinks = 40;  // links followed for one name, as the host allows

// Maps a DOS path to the host's; false for a name holding a zero byte, which
// the host would cut there and so open another file.
bool HostPath(const Text& dosPath, std::string& path) {
  for (int i = 0; i < dosPath.Len; ++i) {
    if (dosPath.Chars[i] == 0) {
      errno = EINVAL;
      return false;
    }
  }
  path = MapDosPath(dosPath);
  return true;
}

// Tells whether a directory is the user's: it belongs to the user (or root),
// and neither its group nor others may write it.
bool UsersOwnDir(int dir) {
  struct stat st;
  if (::fstat(dir, &st) != 0) return false;
  const uid_t me = ::geteuid();
  return (st.st_uid == me || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Pushes the names of path onto `rest` so that the first is taken first;
// empty names (doubled slashes) are skipped, and a trailing slash leaves "."
// last, so that the name before it must be a directory.
void PushNames(const std::string& path, std::vector<std::string>& rest) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) names.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  if (!path.empty() && path.back() == '/') names.push_back(".");
  for (size_t k = names.size(); k > 0; --k) rest.push_back(std::move(names[k - 1]));
}

// Where a name leads: the directory that holds its last name (a descriptor
// of the record's own), that name, what is there (not followed) and whether
// another user can write that directory.
struct PlacedName {
  int Dir = -1;
  std::string Name;
  bool Exists = false;
  struct stat St {};
  bool SharedDir = false;
  PlacedName() = default;
  PlacedName(const PlacedName&) = delete;
  PlacedName& operator=(const PlacedName&) = delete;
  ~PlacedName() {
    if (Dir >= 0) ::close(Dir);
  }
};

// Walks path one name at a time from "/" or the working directory, each
// directory held open so that what was checked is what is used, following
// only the links the rules allow. Returns 0 with `placed` filled (the last
// name may be missing), or the DOS error: 5 with `why` for a refused link.
int PlaceName(const std::string& path, PlacedName& placed, FileRefusal& why) {
  if (path.empty() || path.back() == '/') return kErrPathNotFound;
  std::vector<std::string> rest;  // the names still to walk, the next one last
  PushNames(path, rest);
  int dir = ::open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return DosErrorFromErrno(errno, kErrPathNotFound);
  int links = 0;
  while (!rest.empty()) {
    std::string name = std::move(rest.back());
    rest.pop_back();
    if (!rest.empty()) {
      // A real directory on the way is entered at once. O_NOFOLLOW: a link
      // there fails with ENOTDIR and is looked at below.
      const int next = ::openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next >= 0) {
        ::close(dir);
        dir = next;
        continue;
      }
      if (errno != ENOTDIR) {
        const int err = errno;
        ::close(dir);
        return DosErrorFromErrno(err, kErrPathNotFound);
      }
    }
    struct stat st;
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      const int err = errno;
      if (err == ENOENT && rest.empty()) {
        placed.SharedDir = !UsersOwnDir(dir);
        placed.Dir = dir;
        placed.Name = name;
        return 0;  // nothing there yet
      }
      ::close(dir);
      return DosErrorFromErrno(err, kErrPathNotFound);
    }
    if (S_ISLNK(st.st_mode)) {
      // Whoever may write the directory may change where the link leads.
      const bool ownDir = UsersOwnDir(dir);
      if (!ownDir || (st.st_uid != ::geteuid() && st.st_uid != 0)) {
        why = ownDir ? FileRefusal::kLinkOfOtherUser : FileRefusal::kLinkInSharedDir;
        ::close(dir);
        return kErrAccessDenied;
      }
      char target[PATH_MAX];
      const ssize_t n = ::readlinkat(dir, name.c_str(), target, sizeof target);
      if (++links > kMaxLinks || n <= 0 || static_cast<size_t>(n) >= sizeof target) {
        ::close(dir);
        errno = ELOOP;
        return kErrPathNotFound;
      }
      if (target[0] == '/') {
        ::close(dir);
        dir = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) return kErrPathNotFound;
      }
      PushNames(std::string(target, static_cast<size_t>(n)), rest);
      continue;
    }
    if (!rest.empty()) {
      ::close(dir);
      errno = ENOTDIR;
      return kErrPathNotFound;  // not a directory, yet names follow it
    }
    placed.SharedDir = !UsersOwnDir(dir);
    placed.Dir = dir;
    placed.Name = name;
    placed.Exists = true;
    placed.St = st;
    return 0;
  }
  ::close(dir);
  errno = ENOENT;
  return kErrPathNotFound;
}

// Checks a file at a placed name by the rules: a regular file, and in a
// directory another user can write, the user's own with no further names.
FileRefusal CheckPlacedFile(const struct stat& st, bool sharedDir) {
  if (!S_ISREG(st.st_mode)) return FileRefusal::kNotRegular;
  if (sharedDir && st.st_uid != ::geteuid()) return FileRefusal::kOtherUsersFile;
  if (sharedDir && st.st_nlink > 1) return FileRefusal::kFurtherNames;
  return FileRefusal::kNone;
}

// Opens the existing file at path by the rules, with the access mode given
// (O_RDONLY or O_RDWR), without waiting for a FIFO's writer or taking a
// terminal. Returns 0 with fd set, or the DOS error: 5 with `why` for a
// refusal, and hostErr the errno of a failure where one is known.
int OpenUsersFile(const std::string& path, int access, int& fd, FileRefusal& why, int& hostErr) {
  PlacedName placed;
  errno = 0;
  int err = PlaceName(path, placed, why);
  hostErr = why != FileRefusal::kNone ? 0 : errno != 0 ? errno : ENOENT;
  if (err != 0) return err;
  hostErr = ENOENT;
  if (!placed.Exists) {
    errno = ENOENT;
    return kErrFileNotFound;
  }
  hostErr = 0;
  why = CheckPlacedFile(placed.St, placed.SharedDir);
  if (why != FileRefusal::kNone) return kErrAccessDenied;
  fd = ::openat(placed.Dir, placed.Name.c_str(),
                access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    hostErr = errno;
    return DosErrorFromErrno(hostErr, kErrAccessDenied);
  }
  // What was opened is checked again: the name may have changed meanwhile.
  struct stat st;
  why = ::fstat(fd, &st) == 0 ? CheckPlacedFile(st, placed.SharedDir) : FileRefusal::kNotRegular;
  if (why != FileRefusal::kNone) {
    ::close(fd);
    fd = -1;
    return kErrAccessDenied;
  }
  return 0;  // O_NONBLOCK changes nothing for a regular file
}

}  // namespace

int OpenHostFileForReading(const std::string& hostPath, int& fd, FileRefusal* why) {
  FileRefusal refusal = FileRefusal::kNone;
  int hostErr = 0;
  fd = -1;
  const int err = hostPath.find('\0') != std::string::npos
                      ? kErrPathNotFound
                      : OpenUsersFile(hostPath, O_RDONLY, fd, refusal, hostErr);
  if (why != nullptr) *why = refusal;
  return err;
}

// ---- Files read whole ----

namespace {

// Reads fd to its end into r.Bytes, at most limit bytes (see ReadUsersFile);
// r.Error is the outcome.
void ReadToEnd(int fd, size_t limit, FileBytes& r) {
  r.Bytes.clear();
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // A sparse file of gigabytes is refused by its size, not read.
    if (static_cast<unsigned long long>(st.st_size) > limit) {
      r.Error = kErrTooLarge;
      return;
    }
    r.Bytes.reserve(static_cast<size_t>(st.st_size) + 1);
  }
  uint8_t piece[1 << 15];  // read into, then appended: no zero-filling of room
  for (;;) {
    const size_t have = r.Bytes.size();
    if (have > limit) {
      r.Bytes = std::vector<uint8_t>();
      r.Error = kErrTooLarge;
      return;
    }
    const size_t room = limit + 1 - have < sizeof piece ? limit + 1 - have : sizeof piece;
    const ssize_t n = ::read(fd, piece, room);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) r.Error = DosErrorFromErrno(errno, kErrReadShort);
    if (n <= 0) return;
    r.Bytes.insert(r.Bytes.end(), piece, piece + n);
  }
}

}  // namespace

FileBytes ReadUsersHostFile(const std::string& path, size_t limit) {
  FileBytes r;
  if (path.empty()) {
    r.Opened = true;
    ReadToEnd(0, limit, r);
    return r;
  }
  int fd = -1;
  r.Error = OpenUsersFile(path, O_RDONLY, fd, r.Why, r.HostError);
  if (r.Error != 0) return r;
  r.Opened = true;
  ReadToEnd(fd, limit, r);
  ::close(fd);
  return r;
}

FileBytes ReadUsersFile(const Text& dosPath, size_t limit) {
  std::string path;
  if (dosPath.Len > 0 && !HostPath(dosPath, path)) {
    FileBytes r;
    r.Error = kErrPathNotFound;
    return r;
  }
  return ReadUsersHostFile(path, limit);
}

FileBytes ReadRegularFile(const std::string& path, size_t limit) {
  FileBytes r;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    r.HostError = errno;
    r.Error = DosErrorFromErrno(r.HostError, kErrAccessDenied);
    return r;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    r.Why = FileRefusal::kNotRegular;
    r.Error = kErrAccessDenied;
    return r;
  }
  r.Opened = true;
  ReadToEnd(fd, limit, r);
  ::close(fd);
  return r;
}

// ---- Record files and replacement ----

int ReadRecordFile(const Text& dosPath, uint8_t* out, size_t n) {
  std::string path;
  if (!HostPath(dosPath, path)) return kErrPathNotFound;
  int fd = -1;
  FileRefusal why = FileRefusal::kNone;
  int hostErr = 0;
  const int err = OpenUsersFile(path, O_RDWR, fd, why, hostErr);
  if (err != 0) return err;
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd, out + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  ::close(fd);
  return got == n ? 0 : kErrReadShort;
}

namespace {

// ---- The new file of a replacement ----
//
// The new contents are written to a file nobody else can find or block:
// unnamed (O_TMPFILE) where the file system has that, given a name only
// when it is whole, just before it takes the old one's; elsewhere created
// exclusively under a name with 80 random bits. While it has a name it is
// locked (flock), so a name of that form that nobody holds locked is left
// by a save that was killed: the next save of the same file removes it.

constexpr int kNameAttempts = 16;       // a clash of 80 random bits is no matter of chance
constexpr size_t kTempNameMax = 255;    // NAME_MAX
constexpr size_t kRandomChars = 16;     // 5 bits each
constexpr char kTempEnd[] = ".new";

struct Temporary {
  int Fd = -1;
  std::string Name;  // empty while it has none
};

// kRandomChars letters and digits from the system's random source.
std::string RandomChars() {
  uint8_t bits[kRandomChars];
  size_t got = 0;
  while (got < sizeof bits) {
    const ssize_t r = ::getrandom(bits + got, sizeof bits - got, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  if (got < sizeof bits) {
    // No getrandom(): the clock and the pid make the name unlikely, and
    // O_EXCL still refuses whatever is there.
    uint64_t x = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull;
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    x ^= static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 32);
    for (uint8_t& b : bits) {
      x ^= x >> 33;
      x *= 0xFF51AFD7ED558CCDull;
      b = static_cast<uint8_t>(x >> 56);
    }
  }
  static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz234567";
  std::string out;
  for (uint8_t b : bits) out += kDigits[b & 31];
  return out;
}

// The part of a temporary's name before the random letters: "." and the
// target's name, cut so that the whole stays within NAME_MAX.
std::string TempPrefix(const std::string& target) {
  const size_t room = kTempNameMax - 2 - kRandomChars - (sizeof kTempEnd - 1);
  return "." + target.substr(0, room) + ".";
}

// A name a replacement of `target` gives its new file.
bool IsTempName(const char* name, const std::string& target) {
  const std::string prefix = TempPrefix(target);
  const size_t n = std::strlen(name);
  if (n != prefix.size() + kRandomChars + sizeof kTempEnd - 1) return false;
  if (std::strncmp(name, prefix.data(), prefix.size()) != 0) return false;
  for (size_t i = prefix.size(); i < prefix.size() + kRandomChars; ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= '2' && c <= '7'))) return false;
  }
  return std::strcmp(name + prefix.size() + kRandomChars, kTempEnd) == 0;
}

// Removes the new files of earlier replacements of `target` in dir that
// were killed before they finished: names of that form, the user's own
// regular files with no other name, that no save holds locked.
void RemoveStaleTemporaries(int dir, const std::string& target) {
  const int listing = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* d = ::fdopendir(listing);
  if (d == nullptr) {
    ::close(listing);
    return;
  }
  std::vector<std::string> stale;
  for (struct dirent* e = ::readdir(d); e != nullptr; e = ::readdir(d)) {
    if (IsTempName(e->d_name, target)) stale.emplace_back(e->d_name);
  }
  ::closedir(d);
  for (const std::string& name : stale) {
    struct stat st, now;
    // Nothing of another's is opened, nor anything but a regular file.
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid()) {
      continue;
    }
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::openat(dir, name.c_str(), O_RDONLY | flags);
    if (fd < 0) fd = ::openat(dir, name.c_str(), O_WRONLY | flags);
    if (fd < 0) continue;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
        now.st_ino == st.st_ino) {
      ::unlinkat(dir, name.c_str(), 0);
    }
    ::close(fd);
  }
}

// Takes the lock a named temporary is known by; false when the name was
// taken away meanwhile (a stale one removed by another save before the lock).
bool LockTemporary(int fd) {
  if (::flock(fd, LOCK_EX) != 0) return true;  // no locks here: none are asked for either
  struct stat st;
  return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// Makes the new file in dir with the creation mode (the umask applies):
// unnamed when `unnamed`, else under a fresh name. Returns 0 or the DOS error.
int CreateTemporary(int dir, const std::string& target, bool unnamed, mode_t mode, Temporary& t) {
  if (unnamed) {
    t.Fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (t.Fd < 0) return DosErrorFromErrno(errno, kErrAccessDenied);
    ::flock(t.Fd, LOCK_EX);  // held before it has a name
    return 0;
  }
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = TempPrefix(target) + RandomChars() + kTempEnd;
    const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return DosErrorFromErrno(errno, kErrAccessDenied);
    if (!LockTemporary(fd)) {
      ::close(fd);
      continue;
    }
    t.Fd = fd;
    t.Name = name;
    return 0;
  }
  return kErrAccessDenied;
}

// Gives the whole unnamed file a fresh name in dir. False when it cannot
// be named (no /proc, a file system that refuses).
bool NameTemporary(int dir, const std::string& target, Temporary& t) {
  char self[48];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", t.Fd);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = TempPrefix(target) + RandomChars() + kTempEnd;
    // AT_EMPTY_PATH needs a capability; the /proc form any owner may use.
    if (::linkat(t.Fd, "", dir, name.c_str(), AT_EMPTY_PATH) != 0 &&
        (errno == EEXIST || ::linkat(AT_FDCWD, self, dir, name.c_str(), AT_SYMLINK_FOLLOW) != 0)) {
      if (errno == EEXIST) continue;
      return false;
    }
    t.Name = name;
    return true;
  }
  return false;
}

// Closes the temporary and takes its name away, if it has one.
void DiscardTemporary(int dir, Temporary& t) {
  if (!t.Name.empty()) ::unlinkat(dir, t.Name.c_str(), 0);
  if (t.Fd >= 0) ::close(t.Fd);
  t.Fd = -1;
  t.Name.clear();
}

// A group's name, or its number when it has none.
std::string GroupName(gid_t gid) {
  const struct group* g = ::getgrgid(gid);
  return g != nullptr && g->gr_name != nullptr ? std::string(g->gr_name) : std::to_string(gid);
}

// ---- The replacement ----

// Whether the file at a placed name may be replaced: by the rules, by its
// owner's keeping it, and by the user's right to write it. 0, or the DOS
// error with `why` naming a refusal.
int CheckReplacement(const PlacedName& placed, FileRefusal& why) {
  const uid_t me = ::geteuid();
  why = CheckPlacedFile(placed.St, placed.SharedDir);
  // Only root can give the new file the old one's owner.
  if (why == FileRefusal::kNone && placed.St.st_uid != me && me != 0) {
    why = FileRefusal::kOwnerWouldChange;
  }
  if (why != FileRefusal::kNone) return kErrAccessDenied;
  // A file the user may not write stays as it is, as an open for writing
  // would refuse it; the rename alone would replace it regardless.
  if (::faccessat(placed.Dir, placed.Name.c_str(), W_OK, 0) != 0) return kErrAccessDenied;
  return 0;
}

// ReplaceFile's work; `why` names a refusal, `lost` what the new file could
// not keep of the old one. The new file gets the mode, owner and group of
// `like` when given, else those of the file replaced. On a failure errno
// holds the host's reason.
int Replace(const Text& dosPath, const uint8_t* bytes, size_t n, FileRefusal& why, ReplaceLoss& lost,
            const struct stat* like = nullptr) {
  std::string path;
  if (!HostPath(dosPath, path)) return kErrPathNotFound;
  // A link that may be followed leads to the name replaced, in its own
  // directory, as an open for writing would; the link itself stays.
  PlacedName placed;
  int err = PlaceName(path, placed, why);
  if (err != 0) return err;
  const uid_t me = ::geteuid();
  if (placed.Exists) {
    err = CheckReplacement(placed, why);
    if (err != 0) return err;
  }
  const struct stat* keep = like != nullptr ? like : placed.Exists ? &placed.St : nullptr;
  RemoveStaleTemporaries(placed.Dir, placed.Name);
  // A new file is made as any program makes one: 0666 less the umask. One
  // that takes another's mode is the user's alone until it has that mode.
  const mode_t createMode = keep != nullptr ? 0600 : 0666;
  for (const bool unnamed : {true, false}) {
    Temporary t;
    err = CreateTemporary(placed.Dir, placed.Name, unnamed, createMode, t);
    if (err != 0 && unnamed) continue;  // no O_TMPFILE here: a named one
    if (err != 0) return err;
    bool ok = WriteAll(t.Fd, bytes, n);
    int writeErr = ok ? 0 : errno;  // what a failed write says, kept for the caller
    if (keep != nullptr) {
      // The old file's owner and group carry over before its mode (a change
      // of owner clears the set-id bits). A group the user may not give
      // stays the user's, and the save says so; an owner that cannot be
      // kept refuses the replacement.
      if (::fchown(t.Fd, keep->st_uid, keep->st_gid) != 0) {
        if (keep->st_uid != me) {
          DiscardTemporary(placed.Dir, t);
          why = FileRefusal::kOwnerWouldChange;
          return kErrAccessDenied;
        }
        struct stat now;
        lost.Group = true;
        lost.OldGroup = GroupName(keep->st_gid);
        lost.NewGroup = GroupName(::fstat(t.Fd, &now) == 0 ? now.st_gid : ::getegid());
      }
      (void)::fchmod(t.Fd, keep->st_mode & 07777);  // a mode not set is no reason to fail
    }
    if (ok && ::fsync(t.Fd) != 0) {
      ok = false;
      writeErr = errno;
    }
    if (!ok) {
      DiscardTemporary(placed.Dir, t);
      lost = ReplaceLoss{};
      errno = writeErr != 0 ? writeErr : EIO;
      return kErrWriteShort;
    }
    if (t.Name.empty() && !NameTemporary(placed.Dir, placed.Name, t)) {
      DiscardTemporary(placed.Dir, t);  // whole but not to be named: again, under a name
      lost = ReplaceLoss{};
      continue;
    }
    if (::renameat(placed.Dir, t.Name.c_str(), placed.Dir, placed.Name.c_str()) != 0) {
      const int renameErr = errno;
      DiscardTemporary(placed.Dir, t);
      lost = ReplaceLoss{};
      errno = renameErr;
      return DosErrorFromErrno(renameErr, kErrAccessDenied);
    }
    // The lock goes with the last descriptor, once the name is the old
    // file's: the bytes reached the disk at the fsync above.
    ::close(t.Fd);
    return 0;
  }
  return kErrAccessDenied;
}

}  // namespace

int ReplaceFile(const Text& dosPath, const uint8_t* bytes, size_t n, FileRefusal* why, ReplaceLoss* lost) {
  FileRefusal refusal = FileRefusal::kNone;
  ReplaceLoss loss;
  const int err = Replace(dosPath, bytes, n, refusal, loss);
  if (why != nullptr) *why = refusal;
  if (lost != nullptr) *lost = loss;
  return err;
}

int CheckReplaceFile(const Text& dosPath, FileRefusal* why) {
  FileRefusal refusal = FileRefusal::kNone;
  if (why != nullptr) *why = refusal;
  std::string path;
  if (!HostPath(dosPath, path)) return kErrPathNotFound;
  PlacedName placed;
  int err = PlaceName(path, placed, refusal);
  if (err == 0 && placed.Exists) err = CheckReplacement(placed, refusal);
  // A new file needs a directory the user may write.
  if (err == 0 && !placed.Exists && ::faccessat(placed.Dir, ".", W_OK, 0) != 0) err = kErrAccessDenied;
  if (why != nullptr) *why = refusal;
  return err;
}

int KeepFileCopy(const Text& dosPath, const Text& copyPath, FileRefusal* why) {
  FileRefusal refusal = FileRefusal::kNone;
  if (why != nullptr) *why = refusal;
  std::string path;
  if (!HostPath(dosPath, path)) return kErrPathNotFound;
  int fd = -1;
  int hostErr = 0;
  int err = OpenUsersFile(path, O_RDONLY, fd, refusal, hostErr);
  if (err != 0) {
    if (why != nullptr) *why = refusal;
    errno = hostErr;
    return err;
  }
  struct stat st;
  std::string bytes;
  int readErr = ::fstat(fd, &st) == 0 ? 0 : errno;
  char buffer[1 << 16];
  while (readErr == 0) {
    const ssize_t r = ::read(fd, buffer, sizeof buffer);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) readErr = errno;
    if (r <= 0) break;
    if (bytes.size() + static_cast<size_t>(r) > kMaxKeptBytes) readErr = EFBIG;
    if (readErr == 0) bytes.append(buffer, static_cast<size_t>(r));
  }
  ::close(fd);
  if (readErr != 0) {
    errno = readErr;
    return readErr == EFBIG ? kErrWriteShort : DosErrorFromErrno(readErr, kErrReadShort);
  }
  ReplaceLoss lost;
  err = Replace(copyPath, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), refusal, lost, &st);
  if (why != nullptr) *why = refusal;
  return err;
}
