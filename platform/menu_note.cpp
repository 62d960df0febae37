#include "platform/menu_note.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/std_output.h"

// ---- kesto and grallo ----

namespace {

// The note's descriptor from the environment, or -1. Only the Controller's
// memfd counts: a number that names any other open file (the block, a
// redirected standard output) is never written.
int NoteDescriptor() {
  const char* value = std::getenv(kMenuNoteVar);
  if (value == nullptr || *value < '0' || *value > '9') return -1;
  char* end = nullptr;
  errno = 0;
  long fd = std::strtol(value, &end, 10);
  if (errno != 0 || *end != '\0' || fd < 0 || fd > INT_MAX) return -1;
  char link[64];
  char target[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%ld", fd);
  ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n <= 0) return -1;
  target[n] = '\0';
  const std::string expected = std::string("/memfd:") + kMenuNoteName;
  if (std::strncmp(target, expected.c_str(), expected.size()) != 0) return -1;
  const char after = target[expected.size()];
  if (after != '\0' && after != ' ') return -1;  // " (deleted)" follows a memfd's name
  return static_cast<int>(fd);
}

}  // namespace

void WriteMenuNote(const std::vector<std::string>& fields) {
  int fd = NoteDescriptor();
  if (fd < 0) return;
  std::string record;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) record += '\t';
    record += fields[i];
  }
  record += '\0';
  if (::lseek(fd, 0, SEEK_END) < 0) return;
  WriteAll(fd, record.data(), record.size());
}

// ---- The Controller ----

int CreateMenuNote() { return ::memfd_create(kMenuNoteName, MFD_CLOEXEC); }

void ClearMenuNote(int fd) {
  if (fd < 0) return;
  if (::ftruncate(fd, 0) != 0) return;
  ::lseek(fd, 0, SEEK_SET);
}

std::vector<std::vector<std::string>> ReadMenuNote(int fd, size_t maxFields) {
  std::vector<std::vector<std::string>> records;
  if (fd < 0) return records;
  std::string bytes;
  char buffer[4096];
  off_t at = 0;
  for (;;) {
    ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    at += n;
  }
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\0', start);
    if (end == std::string::npos) break;  // a record cut off is no record
    std::vector<std::string> fields;
    size_t from = start;
    while (fields.size() + 1 < maxFields) {
      size_t tab = bytes.find('\t', from);
      if (tab == std::string::npos || tab > end) break;
      fields.push_back(bytes.substr(from, tab - from));
      from = tab + 1;
    }
    fields.push_back(bytes.substr(from, end - from));
    records.push_back(fields);
    start = end + 1;
  }
  return records;
}

// ---- The Controller's line for the menu ----

namespace {

std::string ControllerValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

std::string ControllerNotice() { return ControllerValue(kMenuNoticeVar); }

std::string ControllerSaveRefusal() { return ControllerValue(kSaveRefusedVar); }

std::string ControllerKeepOld() { return ControllerValue(kKeepOldVar); }
