// Reload after an edit, without the programs: the note kesto and grallo
// leave, which file changed, and when a load may replace the menu.
#include "controller/menu_reload.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/menu_note.h"
#include "tests/support/test_files.h"

namespace {

using Records = std::vector<std::vector<std::string>>;

// The note is a memfd whose number travels in the environment variable: WriteMenuNote finds it
// there, while the readers are handed the descriptor. Variable and descriptor must therefore agree
// before the first write.
TEST(MenuNote, RecordsReachTheControllersMemfdOnly) {
  int note = CreateMenuNote();
  ASSERT_GE(note, 0);
  ::setenv(kMenuNoteVar, std::to_string(note).c_str(), 1);
  WriteMenuNote({"loaded", "utf-8", "/a dir/with\ttab/menu.cfg"});
  WriteMenuNote({"error", "9", "the condition at position 5 must be ' ', '?' or '!'"});
  EXPECT_EQ(ReadMenuNote(note), (Records{{"loaded", "utf-8", "/a dir/with\ttab/menu.cfg"},
                                         {"error", "9", "the condition at position 5 must be ' ', '?' or '!'"}}));
  LoadNote load = ReadLoadNote(note);
  EXPECT_TRUE(load.Loaded);
  EXPECT_EQ(load.Encoding, MenuEncoding::kUtf8);
  EXPECT_EQ(load.Path, "/a dir/with\ttab/menu.cfg");
  EXPECT_TRUE(load.Failed);
  EXPECT_EQ(load.ErrorLine, 9u);
  std::string saved;
  // Without a "saved" record the answer is false, whatever else the note holds.
  EXPECT_FALSE(ReadSaveNote(note, saved));

  ClearMenuNote(note);
  EXPECT_TRUE(ReadMenuNote(note).empty());
  WriteMenuNote({"saved", "cp895", "/x/menu.cfg"});
  EXPECT_TRUE(ReadSaveNote(note, saved));
  EXPECT_EQ(saved, "/x/menu.cfg");
  // A save names a path too, but must not pass for a load.
  EXPECT_FALSE(ReadLoadNote(note).Loaded);

  // A number that names any other file (the block, a redirected output)
  // is never written; nor is anything without the variable.
  TempDir dir("menu-note");
  const std::string other = dir.Path + "/other";
  int fd = ::open(other.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // An open ordinary file, no number at all, and the memfd's own number with a tail. A parser that
  // stopped at the first non-digit would accept the third and add a record to the note.
  for (const std::string& value : {std::to_string(fd), std::string("x"), std::to_string(note) + "x"}) {
    ::setenv(kMenuNoteVar, value.c_str(), 1);
    WriteMenuNote({"default"});
  }
  ::unsetenv(kMenuNoteVar);
  WriteMenuNote({"default"});
  EXPECT_EQ(ReadAll(other), "");
  EXPECT_EQ(ReadMenuNote(note).size(), 1u);  // the saved record alone
  ::close(fd);
  ::close(note);
}

// MenuFiles remembers how two files looked, the one F2 writes and the one loaded. Each step
// changes the disk and then asks; NoteLoad, NoteSeen and NoteSave each make the present state the
// known one.
TEST(MenuFiles, AChangeOnDiskIsFoundOnceAndTheMenusOwnSaveIsNone) {
  TempDir dir("menu-files");
  const std::string target = dir.Path + "/menu.cfg";
  const std::string loaded = dir.Path + "/other.cfg";
  std::ofstream(target) << "one";
  std::ofstream(loaded) << "two";
  MenuFiles files;
  files.Target = target;
  LoadNote note;
  note.Loaded = true;
  note.Path = loaded;
  note.Encoding = MenuEncoding::kUtf8Signature;
  NoteLoad(files, note);
  EXPECT_EQ(files.Encoding, MenuEncoding::kUtf8Signature);
  EXPECT_EQ(ChangedMenuFile(files), "");

  // The file grows from three bytes to four, so the edit shows even if the timestamps are too
  // coarse to differ.
  std::ofstream(loaded, std::ios::app) << "!";  // edited in place
  EXPECT_EQ(ChangedMenuFile(files), loaded);
  NoteSeen(files);
  EXPECT_EQ(ChangedMenuFile(files), "");

  // Written anew by an editor (another inode), and gone: both are changes;
  // F2's target comes first.
  std::ofstream(target + ".new") << "one";
  // The new file holds the same three bytes as the old, so neither size nor content can give the
  // change away.
  ASSERT_EQ(std::rename((target + ".new").c_str(), target.c_str()), 0);
  std::remove(loaded.c_str());
  EXPECT_EQ(ChangedMenuFile(files), target);
  // Only the target was reported, yet this one call settles the removed file as well; otherwise it
  // would be reported next.
  NoteSeen(files);
  EXPECT_EQ(ChangedMenuFile(files), "");

  // F2 replaces the file the menu was loaded from: no change to load.
  note.Path = target;
  // Target and Loaded now name one file, so the single NoteSave below has to cover both roles.
  NoteLoad(files, note);
  std::ofstream(target + ".new") << "saved";
  ASSERT_EQ(std::rename((target + ".new").c_str(), target.c_str()), 0);
  NoteSave(files, target);
  EXPECT_EQ(ChangedMenuFile(files), "");

  // Nothing loaded (the empty menu): F2's target is followed alone.
  NoteLoad(files, LoadNote{});
  EXPECT_EQ(files.Loaded, "");
  EXPECT_EQ(files.Encoding, MenuEncoding::kCp895);
  std::remove(target.c_str());
  EXPECT_EQ(ChangedMenuFile(files), target);
}

// A reload counts only if the note names the very file asked for and holds no error.
TEST(Reload, TakenOnlyWhenTheFileLoadedWithoutError) {
  LoadNote fine;
  fine.Loaded = true;
  fine.Path = "/m/menu.cfg";
  LoadNote failed = fine;
  failed.Failed = true;
  failed.ErrorLine = 9;
  failed.Error = "the condition at position 5 must be ' ', '?' or '!'; the line is ignored";
  // Copied from failed, so Loaded and Path stay set: the error alone must refuse the reload. Its
  // text already tells the exit code 106, which is not reported twice.
  LoadNote stopped = failed;
  stopped.ErrorLine = 4;
  stopped.Error = "this header value is not a number; kesto stops with exit code 106";
  // A clean load, but of another file, as when kesto falls back to a different menu; it is
  // reported as a failure to open the requested one.
  LoadNote other = fine;
  other.Path = "/m/menu/standard.cfg";
  const std::string kept = "; the menu stays as it was";
  struct Case {
    LoadNote Note;
    int ExitCode;
    bool Taken;
    std::string Why;
  } cases[] = {
      {fine, 0, true, ""},
      {failed, 0, false,
       "wendix: /m/menu.cfg, line 9: the condition at position 5 must be ' ', '?' or '!'; the line is "
       "ignored" + kept},
      {stopped, 106, false,
       "wendix: /m/menu.cfg, line 4: this header value is not a number; kesto stops with exit code 106" +
           kept},
      {other, 0, false, "wendix: cannot open /m/menu.cfg" + kept},
      {LoadNote{}, 0, false, "wendix: cannot open /m/menu.cfg" + kept},
      {LoadNote{}, 127, false, "wendix: /m/menu.cfg: kesto ended with exit code 127" + kept},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(ReloadTaken("/m/menu.cfg", c.Note, c.ExitCode, why), c.Taken) << c.Why;
    // Checked for the accepted case too, where the reason must stay empty.
    EXPECT_EQ(why, c.Why);
  }
  // The new "&" word goes first and every old one is dropped, not just the first; the other words
  // keep their order. The blank in the path needs no quoting, as each argument is its own string.
  EXPECT_EQ(ReloadArgs("/m/a b.cfg", {"&first.cfg", "one", "/x", "&second", "two"}),
            (std::vector<std::string>{"&/m/a b.cfg", "one", "/x", "two"}));
}

// kesto's note of the files named with "&": the one it loaded by that name,
// and those it could not open, with why; the line for the first menu.
TEST(MenuNote, NamedFilesAndTheLineForTheFirstMenu) {
  int note = CreateMenuNote();
  ASSERT_GE(note, 0);
  ::setenv(kMenuNoteVar, std::to_string(note).c_str(), 1);
  WriteMenuNote({"missing", "No such file or directory", "a\tb.cfg"});
  WriteMenuNote({"missing", "not a regular file", "/m/menu/a\tb.cfg"});
  WriteMenuNote({"loaded", "cp895", "/home/u/menu.cfg"});
  LoadNote load = ReadLoadNote(note);
  EXPECT_FALSE(load.Named);
  EXPECT_EQ(load.MissingPaths, (std::vector<std::string>{"a\tb.cfg", "/m/menu/a\tb.cfg"}));
  EXPECT_EQ(NamedFileNotice(load),
            "wendix: not loaded: a\tb.cfg: No such file or directory; /m/menu/a\tb.cfg: not a regular "
            "file; the menu shown is from /home/u/menu.cfg");
  load.Loaded = false;
  EXPECT_EQ(NamedFileNotice(load),
            "wendix: not loaded: a\tb.cfg: No such file or directory; /m/menu/a\tb.cfg: not a regular "
            "file; the menu shown is empty: no menu file was found");

  ClearMenuNote(note);
  WriteMenuNote({"named"});
  WriteMenuNote({"loaded", "utf-8", "/m/mine.cfg"});
  load = ReadLoadNote(note);
  EXPECT_TRUE(load.Named);
  EXPECT_EQ(NamedFileNotice(load), "");
  EXPECT_EQ(NamedFileNotice(LoadNote{}), "") << "nothing named";
  ::unsetenv(kMenuNoteVar);
  ::close(note);
}

// F2's target: the file named with "&" where F2 may replace it, else the
// working file.
TEST(SaveTarget, TheNamedFileWhereF2MayReplaceIt) {
  TempDir dir("save-target");
  const std::string mine = dir.Path + "/mine.cfg";
  std::ofstream(mine) << "menu";
  ASSERT_EQ(::mkdir((dir.Path + "/examples").c_str(), 0700), 0);
  const std::string example = dir.Path + "/examples/standard.cfg";
  std::ofstream(example) << "menu";
  const std::string fifo = dir.Path + "/fifo.cfg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<std::string> env = {"MENUCFG=" + dir.Path + "/working.cfg"};
  const std::string working = dir.Path + "/working.cfg";
  struct Case {
    const char* Name;
    bool Loaded, Named;
    std::string Path;
    std::string Target;
  } cases[] = {
      {"named and the user's", true, true, mine, mine},
      {"named, not there yet", true, true, dir.Path + "/new.cfg", dir.Path + "/new.cfg"},
      {"not named: the working file", true, false, mine, working},
      {"nothing loaded", false, true, mine, working},
      {"standard input", true, true, "", working},
      {"the project's own example", true, true, example, working},
      {"no regular file", true, true, fifo, working},
      {"a name ConfigPath cannot give back (a drive letter)", true, true, "C:x.cfg", working},
      {"a name ConfigPath cannot hold", true, true, dir.Path + "/" + std::string(250, 'n'), working},
      {"a character the code page lacks", true, true, dir.Path + "/\u2603.cfg", working},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LoadNote note;
    note.Loaded = c.Loaded;
    note.Named = c.Named;
    note.Path = c.Path;
    EXPECT_EQ(ChooseSaveTarget(note, env, dir.Path + "/examples"), c.Target);
  }
}

// F2 saves nothing while the menu shown is not that of a file that failed
// to load: the example after a stop, a file with a line left out, a change
// of F2's target that no longer loads; it saves again once the file (or
// F2's target) loads. A changed file that is not F2's target, or one that
// cannot be opened, leaves F2 as it was.
TEST(SaveTarget, RefusedWhileAFileThatFailedToLoadIsNotTheMenuShown) {
  MenuFiles files;
  files.Target = "/m/menu.cfg";
  LoadNote broken;
  broken.Loaded = true;
  broken.Path = "/m/menu.cfg";
  broken.Failed = true;
  broken.ErrorLine = 1;
  broken.Error = "this header value is not a number; kesto stops with exit code 106";
  LoadNote example;
  example.Loaded = true;
  example.Path = "/share/standard.cfg";
  NoteLoad(files, example);
  NoteLoadFailed(files, broken);
  const std::string refusal =
      "wendix: F2 saves nothing: /m/menu.cfg, line 1: this header value is not a number; kesto stops "
      "with exit code 106; fix it, `wendix-menu check /m/menu.cfg`";
  EXPECT_EQ(SaveRefusalLines(files), refusal);
  // Another file loads: the broken one still must not be replaced.
  LoadNote other = example;
  other.Path = "/m/other.cfg";
  NoteLoad(files, other);
  EXPECT_EQ(SaveRefusalLines(files), refusal);
  // The file loads after its fix.
  LoadNote fixed = broken;
  fixed.Failed = false;
  NoteLoad(files, fixed);
  EXPECT_EQ(SaveRefusalLines(files), "");

  // A change of F2's target that fails to load: the menu stays, F2 waits.
  NoteReloadRefused(files, "/m/other.cfg", other);
  EXPECT_EQ(SaveRefusalLines(files), "") << "not F2's target";
  LoadNote gone;
  NoteReloadRefused(files, "/m/menu.cfg", gone);
  EXPECT_EQ(SaveRefusalLines(files), "") << "not there: nothing to lose";
  broken.ErrorLine = 9;
  broken.Error = "the condition at position 5 must be ' ', '?' or '!'; the line is ignored";
  NoteReloadRefused(files, "/m/menu.cfg", broken);
  EXPECT_NE(SaveRefusalLines(files).find("/m/menu.cfg, line 9: the condition"), std::string::npos);
  NoteLoad(files, fixed);
  EXPECT_EQ(SaveRefusalLines(files), "");

  // F2's first save of a run asks for the old contents; later ones do not.
  EXPECT_FALSE(files.Saved);
  NoteSave(files, "/m/menu.cfg");
  EXPECT_TRUE(files.Saved);
}

// MenuCfg wins over TMP, names match in any case, and a DOS path loses its drive and backslashes.
// TMP gives only the directory; with neither set the path is /TEMP/menu.cfg, and HOME plays no
// part.
TEST(Reload, FollowsTheFileF2Writes) {
  struct Case {
    std::vector<std::string> Env;
    std::string Path;
  } cases[] = {
      {{"MenuCfg=/home/u/menu.cfg", "TMP=/t"}, "/home/u/menu.cfg"},
      {{"menucfg=C:\\data\\my.cfg"}, "/data/my.cfg"},
      {{"Tmp=/var/tmp"}, "/var/tmp/menu.cfg"},
      {{"HOME=/h"}, "/TEMP/menu.cfg"},
  };
  for (const Case& c : cases) EXPECT_EQ(MenuTargetPath(c.Env), c.Path);
}

}  // namespace
