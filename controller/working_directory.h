// The Controller's working directory, which the commands share as DOS's
// current directory belongs to the machine: the directory a command ends in
// becomes the Controller's own, so that the menu, the reload check and the
// next command start there. The paths handed to kesto and grallo are made
// absolute at the start, so that a `cd` never moves where they read and
// write. `--cwd-file` keeps the last directory in a file for the user's
// shell to follow.
#pragma once
#include <string>
#include <vector>

// ---- Absolute paths ----

// `path` made absolute against the directory `base` (as getcwd() gives it)
// without touching the disk: an absolute or empty path is returned as it
// is, a relative one (any leading "./" dropped) follows base and "/". An
// empty base leaves every path as it is.
std::string AbsolutePath(const std::string& path, const std::string& base);

// The same for a path in DOS form, as MenuCfg or an "&FILE" may hold it: a
// leading drive letter and colon stay in front, and "\" counts as "/".
std::string AbsoluteDosPath(const std::string& path, const std::string& base);

// MENUCFG, GRALLO, WENDIXDIR and TMP of env (in any letter case), when they
// hold a relative path, made absolute against base.
void MakeMenuPathsAbsolute(std::vector<std::string>& env, const std::string& base);

// kesto's arguments with each "&FILE" whose file is found from base made
// absolute. A name not found there is left as it is: kesto looks for it in
// the menu directory, which is absolute.
std::vector<std::string> AbsoluteKestoArgs(const std::vector<std::string>& args,
                                           const std::string& base);

// ---- What a command reports ----

// Where an interpreter's exit trap writes the directory the command ended
// in: a memfd of the Controller's (closed on exec, so no command inherits
// it), written through its name under /proc, read after the command.
struct DirectoryReport {
  int Fd = -1;
  std::string Name;  // "/proc/PID/fd/N"
};

bool OpenDirectoryReport(DirectoryReport& report);
void CloseDirectoryReport(DirectoryReport& report);
// Empties it before a command, so that a command that reports nothing
// leaves nothing. False when it could not be emptied: what it holds then is
// not the next command's.
bool ClearDirectoryReport(const DirectoryReport& report);
// The absolute directory reported (the one line ending that `pwd` adds
// taken off; every other byte is the name's), or false when none was.
bool ReadDirectoryReport(const DirectoryReport& report, std::string& dir);

// Whether `program` (COMSPEC's value, or /bin/sh) is a shell of the POSIX
// family, whose exit trap can report: sh, dash, bash, zsh, ksh, mksh, ash,
// yash, posh and their kin, by the name given or the one its link leads to.
bool InterpreterCanReport(const std::string& program);

// The script such a shell runs as `-c SCRIPT $0 COMMAND`: it sets the exit
// trap (and, where the shell runs no exit trap when a signal ends it, traps
// for SIGHUP, SIGINT, SIGQUIT and SIGTERM that report and end by the same
// signal), then evaluates COMMAND with no positional parameters, so that
// `exit N`, `$#` and the exit status are the command's own.
std::string DirectoryReportScript(const std::string& reportName);

// ---- Where the commands run ----

struct WorkingDirectory {
  std::string Start;    // where wendix started, as getcwd() gave it; "" when unknown
  std::string Path;     // where the commands run now, by the user's name for it
  std::string CwdFile;  // --cwd-file, absolute; "" when not asked for
  bool CwdFileFailed = false;  // a write to it failed (said once)
};

// Learns where wendix starts: Start, and Path by the name $PWD gives when
// that names the same directory (a link the user went through stays in the
// name), else Start. Makes CwdFile absolute. A start directory that was
// removed is left for its nearest existing parent, with a notice.
void ReadStartDirectory(WorkingDirectory& wd, const std::vector<std::string>& env,
                        const std::string& cwdFile, std::string& notice);

// Goes to the absolute directory `dir`. When it cannot be entered (it no
// longer exists, or may no longer be searched), the nearest parent that can
// be is taken, and `notice` gets the one line that says so (control
// characters of the names shown as "?"). A relative or
// empty dir changes nothing. The cwd file follows. True when Path changed.
bool FollowDirectory(WorkingDirectory& wd, const std::string& dir, std::string& notice);

// The environment's PWD (that name exactly, as the shells spell it) set to
// Path, in its place, or added at the end.
void SetPwdEntry(std::vector<std::string>& env, const std::string& path);

// Writes Path to CwdFile (when there is one): the directory's bytes and
// nothing else, the file created 0600 or replaced in place. False, with one
// line in `problem`, when it cannot be written.
bool WriteCwdFile(WorkingDirectory& wd, std::string& problem);
