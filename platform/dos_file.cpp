#include "platform/dos_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp895.h"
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

bool OpenTextFile(TextFile& f, const Text& dosPath) {
  f.Error = 0;
  f.HostEnd = false;
  f.Bytes = f.Buf;
  f.Pos = f.Len = 0;
  f.Fd = -1;
  f.OwnsFd = false;
  if (dosPath.Len == 0) {
    f.Fd = 0;
    return true;
  }
  // The host cuts a name at a zero byte; such a name would open another file.
  for (int i = 0; i < dosPath.Len; ++i) {
    if (dosPath.Chars[i] == 0) return false;
  }
  std::string path = MapDosPath(dosPath);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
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

int ReadRecordFile(const Text& dosPath, uint8_t* out, size_t n) {
  std::string path = MapDosPath(dosPath);
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno, kErrAccessDenied);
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

int ReplaceFile(const Text& dosPath, const uint8_t* bytes, size_t n) {
  std::string path = MapDosPath(dosPath);
  if (path.empty() || path.back() == '/') return kErrPathNotFound;
  // A symbolic link at the name stays a link: the file it leads to is the
  // one replaced (in its own directory), as an open for writing would do.
  struct stat link;
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* target = ::realpath(path.c_str(), nullptr)) {
      path = target;
      std::free(target);
    }
  }
  // The old file's permissions carry over to its replacement.
  mode_t mode = 0644;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return kErrAccessDenied;
    // A file the user may not write stays as it is, as an open for writing
    // would refuse it; the rename alone would replace it regardless.
    if (::access(path.c_str(), W_OK) != 0) return kErrAccessDenied;
    mode = st.st_mode & 07777;
  }
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%d.%d.new", static_cast<int>(::getpid()), attempt);
    temp = path + suffix;
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return DosErrorFromErrno(errno, kErrAccessDenied);
  }
  if (fd < 0) return kErrAccessDenied;
  bool ok = WriteAll(fd, bytes, n);
  (void)::fchmod(fd, mode);  // a mode that cannot be set is no reason to fail the save
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(temp.c_str());
    return kErrWriteShort;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return DosErrorFromErrno(err, kErrAccessDenied);
  }
  return 0;
}
