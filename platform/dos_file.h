// Files as the system opens them: DOS paths mapped to the host, text files
// read byte by byte with DOS line ends, records of fixed size, and files
// replaced safely. Error numbers are DOS codes (2 file not found, 3 path not
// found, 5 access denied) or 100 (short read) and 101 (short write).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/text.h"

constexpr int kErrFileNotFound = 2;
constexpr int kErrPathNotFound = 3;
constexpr int kErrAccessDenied = 5;
constexpr int kErrReadShort = 100;
constexpr int kErrWriteShort = 101;

// The host path of a DOS path: every "\" becomes "/", and a leading drive
// letter with its colon is dropped (C:\TEMP\menu.cfg -> /TEMP/menu.cfg).
std::string MapDosPath(const Text& dosPath);

// The DOS error number for an errno value of an open or a read.
int DosErrorFromErrno(int err, int otherwise);

// A text file open for reading. A line ends at CR, at CR LF, or at LF alone;
// Ctrl-Z (1Ah) ends the file. Reads are buffered, and no byte is read twice.
// The bytes at hand are Bytes[Pos..Len): the buffer, or the caller's memory.
struct TextFile {
  int Fd = -1;
  bool OwnsFd = false;
  int Error = 0;          // pending input error (DOS number), 0 when none
  bool HostEnd = false;   // the host file has no more bytes
  const uint8_t* Bytes = nullptr;
  size_t Pos = 0;
  size_t Len = 0;
  uint8_t Buf[1 << 16];
};

// Opens an existing file for reading; an empty name reads standard input.
// A directory, a name holding a zero byte or any other failure to open
// counts as failure.
bool OpenTextFile(TextFile& f, const Text& dosPath);
// Reads the n bytes at `bytes` as a text file (not copied; they must outlive
// the reading). For the fuzzer, the benchmark and the tests.
void OpenTextMemory(TextFile& f, const uint8_t* bytes, size_t n);
// Closes the file; returns the pending input error (0 when none).
int CloseTextFile(TextFile& f);

// True when no byte is left or the next byte is Ctrl-Z.
bool AtEnd(TextFile& f);
// The next byte without taking it; -1 at the end (Ctrl-Z counts as a byte here).
int PeekByte(TextFile& f);
// Takes the next byte; -1 when none is left.
int NextByte(TextFile& f);
// Reads the rest of the line into out (at most max bytes kept, the rest of a
// longer line skipped) and takes the line end. Stops at Ctrl-Z without taking
// it. Returns the number of bytes kept.
size_t ReadLine(TextFile& f, uint8_t* out, size_t max);
// Skips the rest of the line with its line end.
void SkipLine(TextFile& f);

// Reads exactly n bytes from the start of an existing file opened for reading
// and writing (as a DOS record file is). Returns 0 or the DOS error number:
// the open's error, or 100 when the file is shorter than n.
int ReadRecordFile(const Text& dosPath, uint8_t* out, size_t n);

// Replaces the file at dosPath with the given bytes: they go to a new file in
// the same directory, created exclusively (a planted file or link at that
// name is never followed), which then takes the old name in one step. A
// failed or interrupted replacement leaves the old file whole. A symbolic
// link at dosPath stays: the file it leads to is replaced. Returns 0 or
// the DOS error number (101 for a short write).
int ReplaceFile(const Text& dosPath, const uint8_t* bytes, size_t n);
