// Where F2 saves, through wendix, kesto and grallo in a pseudo-terminal: the
// file named with "&", never a file that failed to load (nor another in its
// stead), the old contents kept once per run as FILE~, the notice after each
// save, the named file that could not be loaded said beside the first
// window, and the reason of a save that failed.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/pty_session.h"
#include "tests/support/test_files.h"

namespace {

const std::string kBin = MENU_BIN_DIR;

// Two Items, Insert set; the window from the top left corner.
const std::string kMenu =
    "  1\n 20\n  1\n  0\n  1\n$07\n"
    "01=A A \u2580Alpha \u2588echo \u00bbone\u00ab\n"
    "02=B B \u2580Beta  \u2588echo two\n";

class SaveTargetTest : public ::testing::Test {
 protected:
  // wendix with args (and settings) in a per-user place inside Tmp.
  void Start(PtySession& s, std::vector<std::string> args, std::vector<std::string> settings = {}) {
    args.insert(args.begin(), kBin + "/wendix");
    settings.push_back("XDG_CONFIG_HOME=" + Tmp.Path + "/config");
    settings.push_back("HOME=" + Tmp.Path);
    ASSERT_TRUE(s.Start(args, 25, 80, MenuTestEnv(settings)));
  }
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = Tmp.Path + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }
  // Every row as wide as the screen, one after the other: a line the
  // screen wrapped reads whole.
  static std::string Rows(const PtySession& s) {
    std::string all;
    for (int r = 0; r < s.Rows(); ++r) {
      std::string row = s.RowText(r);
      row.resize(static_cast<size_t>(s.Cols()), ' ');
      all += row;
    }
    return all;
  }
  static bool Shows(const PtySession& s, const std::string& text) {
    return Rows(s).find(text) != std::string::npos;
  }
  // Waits for text on the screen; the failure shows the screen.
  static void WaitToShow(PtySession& s, const std::string& text) {
    ASSERT_TRUE(s.WaitFor([&] { return Shows(s, text); }, 5000)) << text << "\n" << s.ScreenText();
  }
  // F2, and the bells it rang once the screen is quiet again.
  static int PressF2(PtySession& s) {
    const size_t from = s.Output().size();
    s.SendKeys(kKeyF2);
    s.WaitForQuiet(300, 3000);
    return s.BellsSince(from);
  }
  // Alt+Q selects Quit; without JustExec, Enter then leaves.
  static void Quit(PtySession& s) {
    s.SendKeys("\x1bq");
    s.WaitForQuiet(300, 3000);
    if (s.Running()) s.SendKeys(kKeyEnter);
    ExpectCleanExit(s);
  }
  TempDir Tmp{"save-target"};
  std::string UserMenu() const { return Tmp.Path + "/config/wendix/menu.cfg"; }
};

