// Runs the built kesto as the Controller would: the block file open for
// reading and writing on descriptor 3, a chosen environment, standard input
// from bytes or a path, standard output captured from a pipe or a terminal,
// as the tests' own user or as a second one; its address space limited
// and its peak memory measured as bounded_run.h does.
#pragma once
#include <string>
#include <vector>

struct KestoRun {
  std::vector<std::string> args;  // parameters 1 and later
  std::vector<std::string> env;   // "NAME=value", the child's whole environment
  std::string blockPath;          // opened on descriptor 3 when not empty
  std::string stdinBytes;         // standard input, unless stdinPath is set
  std::string stdinPath;          // a path opened read-only as standard input
  bool terminal = false;          // standard output on a pseudo-terminal
  std::string cwd;                // the child's working directory when not empty
  bool asTestUser = false;        // run as kTestUser (test_files.h; root only)
};

struct KestoResult {
  int exitCode = -1;
  std::string out;  // standard output, byte for byte
  long peakMb = 0;  // the peak resident memory kesto took
};

KestoResult RunKesto(const KestoRun& run);

// Writes bytes to path, replacing what it held.
void WriteFileBytes(const std::string& path, const std::string& bytes);
