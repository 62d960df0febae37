/*
 * Follows two menu files on disk, the one kesto loaded and the one F2 saves to, and decides
 * whether a reload counts. Records read from a note descriptor become a LoadNote or a saved path,
 * which the Note functions put into a shared MenuFiles together with a snapshot of each file.
 * ChangedMenuFile compares the disk with those snapshots, so they have to be renewed after every
 * load or save that is accepted. A load error kept in MenuFiles makes SaveRefusalLines return a
 * refusal until a matching load clears it.
 */
#include "controller/menu_reload.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

#include "common/cp895.h"
#include "common/menu_block.h"
#include "platform/dos_environment.h"
#include "platform/dos_file.h"
#include "platform/menu_note.h"
#include "platform/messages.h"
#include "platform/start_up.h"

namespace {

// The lines of this module for the user (looked up in the user's language
// as they are said).
constexpr const char* kMenuStays = TrId("; the menu stays as it was");
constexpr const char* kCannotOpen = TrId("wendix: cannot open ");
constexpr const char* kKestoEnded = TrId(": kesto ended with exit code ");
constexpr const char* kSavesNothing = TrId("wendix: F2 saves nothing: ");
// Leaves a backquote open, which SaveRefusalLines closes after the file name.
constexpr const char* kFixIt = TrId("; fix it, `wendix-menu check ");
constexpr const char* kNotLoaded = TrId("wendix: not loaded: ");
constexpr const char* kShownFrom = TrId("; the menu shown is from ");
constexpr const char* kShownEmpty = TrId("; the menu shown is empty: no menu file was found");
constexpr const char* kStandardInput = TrId("standard input");

}  // namespace

// ---- Files on disk ----

FileState ReadFileState(const std::string& path) {
  // An empty path and a failed stat both give the state of a file that does not exist.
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
  // Two missing files are equal; their other fields mean nothing and are not compared.
  if (!a.Exists) return true;
  return a.Dev == b.Dev && a.Ino == b.Ino && a.Size == b.Size && a.Mtime.tv_sec == b.Mtime.tv_sec &&
         a.Mtime.tv_nsec == b.Mtime.tv_nsec;
}

// ---- The notes ----

LoadNote ReadLoadNote(int noteFd) {
  LoadNote note;
  // A later "loaded" record replaces an earlier one, but only the first "error" is kept. Records
  // with another name or field count are skipped.
  for (const std::vector<std::string>& r : ReadMenuNote(noteFd)) {
    if (r[0] == "loaded" && r.size() == 3) {
      note.Loaded = true;
      if (!ParseMenuEncoding(r[1], note.Encoding)) note.Encoding = MenuEncoding::kCp895;
      note.Path = r[2];
    } else if (r[0] == "error" && r.size() == 3 && !note.Failed) {
      note.Failed = true;
      note.ErrorLine = static_cast<uint32_t>(std::strtoul(r[1].c_str(), nullptr, 10));
      note.Error = r[2];
    } else if (r[0] == "named" && r.size() == 1) {
      note.Named = true;
    } else if (r[0] == "missing" && r.size() == 3) {
      // The record holds the reason before the path. Both lists grow together, so one index serves
      // both in NamedFileNotice.
      note.MissingPaths.push_back(r[2]);
      note.MissingWhy.push_back(r[1]);
    }
  }
  return note;
}

// Leaves path untouched when there is no "saved" record; with several, the last one wins.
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
  // Loading some third file proves nothing about the broken one, so the error then stays.
  if (note.Loaded && (note.Path == files.BrokenPath || note.Path == files.Target)) {
    files.BrokenPath.clear();
    files.Broken.clear();
  }
  // Must follow the change of Loaded, since the snapshot is taken of that path.
  NoteSeen(files);
}

void NoteLoadFailed(MenuFiles& files, const LoadNote& note) {
  files.BrokenPath = note.Path;
  files.Broken = LoadErrorText(note);
}

void NoteReloadRefused(MenuFiles& files, const std::string& path, const LoadNote& note) {
  // Only a reload that read the save target itself and found an error in it blocks saving. An
  // error in another file, or a target that was not loaded, changes nothing here.
  if (path == files.Target && note.Loaded && note.Path == path && note.Failed) NoteLoadFailed(files, note);
}

std::string SaveRefusalLines(const MenuFiles& files) {
  if (files.Broken.empty()) return std::string();
  const std::string name = files.BrokenPath.empty() ? std::string("-") : files.BrokenPath;
  return Tr(kSavesNothing) + files.Broken + Tr(kFixIt) + name + "`";
}

void NoteSave(MenuFiles& files, const std::string& path) {
  files.Saved = true;
  // An empty path keeps the former target.
  if (!path.empty()) files.Target = path;
  files.TargetSeen = ReadFileState(files.Target);
  const FileState loaded = ReadFileState(files.Loaded);
  // When both paths lead to the same file, its loaded snapshot is renewed too, or the menu's own
  // save would look like a change from outside. For a different file the old snapshot stays, so an
  // edit to it is still noticed.
  if (loaded.Exists && loaded.Dev == files.TargetSeen.Dev && loaded.Ino == files.TargetSeen.Ino) {
    files.LoadedSeen = loaded;
  }
}

