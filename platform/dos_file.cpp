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

// The host path of a DOS path; false for a name holding a zero byte, which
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

// A directory of the user's: it belongs to the user (or root), and neither
// its group nor others may write it.
bool UsersOwnDir(int dir) {
  struct stat st;
  if (::fstat(dir, &st) != 0) return false;
  const uid_t me = ::geteuid();
  return (st.st_uid == me || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The names of path pushed onto `rest` so that the first is taken first;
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

// The rules for a file at a placed name: a regular file, and in a directory
// another user can write, the user's own with no further names.
FileRefusal CheckPlacedFile(const struct stat& st, bool sharedDir) {
  if (!S_ISREG(st.st_mode)) return FileRefusal::kNotRegular;
  if (sharedDir && st.st_uid != ::geteuid()) return FileRefusal::kOtherUsersFile;
  if (sharedDir && st.st_nlink > 1) return FileRefusal::kFurtherNames;
  return FileRefusal::kNone;
}

// Opens the existing file at path by the rules, with the access mode given
// (O_RDONLY or O_RDWR), without waiting for a FIFO's writer or taking a
// terminal. Returns 0 with fd set, or the DOS error: 5 with `why` for a refusal.
int OpenUsersFile(const std::string& path, int access, int& fd, FileRefusal& why) {
  PlacedName placed;
  int err = PlaceName(path, placed, why);
  if (err != 0) return err;
  if (!placed.Exists) {
    errno = ENOENT;
    return kErrFileNotFound;
  }
  why = CheckPlacedFile(placed.St, placed.SharedDir);
  if (why != FileRefusal::kNone) return kErrAccessDenied;
  fd = ::openat(placed.Dir, placed.Name.c_str(),
                access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno, kErrAccessDenied);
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

// ---- Text files ----

namespace {

// Fills the buffer when it is empty; false when the host file has no more.
bool Fill(TextFile& f) {
  if (f.Pos < f.Len) return true;
  if (f.HostEnd || f.Fd < 0) return false;
  f.Bytes = f.Buf;
  f.Pos = 0;
  f.Len = 0;
  for (;;) {
    ssize_t r = ::read(f.Fd, f.Buf, sizeof f.Buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      f.Error = DosErrorFromErrno(errno, kErrReadShort);
      f.HostEnd = true;
      return false;
    }
    if (r == 0) {
      f.HostEnd = true;
      return false;
    }
    f.Len = static_cast<size_t>(r);
    return true;
  }
}

}  // namespace

bool OpenTextFile(TextFile& f, const Text& dosPath, FileRefusal* why) {
  f.Error = 0;
  f.HostEnd = false;
  f.Bytes = f.Buf;
  f.Pos = f.Len = 0;
  f.Fd = -1;
  f.OwnsFd = false;
  if (why != nullptr) *why = FileRefusal::kNone;
  if (dosPath.Len == 0) {
    f.Fd = 0;
    return true;
  }
  std::string path;
  if (!HostPath(dosPath, path)) return false;
  int fd = -1;
  FileRefusal refusal = FileRefusal::kNone;
  const int err = OpenUsersFile(path, O_RDONLY, fd, refusal);
  if (why != nullptr) *why = refusal;
  if (err != 0) return false;
  f.Fd = fd;
  f.OwnsFd = true;
  return true;
}

void OpenTextMemory(TextFile& f, const uint8_t* bytes, size_t n) {
  f.Fd = -1;
  f.OwnsFd = false;
  f.Error = 0;
  f.HostEnd = true;
  f.Bytes = bytes;
  f.Pos = 0;
  f.Len = n;
}

int CloseTextFile(TextFile& f) {
  if (f.OwnsFd && f.Fd >= 0) ::close(f.Fd);
  f.Fd = -1;
  f.OwnsFd = false;
  return f.Error;
}

int PeekByte(TextFile& f) { return Fill(f) ? f.Bytes[f.Pos] : -1; }

int NextByte(TextFile& f) { return Fill(f) ? f.Bytes[f.Pos++] : -1; }

bool AtEnd(TextFile& f) {
  int c = PeekByte(f);
  return c < 0 || c == 0x1A;
}

size_t ReadLine(TextFile& f, uint8_t* out, size_t max) {
  size_t kept = 0;
  while (Fill(f)) {
    // One pass over the bytes at hand, up to the line end or Ctrl-Z.
    const uint8_t* p = f.Bytes + f.Pos;
    const uint8_t* end = f.Bytes + f.Len;
    const uint8_t* q = p;
    while (q < end && *q != '\r' && *q != '\n' && *q != 0x1A) ++q;
    size_t run = static_cast<size_t>(q - p);
    size_t take = run < max - kept ? run : max - kept;
    if (take > 0) std::memcpy(out + kept, p, take);
    kept += take;
    f.Pos += run;
    if (q == end) continue;  // the line goes on in the next buffer
    if (*q == 0x1A) return kept;
    ++f.Pos;
    if (*q == '\r' && PeekByte(f) == '\n') ++f.Pos;
    return kept;
  }
  return kept;
}

void SkipLine(TextFile& f) { ReadLine(f, nullptr, 0); }

// ---- Record files and replacement ----

int ReadRecordFile(const Text& dosPath, uint8_t* out, size_t n) {
  std::string path;
  if (!HostPath(dosPath, path)) return kErrPathNotFound;
  int fd = -1;
  FileRefusal why = FileRefusal::kNone;
  const int err = OpenUsersFile(path, O_RDWR, fd, why);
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

// ReplaceFile's work; `why` names a refusal. The new file gets the mode,
// owner and group of `like` when given, else those of the file replaced.
int Replace(const Text& dosPath, const uint8_t* bytes, size_t n, FileRefusal& why,
            const struct stat* like = nullptr) {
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
    err = CheckReplacement(placed, why);
    if (err != 0) return err;
    mode = placed.St.st_mode & 07777;
  }
  const struct stat* keep = like != nullptr ? like : placed.Exists ? &placed.St : nullptr;
  if (like != nullptr) mode = like->st_mode & 07777;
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
  int writeErr = ok ? 0 : errno;  // what a failed write says, kept for the caller
  // The old file's owner and group carry over before its mode (a change of
  // owner clears the set-id bits). A group the user may not give stays the
  // user's; an owner that cannot be kept refuses the replacement.
  if (keep != nullptr && ::fchown(fd, keep->st_uid, keep->st_gid) != 0 && keep->st_uid != me) {
    ::close(fd);
    ::unlinkat(placed.Dir, temp.c_str(), 0);
    why = FileRefusal::kOwnerWouldChange;
    return kErrAccessDenied;
  }
  (void)::fchmod(fd, mode);  // a mode that cannot be set is no reason to fail the save
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    writeErr = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    writeErr = errno;
  }
  if (!ok) {
    ::unlinkat(placed.Dir, temp.c_str(), 0);
    errno = writeErr != 0 ? writeErr : EIO;
    return kErrWriteShort;
  }
  if (::renameat(placed.Dir, temp.c_str(), placed.Dir, placed.Name.c_str()) != 0) {
    const int renameErr = errno;
    ::unlinkat(placed.Dir, temp.c_str(), 0);
    errno = renameErr;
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
  int err = OpenUsersFile(path, O_RDONLY, fd, refusal);
  if (err != 0) {
    if (why != nullptr) *why = refusal;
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
  err = Replace(copyPath, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), refusal, &st);
  if (why != nullptr) *why = refusal;
  return err;
}
