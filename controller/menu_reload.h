// Reload after an edit: the two files the menu depends on (the one it was
// loaded from, and F2's target: the file named with "&" where F2 may
// replace it, else ConfigPath), their state on disk when the menu last
// loaded or saved them, what kesto's and grallo's notes say, which file to
// load again when one of them changed, and what F2 may do meanwhile. The
// runs themselves are the Controller's (run_controller.h).
#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <time.h>
#include <vector>

#include "platform/menu_encoding.h"

// ---- Files on disk ----

// A file's state, enough to see that it changed (an editor that writes in
// place changes its size or time; one that writes a new file, its inode).
struct FileState {
  bool Exists = false;
  dev_t Dev = 0;
  ino_t Ino = 0;
  off_t Size = 0;
  struct timespec Mtime = {};
};

// The state of the file at path (followed through links); not Exists for
// an empty path or a file that cannot be looked at.
FileState ReadFileState(const std::string& path);

bool SameFileState(const FileState& a, const FileState& b);

// ---- The notes ----

// What kesto's note says of one load.
struct LoadNote {
  bool Loaded = false;      // a file was loaded (else the empty default menu)
  MenuEncoding Encoding = MenuEncoding::kCp895;
  std::string Path;         // the file loaded, host form; empty for standard input
  bool Failed = false;      // the load met an error
  uint32_t ErrorLine = 0;   // the file's line of the first one, 0 when none
  std::string Error;        // what it is, in English
  bool Named = false;       // the file loaded is the one named with "&"
  // The files named with "&" that kesto tried and could not open, in order:
  // each path (host form) and why, in English.
  std::vector<std::string> MissingPaths, MissingWhy;
};

LoadNote ReadLoadNote(int noteFd);

// The file grallo's F2 saved, when its note says it saved one.
bool ReadSaveNote(int noteFd, std::string& path);

// ---- Following the files ----

struct MenuFiles {
  MenuEncoding Encoding = MenuEncoding::kCp895;  // what F2 writes in
  std::string Loaded;                            // the file the menu came from
  FileState LoadedSeen;
  std::string Target;                            // F2's target
  FileState TargetSeen;
  // A file that failed to load while the menu shown is not its own: F2
  // saves nothing until it (or F2's target) loads again. Its path, and the
  // failure as LoadErrorText gives it; both empty when F2 may save.
  std::string BrokenPath;
  std::string Broken;
  bool Saved = false;                            // F2 saved in this run
};

// A load was taken: its file, its encoding, both files' states now. When
// it is the file that failed to load, or F2's target, F2 may save again.
void NoteLoad(MenuFiles& files, const LoadNote& note);

// The file of this load failed to load (note.Failed) and the menu shown is
// not the one it holds: F2 saves nothing until it loads.
void NoteLoadFailed(MenuFiles& files, const LoadNote& note);

// A load of path again after a change, which the menu did not take (the
// menu stays as it was): when path is F2's target and the file is there
// but failed to load, F2 would replace the user's edit, so it saves
// nothing until the file loads.
void NoteReloadRefused(MenuFiles& files, const std::string& path, const LoadNote& note);

// What F2 shows, with a bell, instead of saving: the lines for
// WENDIX_SAVE_REFUSED (the file, its line, what is wrong and the way out);
// empty when it may save.
std::string SaveRefusalLines(const MenuFiles& files);

// F2 saved to path: F2's target (and the loaded file, when it is the same
// file) as it is now, so that the menu's own save is no change; the old
// contents need keeping no more in this run.
void NoteSave(MenuFiles& files, const std::string& path);

// Both files' states as they are now: a change is tried once, whether the
// file loaded or not.
void NoteSeen(MenuFiles& files);

// The file to load again: F2's target when it changed since it was last
// loaded or saved, else the loaded file when that changed; empty when
// neither did.
std::string ChangedMenuFile(const MenuFiles& files);

// ---- Loading again ----

// kesto's arguments for loading path again: "&path", then the first load's
// arguments without its "&" ones (so %1..%9 insert the same parameters).
std::vector<std::string> ReloadArgs(const std::string& path,
                                    const std::vector<std::string>& kestoArgs);

// The file and the first error of a load that met one: "PATH, line N:
// WHAT", or "PATH: WHAT" when the error has no line.
std::string LoadErrorText(const LoadNote& note);

// Whether the load of path that note describes may replace the menu; when
// not, the one line that says why, naming the file and the line. exitCode
// is kesto's.
bool ReloadTaken(const std::string& path, const LoadNote& note, int exitCode, std::string& why);

// F2's target: ConfigPath as kesto and grallo resolve it in env, in host form.
std::string MenuTargetPath(const std::vector<std::string>& env);

// F2's target for a run whose first load is `first` (before any example
// menu took its place): the file named with "&", when kesto took it by that
// name (loaded, or stopped on), it lies outside the project's example menu
// directory `examples`, it has a name ConfigPath can hold (MapDosPath gives
// it back), and the file rules let the user replace it (CheckReplaceFile);
// otherwise ConfigPath in env.
std::string ChooseSaveTarget(const LoadNote& first, const std::vector<std::string>& env,
                             const std::string& examples);

// The line for the first menu when files named with "&" could not be
// opened and the menu came from elsewhere: each with why, and what the
// menu shown is; empty when the named file was loaded or none was named.
std::string NamedFileNotice(const LoadNote& note);