void NoteSeen(MenuFiles& files) {
  files.LoadedSeen = ReadFileState(files.Loaded);
  files.TargetSeen = ReadFileState(files.Target);
}

// The target is looked at first, and a file that appeared or vanished counts as changed. The
// snapshots are not renewed here, so the same change is reported again until NoteSeen runs.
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
  std::vector<std::string> args = {"&" + path};
  for (const std::string& a : kestoArgs) {
    // The new path replaces every former "&" word: {"&a.cfg", "x"} with path /m/b.cfg gives
    // {"&/m/b.cfg", "x"}.
    if (a.empty() || a[0] != '&') args.push_back(a);
  }
  return args;
}

std::string LoadErrorText(const LoadNote& note) {
  std::string text = note.Path.empty() ? std::string(Tr(kStandardInput)) : note.Path;
  if (note.ErrorLine > 0) text += Tr(", line ") + std::to_string(note.ErrorLine);
  return text + ": " + note.Error;
}

bool ReloadTaken(const std::string& path, const LoadNote& note, int exitCode, std::string& why) {
  const bool thisFile = note.Loaded && note.Path == path;
  // Tested before the exit code, so that the user gets the line and the error rather than a bare
  // number. The paths are compared as strings, so another spelling of the same file does not
  // match.
  if (thisFile && note.Failed) {
    why = "wendix: " + LoadErrorText(note) + Tr(kMenuStays);
    return false;
  }
  if (exitCode != 0) {
    why = "wendix: " + path + Tr(kKestoEnded) + std::to_string(exitCode) + Tr(kMenuStays);
    return false;
  }
  if (!thisFile) {
    // kesto went on to other files: the one wanted cannot be opened.
    why = Tr(kCannotOpen) + path + Tr(kMenuStays);
    return false;
  }
  return true;
}

std::string MenuTargetPath(const std::vector<std::string>& env) {
  // ResolveConfigPath itself, on this environment and a block without Talk,
  // so that the Controller follows the very file F2 writes.
  std::vector<const char*> entries;
  // The pointers borrow the strings of env, and entries itself ends with this call, so the
  // environment is set to nullptr before returning.
  for (const std::string& e : env) entries.push_back(e.c_str());
  entries.push_back(nullptr);
  SetDosEnvironment(entries.data());
  static MenuBlock quiet;
  // The block is static and keeps what an earlier call left in it, so it is emptied each time.
  quiet = MenuBlock{};
  UseMenuBlock(quiet);
  ResolveConfigPath();
  std::string path = MapDosPath(gStartUp.ConfigPath);
  SetDosEnvironment(nullptr);
  return path;
}

namespace {

// Whether the file at path lies in the directory dir (links resolved).
bool InDirectory(const std::string& path, const std::string& dir) {
  char resolved[PATH_MAX];
  if (dir.empty() || ::realpath(path.c_str(), resolved) == nullptr) return false;
  const std::string file = resolved;
  // Only path is resolved here; dir must come resolved already. The "/" test keeps /a/menu2/x from
  // counting as inside /a/menu.
  return file.size() > dir.size() && file.compare(0, dir.size(), dir) == 0 && file[dir.size()] == '/';
}

}  // namespace

std::string ChooseSaveTarget(const LoadNote& first, const std::vector<std::string>& env,
                             const std::string& examples) {
  const std::string working = MenuTargetPath(env);
  // A menu that was not named, or came from standard input (empty path), is never the save target.
  if (!first.Loaded || !first.Named || first.Path.empty()) return working;
  // ConfigPath is a DOS path of at most 255 characters, which grallo maps
  // to the host: only a name that comes back whole from there can be it.
  const std::string dos = Utf8ToCp895String(first.Path);
  // MakeText cuts at 255 bytes, so a longer name would silently become another one.
  if (dos.size() > kTextMax) return working;
  const Text dosPath = MakeText(reinterpret_cast<const uint8_t*>(dos.data()), dos.size());
  if (MapDosPath(dosPath) != first.Path) return working;
  // The project's own files are never written.
  if (InDirectory(first.Path, examples)) return working;
  if (CheckReplaceFile(dosPath) != 0) return working;
  return first.Path;
}

std::string NamedFileNotice(const LoadNote& note) {
  // Silent when a named file was loaded or nothing was missing. Otherwise one line lists each path
  // with its reason, parted by "; ", and ends with what is shown instead.
  if (note.Named || note.MissingPaths.empty()) return std::string();
  std::string line = Tr(kNotLoaded);
  for (size_t i = 0; i < note.MissingPaths.size(); ++i) {
    if (i > 0) line += "; ";
    line += note.MissingPaths[i] + ": " + note.MissingWhy[i];
  }
  if (!note.Loaded) return line + Tr(kShownEmpty);
  return line + Tr(kShownFrom) + (note.Path.empty() ? std::string(Tr(kStandardInput)) : note.Path);
}
