#include "platform/dos_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/cp895.h"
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
      return "a link in a directory other users can write";
    case FileRefusal::kLinkOfOtherUser:
      return "a link that belongs to another user";
    case FileRefusal::kOtherUsersFile:
      return "another user's file in a directory other users can write";
    case FileRefusal::kFurtherNames:
      return "a file with further names in a directory other users can write";
    case FileRefusal::kNotRegular:
      return "not a regular file";
    case FileRefusal::kOwnerWouldChange:
      return "another user's file, a new copy would change its owner";
  }
  return "";
}

namespace {

constexpr int kMaxLinks = 40;  // links followed for one name, as the host allows

// Maps a DOS path to the host's; false for a name holding a zero byte, which
// the host would cut there and so open another file.
bool HostPath(const Text& dosPath, std::string& path) {
  for (int i = 0; i < dosPath.Len; ++i) {
    if (dosPath.Chars[i] == 0) return false;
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
  if (!placed.Exists) return kErrFileNotFound;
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

// ReplaceFile's work; `why` names a refusal.
int Replace(const Text& dosPath, const uint8_t* bytes, size_t n, FileRefusal& why) {
  std::string path;
  if (!HostPath(dosPath, path)) return kErrPathNotFound;
  // A link that may be followed leads to the name replaced, in its own
  // directory, as an open for writing would; the link itself stays.
  PlacedName placed;
  int err = PlaceName(path, placed, why);
  if (err != 0) return err;
  const uid_t me = ::geteuid();
  mode_t mode = 0644;
  if (placed.Exists) {
    why = CheckPlacedFile(placed.St, placed.SharedDir);
    // Only root can give the new file the old one's owner.
    if (why == FileRefusal::kNone && placed.St.st_uid != me && me != 0) {
      why = FileRefusal::kOwnerWouldChange;
    }
    if (why != FileRefusal::kNone) return kErrAccessDenied;
    // A file the user may not write stays as it is, as an open for writing
    // would refuse it; the rename alone would replace it regardless.
    if (::faccessat(placed.Dir, placed.Name.c_str(), W_OK, 0) != 0) return kErrAccessDenied;
    mode = placed.St.st_mode & 07777;
  }
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%d.%d.new", static_cast<int>(::getpid()), attempt);
    temp = placed.Name + suffix;
    fd = ::openat(placed.Dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0600);
    if (fd < 0 && errno != EEXIST) return DosErrorFromErrno(errno, kErrAccessDenied);
  }
  if (fd < 0) return kErrAccessDenied;
  bool ok = WriteAll(fd, bytes, n);
  // The old file's owner and group carry over before its mode (a change of
  // owner clears the set-id bits). A group the user may not give stays the
  // user's; an owner that cannot be kept refuses the replacement.
  if (placed.Exists && ::fchown(fd, placed.St.st_uid, placed.St.st_gid) != 0 &&
      placed.St.st_uid != me) {
    ::close(fd);
    ::unlinkat(placed.Dir, temp.c_str(), 0);
    why = FileRefusal::kOwnerWouldChange;
    return kErrAccessDenied;
  }
  (void)::fchmod(fd, mode);  // a mode that cannot be set is no reason to fail the save
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlinkat(placed.Dir, temp.c_str(), 0);
    return kErrWriteShort;
  }
  if (::renameat(placed.Dir, temp.c_str(), placed.Dir, placed.Name.c_str()) != 0) {
    const int renameErr = errno;
    ::unlinkat(placed.Dir, temp.c_str(), 0);
    return DosErrorFromErrno(renameErr, kErrAccessDenied);
  }
  return 0;
}

}  // namespace

int ReplaceFile(const Text& dosPath, const uint8_t* bytes, size_t n, FileRefusal* why) {
  FileRefusal refusal = FileRefusal::kNone;
  const int err = Replace(dosPath, bytes, n, refusal);
  if (why != nullptr) *why = refusal;
  return err;
}
