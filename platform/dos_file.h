// Files as the system opens them: DOS paths mapped to the host, the rules
// for whose files are used, files read whole within a bound, records of
// fixed size, and files replaced safely. Error numbers are DOS codes (2 file
// not found, 3 path not found, 5 access denied, 8 not enough memory: a file
// above its bound) or 100 (short read) and 101 (short write).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/text.h"

constexpr int kErrFileNotFound = 2;
constexpr int kErrPathNotFound = 3;
constexpr int kErrAccessDenied = 5;
constexpr int kErrTooLarge = 8;  // a file above the bound its reader gives
constexpr int kErrReadShort = 100;
constexpr int kErrWriteShort = 101;

// Maps a DOS path to the host's: every "\" becomes "/", and a leading drive
// letter with its colon is dropped (C:\TEMP\menu.cfg -> /TEMP/menu.cfg).
std::string MapDosPath(const Text& dosPath);

// Gives the DOS error number for an errno value of an open or a read.
int DosErrorFromErrno(int err, int otherwise);

// ---- Whose files are used ----
//
// A directory is the user's when it belongs to the user (or to root) and
// neither its group nor others may write it; any other directory is one
// that another user can write. A name is followed one step at a time: a
// symbolic link is followed only when it belongs to the user (or root) and
// lies in a directory of the user's. In a directory another user can write,
// only the user's own regular file with no further names is used. Only
// regular files are read or replaced (standard input aside). Each refusal
// counts as access denied (5) and is named by one of these.
enum class FileRefusal : uint8_t {
  kNone,
  kLinkInSharedDir,        // a link in a directory another user can write
  kLinkOfOtherUser,        // a link that another user owns
  kOtherUsersFile,         // another user's file in a directory others can write
  kFurtherNames,           // a file with further names (hard links) in such a directory
  kNotRegular,             // a directory, FIFO, device or socket
  kOwnerWouldChange,       // the replacement would take the file from its owner
};

// Names the refusal in a short phrase for messages, in the user's language
// (UTF-8); "" for kNone.
const char* FileRefusalText(FileRefusal why);

// Opens the existing regular file at a host path (UTF-8, not a DOS path)
// for reading by the rules above, without waiting for a FIFO's writer.
// Returns 0 with fd set (closed on exec), or the DOS error number: 5 with
// `why` (when given) naming a refusal.
int OpenHostFileForReading(const std::string& hostPath, int& fd, FileRefusal* why = nullptr);

// ---- Files read whole ----

// A file read whole, or why it was not.
struct FileBytes {
  bool Opened = false;                   // found and opened; else Error is the open's
  int Error = 0;                         // 0, or the DOS error of the open or the read
  int HostError = 0;                     // the errno of a failed open, 0 when none is known
  FileRefusal Why = FileRefusal::kNone;  // the refusal of an open refused by the rules
  std::vector<uint8_t> Bytes;            // the whole file when Error is 0
};

// Reads an existing file whole by the rules above, at most `limit` bytes;
// an empty name reads standard input. A larger file fails with kErrTooLarge
// and no bytes: a regular file by its size, before a byte is read; standard
// input (or a file that grows) once limit + 1 bytes have come. A name holding
// a zero byte fails as path not found. Never waits for a FIFO's writer; a
// read error keeps the bytes read before it.
FileBytes ReadUsersFile(const Text& dosPath, size_t limit);
// Reads the same way from a host path ("" reads standard input).
FileBytes ReadUsersHostFile(const std::string& path, size_t limit);
// Reads a regular file at a host path whole, whoever owns it, at most
// `limit` bytes as ReadUsersFile does; anything but a regular file fails as
// access denied (kNotRegular) without waiting for a FIFO's writer.
FileBytes ReadRegularFile(const std::string& path, size_t limit);

// Reads exactly n bytes from the start of an existing regular file opened
// for reading and writing (as a DOS record file is), by the rules above.
// Returns 0 or the DOS error number: the open's error (5 for a refusal), or
// 100 when the file is shorter than n.
int ReadRecordFile(const Text& dosPath, uint8_t* out, size_t n);

// What a replacement could not keep of the old file; it saved all the same.
struct ReplaceLoss {
  bool Group = false;     // the old file's group, which the user may not give
  std::string OldGroup;   // its name (or number)
  std::string NewGroup;   // the group the new file has instead
};

// Replaces the file at dosPath with the given bytes, by the rules above:
// only a regular file or a name where nothing is. The bytes go to a new file
// in the same directory that nobody else can open, guess or block: unnamed
// where the file system allows it, else created exclusively under a random
// name. It takes the old name in one step once it is whole and on disk; a
// failed or interrupted replacement leaves the old file whole, and the next
// replacement removes what one that was killed left. A symbolic link at
// dosPath that may be followed stays: the file it leads to is replaced. A
// new file gets 0666 less the umask; a replacement keeps the old file's
// mode, owner and group where the user may give them: a group the user may
// not give is left as the user's and told in `lost` (when given), an owner
// that would change refuses the save. Returns 0 or the DOS error number
// (101 for a short write); `why` (when given) names a refusal, else stays
// kNone and errno holds the host's reason.
int ReplaceFile(const Text& dosPath, const uint8_t* bytes, size_t n, FileRefusal* why = nullptr,
                ReplaceLoss* lost = nullptr);

// 0 when ReplaceFile could replace (or create) the file at dosPath now: the
// rules above allow it and the user may write it (or, where nothing is at
// the name, its directory). Else the DOS error that ReplaceFile would give,
// with `why` as it gives it. Nothing is written.
int CheckReplaceFile(const Text& dosPath, FileRefusal* why = nullptr);

// Keeps the old contents of the file at dosPath as a file of its own at
// copyPath before the file is replaced: the file is read by the rules
// above, and copyPath is replaced as ReplaceFile replaces a file, the copy
// taking the file's mode, owner and group (a group the user may not give is
// left as the user's, as ReplaceFile leaves it). Returns 0 when the copy
// was made, kErrFileNotFound when nothing is at dosPath (no copy is made),
// else the DOS error, with `why` (when given) naming a refusal, else errno
// the host's reason. A file of more than kMaxKeptBytes is not copied (101,
// errno EFBIG).
constexpr size_t kMaxKeptBytes = size_t(16) << 20;
int KeepFileCopy(const Text& dosPath, const Text& copyPath, FileRefusal* why = nullptr);
