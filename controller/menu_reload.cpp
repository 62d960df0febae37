/*
 * Decides whether the menu must be loaded again and whether that load may be taken. NoteLoad,
 * NoteSave and NoteSeen record the disk state of both files in MenuFiles; ChangedMenuFile later
 * compares the disk with that record and names the file to load. ReloadArgs turns the name into
 * kesto's arguments, and ReloadTaken judges the outcome from the note and the exit code. Target
 * must be set before NoteLoad, or an existing target is recorded as missing and then counts as
 * changed.
 */
#include "controller/menu_reload.h"

#include <cstdlib>
#include <sys/stat.h>

#include "common/menu_block.h"
#include "platform/dos_environment.h"
#include "platform/menu_note.h"
#include "platform/start_up.h"

// ---- Files on disk ----

FileState ReadFileState(const std::string& path) {
  FileState s;
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return s;
  s.Exists = true;
  s.Dev = st.st_dev;
  s.Ino = st.st_ino;
  s.Size = st.st_size;
  s.Mtime = st.st_mtim;
  return s;
}

bool SameFileState(const FileState& a, const FileState& b) {
  if (a.Exists != b.Exists) return false;
  if (!a.Exists) return true;
  return a.Dev == b.Dev && a.Ino == b.Ino && a.Size == b.Size && a.Mtime.tv_sec == b.Mtime.tv_sec &&
         a.Mtime.tv_nsec == b.Mtime.tv_nsec;
}

// ---- The notes ----

LoadNote ReadLoadNote(int noteFd) {
  LoadNote note;
  // The last "loaded" record wins, but the first "error" is kept, since later ones fail the test
  // on Failed.
  for (const std::vector<std::string>& r : ReadMenuNote(noteFd)) {
    if (r[0] == "loaded" && r.size() == 3) {
      note.Loaded = true;
      if (!ParseMenuEncoding(r[1], note.Encoding)) note.Encoding = MenuEncoding::kCp895;
      note.Path = r[2];
    } else if (r[0] == "error" && r.size() == 3 && !note.Failed) {
      note.Failed = true;
      // Text that is no number gives 0, which LoadErrorText takes as an error without a line.
      note.ErrorLine = static_cast<uint32_t>(std::strtoul(r[1].c_str(), nullptr, 10));
      note.Error = r[2];
    }
  }
  return note;
}

bool ReadSaveNote(int noteFd, std::string& path) {
  bool saved = false;
  for (const std::vector<std::string>& r : ReadMenuNote(noteFd)) {
    if (r[0] == "saved" && r.size() == 3) {
      saved = true;
      path = r[2];
    }
  }
  return saved;
}

// ---- Following the files ----

void NoteLoad(MenuFiles& files, const LoadNote& note) {
  files.Encoding = note.Loaded ? note.Encoding : MenuEncoding::kCp895;
  files.Loaded = note.Loaded ? note.Path : std::string();
  NoteSeen(files);
}

void NoteSave(MenuFiles& files, const std::string& path) {
  if (!path.empty()) files.Target = path;
  files.TargetSeen = ReadFileState(files.Target);
  const FileState loaded = ReadFileState(files.Loaded);
  // Both names may lead to one inode. Without this the menu's own save would leave LoadedSeen
  // stale, and ChangedMenuFile would report the loaded file.
  if (loaded.Exists && loaded.Dev == files.TargetSeen.Dev && loaded.Ino == files.TargetSeen.Ino) {
    files.LoadedSeen = loaded;
  }
}

void NoteSeen(MenuFiles& files) {
  files.LoadedSeen = ReadFileState(files.Loaded);
  files.TargetSeen = ReadFileState(files.Target);
}

std::string ChangedMenuFile(const MenuFiles& files) {
  if (!files.Target.empty() && !SameFileState(ReadFileState(files.Target), files.TargetSeen)) {
    return files.Target;
  }
  if (!files.Loaded.empty() && !SameFileState(ReadFileState(files.Loaded), files.LoadedSeen)) {
    return files.Loaded;
  }
  return std::string();
}

// ---- Loading again ----

std::vector<std::string> ReloadArgs(const std::string& path,
                                    const std::vector<std::string>& kestoArgs) {
  // With path /m/a.cfg, the arguments "&b.cfg", "/X", "P" become "&/m/a.cfg", "/X", "P".
  std::vector<std::string> args = {"&" + path};
  for (const std::string& a : kestoArgs) {
    if (a.empty() || a[0] != '&') args.push_back(a);
  }
  return args;
}

std::string LoadErrorText(const LoadNote& note) {
  std::string text = note.Path.empty() ? std::string("standard input") : note.Path;
  if (note.ErrorLine > 0) text += ", line " + std::to_string(note.ErrorLine);
  return text + ": " + note.Error;
}

bool ReloadTaken(const std::string& path, const LoadNote& note, int exitCode, std::string& why) {
  const std::string kept = "; the menu stays as it was";
  const bool thisFile = note.Loaded && note.Path == path;
  // Tested before the exit code, because the note can name the line and the reason where the code
  // gives only a number.
  if (thisFile && note.Failed) {
    why = "wendix: " + LoadErrorText(note) + kept;
    return false;
  }
  if (exitCode != 0) {
    why = "wendix: " + path + ": kesto ended with exit code " + std::to_string(exitCode) + kept;
    return false;
  }
  if (!thisFile) {
    // kesto went on to other files: the one wanted cannot be opened.
    why = "wendix: cannot open " + path + kept;
    return false;
  }
  return true;
}

std::string MenuTargetPath(const std::vector<std::string>& env) {
  // ResolveConfigPath itself, on this environment and a block without Talk,
  // so that the Controller follows the very file F2 writes.
  std::vector<const char*> entries;
  for (const std::string& e : env) entries.push_back(e.c_str());
  entries.push_back(nullptr);
  SetDosEnvironment(entries.data());
  static MenuBlock quiet;
  // The static block outlives the call, so it is cleared each time.
  quiet = MenuBlock{};
  UseMenuBlock(quiet);
  ResolveConfigPath();
  std::string path = MapDosPath(gStartUp.ConfigPath);
  // The entries array ends with this call, so the environment is unset before returning, once the
  // path has been resolved and mapped.
  SetDosEnvironment(nullptr);
  return path;
}