// A file that stops kesto (the example menu shows instead), one whose line
// the loader leaves out, named with "&" or as the working file: F2 rings
// the bell, says which file and line and how to get out of it, and writes
// nothing, neither that file nor the per-user menu.cfg.
TEST_F(SaveTargetTest, AFileThatFailedToLoadIsNeverReplacedByAnotherMenu) {
  const std::string stops = " 2x  HMargin\n 20\n  1\n  0\n  1\n$07\n01=A A echo mine\n";
  const std::string leftOut = kMenu + "03=C*C echo three\n";
  struct Case {
    const char* Name;
    std::string Contents;
    bool Named;          // "&FILE", else MenuCfg=FILE
    std::string Where;   // the file's line and what is wrong
    std::string Shown;   // on the window meanwhile
  } cases[] = {
      {"a header value that is no number, named", stops, true,
       ", line 1: this header value is not a number; kesto stops with exit code 106", "ls -la"},
      {"a header value that is no number, the working file", stops, false,
       ", line 1: this header value is not a number; kesto stops with exit code 106", "ls -la"},
      {"a line left out, named", leftOut, true,
       ", line 9: the condition at position 5 must be ' ', '?' or '!'; the line is ignored",
       "Alpha echo one"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = File("broken" + std::to_string(++n) + ".cfg", c.Contents);
    PtySession S;
    if (c.Named) {
      Start(S, {"&" + path});
    } else {
      Start(S, {}, {"MENUCFG=" + path});
    }
    if (HasFatalFailure()) return;
    WaitToShow(S, c.Shown);
    // Said before the first key, beside the window.
    WaitToShow(S, "wendix: " + path + c.Where);
    const std::string userMenu = ReadAll(UserMenu());
    EXPECT_EQ(PressF2(S), 1);
    WaitToShow(S, "wendix: F2 saves nothing: " + path + c.Where + "; fix it, `wendix-menu check " +
                      path + "`");
    EXPECT_EQ(ReadAll(path), c.Contents);
    EXPECT_EQ(ReadAll(UserMenu()), userMenu);
    EXPECT_NE(::access((path + "~").c_str(), F_OK), 0) << "nothing kept: nothing was replaced";
    // The next key takes the notice away; the menu goes on.
    S.SendKeys(kKeyDown);
    ASSERT_TRUE(S.WaitFor([&] { return !Shows(S, "F2 saves nothing"); }, 3000)) << S.ScreenText();
    Quit(S);
    EXPECT_EQ(ReadAll(path), c.Contents);
  }
}

// wendix &FILE: F2 writes FILE and leaves the per-user menu.cfg alone. The
// first save of a run keeps FILE's old contents as FILE~, with FILE's mode,
// owner and group, and says so; a second save in the run keeps nothing
// more; the next run keeps the contents it found.
TEST_F(SaveTargetTest, F2WritesTheFileNamedAndKeepsItsOldContentsOncePerRun) {
  const std::string path = File("mine.cfg", kMenu);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  if (RunningAsRoot()) {
    ASSERT_EQ(::chown(path.c_str(), kTestOther, kTestGroup), 0);
  }
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  {
    PtySession S;
    Start(S, {"&" + path});
    WaitToShow(S, "Alpha echo one");
    const std::string userMenu = ReadAll(UserMenu());
    ASSERT_FALSE(userMenu.empty()) << "the per-user menu.cfg is made at first use";
    // An edit, saved: the notice says where, and that the old file was kept.
    S.SendKeys(std::string("zz") + kKeyEnter);
    WaitToShow(S, "Alpha echo zz");
    EXPECT_EQ(PressF2(S), 0);
    WaitToShow(S, "Menu saved to: " + path + " (the old one kept as " + path + "~)");
    const std::string saved = ReadAll(path);
    EXPECT_NE(saved.find("echo \u00bbzz \u00ab"), std::string::npos) << saved;
    EXPECT_NE(saved.find("HMargin"), std::string::npos) << saved;
    EXPECT_EQ(ReadAll(path + "~"), kMenu);
    EXPECT_EQ(ReadAll(UserMenu()), userMenu);
    struct stat kept;
    ASSERT_EQ(::stat((path + "~").c_str(), &kept), 0);
    EXPECT_EQ(kept.st_mode & 07777, 0640u);
    EXPECT_EQ(kept.st_uid, before.st_uid);
    EXPECT_EQ(kept.st_gid, before.st_gid);
    struct stat now;
    ASSERT_EQ(::stat(path.c_str(), &now), 0);
    EXPECT_EQ(now.st_mode & 07777, 0640u);
    EXPECT_EQ(now.st_uid, before.st_uid);

    // Once the notice went, a second save (after a command, in the next
    // menu) keeps nothing more: FILE~ holds what the run started with.
    S.SendKeys(kKeyDown);
    ASSERT_TRUE(S.WaitFor([&] { return !Shows(S, "Menu saved to"); }, 3000)) << S.ScreenText();
    S.SendKeys(kKeyEnter);  // Item B runs; the menu comes again
    ASSERT_TRUE(S.WaitFor([&] { return S.Output().rfind("Quit") > S.Output().rfind("two"); }, 5000));
    S.WaitForQuiet(300, 3000);
    EXPECT_EQ(PressF2(S), 0);
    WaitToShow(S, "Menu saved to: " + path);
    EXPECT_FALSE(Shows(S, "kept as")) << S.ScreenText();
    EXPECT_EQ(ReadAll(path + "~"), kMenu);
    EXPECT_EQ(ReadAll(UserMenu()), userMenu);
    Quit(S);
  }
  const std::string firstRun = ReadAll(path);
  {
    PtySession S;
    Start(S, {"&" + path});
    WaitToShow(S, "Alpha echo zz");
    EXPECT_EQ(PressF2(S), 0);
    WaitToShow(S, "(the old one kept as " + path + "~)");
    EXPECT_EQ(ReadAll(path + "~"), firstRun);
    Quit(S);
  }
}

// A file named with "&" that is not there, or is no regular file, is named
// beside the first window with why (kesto tries the name in the menu
// directory too), and where the menu shown comes from; with Talk too, where
// kesto's own lines stand behind the window. F2 then saves to the working
// file, whose menu it is.
TEST_F(SaveTargetTest, ANamedFileThatCannotBeLoadedIsNamedBesideTheFirstWindow) {
  const std::string missing = Tmp.Path + "/nonexist.cfg";
  const std::string menuDir = Tmp.Path + "/config/wendix/menu";
  const std::string from = "; the menu shown is from " + UserMenu();
  struct Case {
    const char* Name;
    std::vector<std::string> Args;
    std::string First;  // how the line starts
  } cases[] = {
      {"missing", {"&" + missing}, "wendix: not loaded: " + missing + ": No such file or directory; "},
      {"missing, with Talk", {"--talk", "&" + missing},
       "wendix: not loaded: " + missing + ": No such file or directory; "},
      {"a bare name, looked for in the menu directory too", {"&nonexist.cfg"},
       "wendix: not loaded: nonexist.cfg: No such file or directory; " + menuDir +
           "/nonexist.cfg: No such file or directory" + from},
      {"a directory", {"&" + Tmp.Path}, "wendix: not loaded: " + Tmp.Path + ": not a regular file; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PtySession S;
    Start(S, c.Args);
    WaitToShow(S, "ls -la");  // the per-user menu: a copy of the example
    WaitToShow(S, c.First);
    WaitToShow(S, from);
    // The line stands in the output behind the window too; the notice goes
    // at the next key.
    auto shown = [&] {
      const std::string all = Rows(S);
      int n = 0;
      for (size_t at = all.find("wendix: not loaded"); at != std::string::npos;
           at = all.find("wendix: not loaded", at + 1)) {
        ++n;
      }
      return n;
    };
    const int before = shown();
    S.SendKeys(kKeyDown);
    ASSERT_TRUE(S.WaitFor([&] { return shown() == before - 1; }, 3000)) << S.ScreenText();
    EXPECT_EQ(PressF2(S), 0);
    WaitToShow(S, "Menu saved to: " + UserMenu());
    Quit(S);
    EXPECT_NE(::access(missing.c_str(), F_OK), 0);
  }
}

// The file named with "&" is F2's target wherever MenuCfg points; a save
// that fails gives the host's reason on a third line, below the two error
// lines, where the user can read them.
TEST_F(SaveTargetTest, TheNamedFileWinsOverMenuCfgAndAFailedSaveSaysWhy) {
  const std::string path = File("menu.cfg", kMenu);
  const std::string other = Tmp.Path + "/other.cfg";
  {
    PtySession S;
    Start(S, {"&" + path}, {"MENUCFG=" + other});
    WaitToShow(S, "Alpha echo one");
    EXPECT_EQ(PressF2(S), 0);
    WaitToShow(S, "Menu saved to: " + path);
    Quit(S);
    EXPECT_NE(ReadAll(path).find("HMargin"), std::string::npos);
    EXPECT_NE(::access(other.c_str(), F_OK), 0);
  }
  // A working file in a directory that does not exist.
  PtySession W;
  Start(W, {}, {"MENUCFG=" + Tmp.Path + "/no-such-dir/menu.cfg"});
  WaitToShow(W, "ls -la");
  PressF2(W);
  WaitToShow(W, "   ****  Menu Error  ****");
  WaitToShow(W, "Nemohu otevrit pro zapis soubor: " + Tmp.Path + "/no-such-dir/menu.cfg");
  WaitToShow(W, "  No such file or directory");
  Quit(W);
}

}  // namespace
