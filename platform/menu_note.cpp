/*
 * Carries what the Controller and the menu programs tell each other through two memfds and a few
 * environment variables. The child side finds a memfd by the descriptor number in its variable,
 * then appends zero-ended records to the note or reads the gate's one fixed-size record. The
 * Controller's side creates both, empties the note and splits what was left in it into records.
 * Without a note, writing does nothing; without a gate, no Item is refused.
 */
#include "platform/menu_note.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/messages.h"
#include "platform/std_output.h"

// ---- kesto and grallo ----

namespace {

// The descriptor the environment variable `var` names, or -1. Only the
// Controller's memfd of that name counts: a number that names any other
// open file (the block, a redirected standard output) is never used.
int ControllerDescriptor(const char* var, const char* memfdName) {
  const char* value = std::getenv(var);
  // strtol would also take leading blanks and a sign, so the first character must be a digit.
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
  const std::string expected = std::string("/memfd:") + memfdName;
  if (std::strncmp(target, expected.c_str(), expected.size()) != 0) return -1;
  // The comparison so far is of a prefix only: "/memfd:wendix-menu-note2" would pass it, so the
  // name must end here.
  const char after = target[expected.size()];
  if (after != '\0' && after != ' ') return -1;  // " (deleted)" follows a memfd's name
  return static_cast<int>(fd);
}

}  // namespace

void WriteMenuNote(const std::vector<std::string>& fields) {
  int fd = ControllerDescriptor(kMenuNoteVar, kMenuNoteName);
  if (fd < 0) return;
  std::string record;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) record += '\t';
    record += fields[i];
  }
  record += '\0';
  // The file offset is shared with every process that inherited this descriptor, so the record is
  // placed at the end explicitly, after those already there.
  if (::lseek(fd, 0, SEEK_END) < 0) return;
  WriteAll(fd, record.data(), record.size());
}

// ---- The Controller ----

int CreateMenuNote() { return ::memfd_create(kMenuNoteName, MFD_CLOEXEC); }

void ClearMenuNote(int fd) {
  if (fd < 0) return;
  // Truncating leaves the file offset where it was, so it is set back to 0 too.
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
    // pread keeps its own position in `at` and leaves the shared file offset alone.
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
    // With maxFields 3, "saved", "utf-8" and a path "/a<tab>b" come back as three fields, the tab
    // still in the path. With 0 or 1 the whole record is one field.
    while (fields.size() + 1 < maxFields) {
      size_t tab = bytes.find('\t', from);
      // A tab beyond `end` belongs to a later record.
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

// ---- Around the user's shell ----

namespace {

int GateDescriptor() {
  // Looked up once per process; a later change of the variable is not seen.
  static const int fd = ControllerDescriptor(kShellGateVar, kShellGateName);
  return fd;
}

}  // namespace

bool MenuOverShell() { return GateDescriptor() >= 0; }

std::string ShellRunRefusal() {
  const int fd = GateDescriptor();
  if (fd < 0) return std::string();
  char record[1 + kShellGateLine];
  ssize_t n = -1;
  do {
    // Read from offset 0 at every call, so the answer follows the gate's present state.
    n = ::pread(fd, record, sizeof record, 0);
  } while (n < 0 && errno == EINTR);
  if (n >= 1 && record[0] == '1') return std::string();
  // A line of the full kShellGateLine bytes has no zero after it, so the bytes read bound its
  // length. A failed read gives an empty line.
  std::string why = n > 1 ? std::string(record + 1, ::strnlen(record + 1, static_cast<size_t>(n - 1))) : std::string();
  // A gate that says nothing still refuses: the shell is not known to wait.
  return why.empty() ? std::string("wendix: ") + Tr("the shell does not wait for a command") : why;
}

uint16_t ControllerHideKey() {
  const char* value = std::getenv(kHideKeyVar);
  // Exactly four digits, so the value fits 16 bits: "1c0D" gives 1C0Dh, 7181. Any other length or
  // character gives 0.
  if (value == nullptr || std::strlen(value) != 4) return 0;
  unsigned key = 0;
  for (const char* p = value; *p != 0; ++p) {
    const char c = *p;
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return 0;
    key = key * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<uint16_t>(key);
}

int CreateShellGate() {
  const int fd = ::memfd_create(kShellGateName, MFD_CLOEXEC);
  // A new gate starts closed, with no reason given.
  if (fd >= 0) SetShellGate(fd, false, std::string());
  return fd;
}

void SetShellGate(int fd, bool mayRun, const std::string& why) {
  if (fd < 0) return;
  // One write of the whole record, its length fixed: a reader never meets
  // a shorter file between two writes.
  char record[1 + kShellGateLine] = {};
  record[0] = mayRun ? '1' : '0';
  // Only the first line of `why` is kept; without an LF, find gives npos and substr takes it all.
  const std::string line = mayRun ? std::string() : why.substr(0, why.find('\n'));
  std::memcpy(record + 1, line.data(), line.size() < kShellGateLine ? line.size() : kShellGateLine);
  ssize_t w = -1;
  do {
    w = ::pwrite(fd, record, sizeof record, 0);
  } while (w < 0 && errno == EINTR);
}
