// The configuration writer, byte for byte, and F2 on the window.
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "common/config_format.h"
#include "menu/save_configuration.h"
#include "platform/dos_environment.h"
#include "platform/start_up.h"
#include "platform/std_output.h"
#include "screen/screen_access.h"
#include "tests/support/test_files.h"
#include "tests/support/window_test_util.h"
#include "window/help_screen.h"
#include "window/window_image.h"
#include "window/window_notice.h"

namespace {

std::string Format(const MenuBlock& b) {
  static ConfigText out;
  FormatConfiguration(b, out);
  return std::string(reinterpret_cast<const char*>(out.Bytes), out.Len);
}


std::string Header(int hm, int hs, int vm, int vs, int y, const char* flag) {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "%3d  HMargin      \xDF - chr(223)\r\n"
                "%3d  HSize        \xDB - chr(219)\r\n"
                "%3d  VMargin      \xDC - chr(220)\r\n"
                "%3d  VSize        \xAF - chr(175)\r\n"
                "%3d  YCur         \xAE - chr(174)\r\n"
                "$%s  Flag (0,Talk,Help,End,JustExec,Insert,LastLeft,LastUp)\r\n",
                hm, hs, vm, vs, y, flag);
  return buf;
}

TEST(Writer, NoItemsGiveTheSixHeaderLinesAlone) {
  MenuBlock b = MakeBlock(10, 0, 0x48, 5, 0, 2);
  EXPECT_EQ(Format(b), Header(5, 10, 0, 0, 2, "48"));
  EXPECT_EQ(Format(b).substr(0, 5), "  5  ");
}

struct LineCase {
  const char* Name;
  int HSize;
  int Number;  // the Item written; Items before it are blank
  char HotKey, MoveKey;
  std::string Text, Classes;
  int SpanStart, SpanEnd;
  std::string Line;  // expected, without CR LF
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.Name; }

class WriterLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(WriterLineTest, WritesTheItemLine) {
  const LineCase& c = GetParam();
  MenuBlock b = MakeBlock(c.HSize, c.Number, 0, 0, 0, 1);
  SetItem(b, c.Number, c.HotKey, c.MoveKey, c.Text, c.Classes, c.SpanStart, c.SpanEnd);
  std::string all = Format(b);
  size_t end = all.rfind("\r\n", all.size() - 3);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(all.substr(end + 2), c.Line + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Writer, WriterLineTest,
    ::testing::Values(
        LineCase{"CommandWithSpan", 10, 3, 'D', ' ', "dir /w", "", 5, 6, "03=D   dir \xAF/w\xAE    "},
        LineCase{"ClassMarkers", 6, 12, 'C', 'M', "cd A x", "000102", 1, 1,
                 "12=C M \xAF" "c\xAE" "d \xDC" "A\xDB \xDFx"},
        LineCase{"AllCommentRepeatsMarkerBehindSpan", 4, 1, 'K', ' ', "abcd", "2222", 2, 3,
                 "01=K   \xDF" "a\xAF" "bc\xAE\xDF" "d"},
        LineCase{"PositionsAboveHSizeAreNotWritten", 3, 25, ' ', ' ', "abcdef", "", 1, 1,
                 "25=    \xAF" "a\xAE" "bc"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.Name); });

struct SaveFixture : ::testing::Test {
  MemoryConsole Con{14, 40};
  MenuBlock B = MakeBlock(6, 2, 0x01, 3, 2, 9);
  TempDir Tmp{"menu-save"};
  std::string Dir = Tmp.Path;
  std::string EnvLine;

  void SetUp() override {
    SetItem(B, 1, 'A', 'B', "abc", "001", 2, 1);  // empty span
    SetItem(B, 2, 'B', ' ', "xyz", "", 1, 3);
    UseConsole(Con);
    UseMenuBlock(B);
    StartMenuWindow();
    ShowWindow();
  }
  void TearDown() override { SetDosEnvironment(nullptr); }
  void UseConfigPath(const std::string& dosPath) {
    EnvLine = "MENUCFG=" + dosPath;
    const char* env[] = {EnvLine.c_str(), nullptr};
    SetDosEnvironment(env);
  }
};

// Without Talk nothing goes to standard output: where the menu went shows
// beside the window until the next key.
TEST_F(SaveFixture, F2WritesWhatTheWindowShows) {
  UseConfigPath(Dir + "/menu.cfg");
  std::vector<Cell> shown = Con.Grid;
  OutputCapture out(&Con);
  SaveConfiguration();
  EXPECT_EQ(out.Bytes(), "");
  const std::string saved = "  Menu saved to: " + Dir + "/menu.cfg";
  std::string notice;
  for (int r = 9; r < 14; ++r) notice += Con.RowText(r);
  EXPECT_NE(notice.find(saved), std::string::npos) << notice;
  ClearNotice();
  EXPECT_EQ(Con.Grid, shown) << "the window is back";
  std::string expected = Header(3, 6, 2, 2, 4, "01") +
                         "01=A B \xAF" "a\xAE" "b\xDC" "c\xDB   \r\n"  // empty span saved as 1..1
                         "02=B   \xAFxyz\xAE   \r\n";
  EXPECT_EQ(ReadAll(Dir + "/menu.cfg"), expected);
}

// F2 writes in the encoding the Controller names: a menu loaded from UTF-8
// stays UTF-8, with the signature when it had one; without a name, or with
// one the Controller never gives, the writer's CP895 bytes as they are.
TEST_F(SaveFixture, F2WritesInTheEncodingTheMenuWasLoadedIn) {
  SetItem(B, 2, 'B', ' ', "\xA9\xA1x", "", 1, 3);  // "říx"
  StartMenuWindow();
  UseConfigPath(Dir + "/menu.cfg");
  const std::string lines = "01=A B \u00bba\u00abb\u2584c\u2588   \r\n"
                            "02=B   \u00bb\u0159\u00edx\u00ab   \r\n";
  const std::string legends = "  3  HMargin      \u2580 - chr(223)\r\n";
  struct Case {
    const char* Encoding;  // nullptr: unset
    std::string Start;     // what the file starts with
    std::string Items;     // its Item lines
  } cases[] = {
      {nullptr, Header(3, 6, 2, 2, 4, "01").substr(0, 40),
       "01=A B \xAF" "a\xAE" "b\xDC" "c\xDB   \r\n02=B   \xAF\xA9\xA1x\xAE   \r\n"},
      {"cp895", Header(3, 6, 2, 2, 4, "01").substr(0, 40),
       "01=A B \xAF" "a\xAE" "b\xDC" "c\xDB   \r\n02=B   \xAF\xA9\xA1x\xAE   \r\n"},
      {"utf-8", legends, lines},
      {"utf-8-bom", "\xEF\xBB\xBF" + legends, lines},
      {"latin1", Header(3, 6, 2, 2, 4, "01").substr(0, 40),
       "01=A B \xAF" "a\xAE" "b\xDC" "c\xDB   \r\n02=B   \xAF\xA9\xA1x\xAE   \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Encoding ? c.Encoding : "unset");
    if (c.Encoding) {
      ::setenv("WENDIX_MENU_ENCODING", c.Encoding, 1);
    } else {
      ::unsetenv("WENDIX_MENU_ENCODING");
    }
    SaveConfiguration();
    const std::string file = ReadAll(Dir + "/menu.cfg");
    EXPECT_EQ(file.substr(0, c.Start.size()), c.Start);
    ASSERT_GE(file.size(), c.Items.size());
    EXPECT_EQ(file.substr(file.size() - c.Items.size()), c.Items);
  }
  ::unsetenv("WENDIX_MENU_ENCODING");
}

// A replacement that cannot be made (here every file may grow to 8 bytes
// only, root's too) leaves the old file whole, writes the two lines
// whatever Talk says, and the menu goes on.
TEST_F(SaveFixture, F2ThatCannotWriteKeepsTheOldFile) {
  std::string name = "menu.cfg";
  std::string path = Dir + "/" + name;
  std::ofstream(path, std::ios::binary) << "old contents";
  ASSERT_EQ(chdir(Dir.c_str()), 0);
  UseConfigPath(name);
  std::vector<Cell> shown = Con.Grid;
  OutputCapture out(&Con);
  struct rlimit before;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit small = before;
  small.rlim_cur = 8;
  void (*was)(int) = ::signal(SIGXFSZ, SIG_IGN);  // the write fails instead
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  SaveConfiguration();
  SaveConfiguration();
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::signal(SIGXFSZ, was);
  ASSERT_EQ(chdir("/"), 0);
  std::string lines = "   ****  Menu Error  ****\r\n  Nemohu otevrit pro zapis soubor: " + name +
                      "\r\n  File too large\r\n";
  EXPECT_EQ(out.Bytes(), lines + lines) << "each F2 reports again, with the reason";
  EXPECT_EQ(ReadAll(path), "old contents");
  ClearNotice();  // the lines shown over the screen, as the next key does
  EXPECT_EQ(Con.Grid, shown);
}

// The user's own menu file in a group the user is not in (root gave it):
// the save keeps it in the user's group and says so in a line of its own,
// Talk or not; a file whose group the user may give says nothing.
TEST_F(SaveFixture, F2ThatCannotKeepTheGroupSaysSo) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root can give a user's file a group the user is not in";
  ASSERT_EQ(::chown(Dir.c_str(), kTestUser, kTestUser), 0);
  const std::string path = Dir + "/menu.cfg";
  UseConfigPath(path);
  for (gid_t group : {static_cast<gid_t>(0), kTestGroup}) {
    SCOPED_TRACE(group);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "old contents";
    ASSERT_EQ(::chown(path.c_str(), kTestUser, group), 0);
    const std::string said = RunAsUser(kTestUser, kTestUser, [&] {
      OutputCapture out(&Con);
      SaveConfiguration();
      return out.Bytes();
    });
    EXPECT_EQ(said, group == 0 ? "  Group not kept: the file is now in group " + std::to_string(kTestUser) +
                                     ", not root\r\n"
                               : "");
    EXPECT_NE(ReadAll(path), "old contents");
  }
}

// F2's lines where the user can read them. At the cursor, as standard output
// puts them, when they land clear of the window (beside it or below it);
// where the window covers a character of them, or they never reach the
// screen, also over the screen until the next key: below the window, else
// above it, else on the bottom rows. With Talk a save says where it wrote.
TEST_F(SaveFixture, F2sOutcomeIsShownWhereItCanBeRead) {
  // The window: 7 rows (2 to 8) and 12 columns (25 to 36) of a 14 x 40 screen.
  const std::string path = Dir + "/no-such-dir/m.cfg";
  const std::string error = "   ****  Menu Error  ****";  // 25 columns: beside the window
  const std::string cannot = "  Nemohu otevrit pro zapis soubor: " + path;
  const std::string reason = "  No such file or directory";
  const int cannotRows = static_cast<int>((cannot.size() + 39) / 40);
  struct Case {
    const char* Name;
    bool Teletype;  // standard output reaches the screen
    int CursorRow;  // where the lines start, column 0
    int VMargin;    // window from the top (LastUp)
    int VSize;      // Items: the window takes VSize + 5 rows
    int NoticeRow;  // -1: no notice
  } cases[] = {
      {"below the window: read where they landed", true, 11, 2, 2, -1},
      {"under the window: shown below it", true, 3, 2, 2, 9},
      {"not on the screen: shown below the window", false, 11, 2, 2, 9},
      {"no room below: shown above the window", false, 11, 6, 2, 6 - 2 - cannotRows},
      {"no room around: on the bottom rows", false, 11, 2, 6, 14 - 2 - cannotRows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    B.VMargin = static_cast<uint8_t>(c.VMargin);
    B.VSize = static_cast<uint8_t>(c.VSize);
    UseMenuBlock(B);
    Con.Fill(MakeCell('.', 0x07));
    Con.Cursor = static_cast<uint16_t>(c.CursorRow << 8);
    StartMenuWindow();
    ShowWindow();
    UseConfigPath(path);
    OutputCapture capture(&Con);
    if (c.Teletype) SetOutputSink([](const uint8_t* bytes, size_t n) { WriteTeletype(bytes, n); });
    SaveConfiguration();
    const std::vector<Cell> under = Con.Grid;
    if (c.NoticeRow < 0) {
      bool landed = false;
      for (int r = 9; r < 14; ++r) landed = landed || Con.RowText(r).rfind(error, 0) == 0;
      EXPECT_TRUE(landed);
      ClearNotice();
      EXPECT_EQ(Con.Grid, under) << "no notice was shown";
      continue;
    }
    EXPECT_EQ(Con.RowText(c.NoticeRow), error + std::string(40 - error.size(), ' '));
    EXPECT_EQ(CellAttr(Con.GetCell(c.NoticeRow, 0)), kNoticeAttr);
    std::string shown;
    for (int r = 1; r <= cannotRows; ++r) shown += Con.RowText(c.NoticeRow + r);
    EXPECT_EQ(shown.substr(0, cannot.size()), cannot) << "the whole path";
    EXPECT_EQ(Con.RowText(c.NoticeRow + 1 + cannotRows), reason + std::string(40 - reason.size(), ' '));
    // The next key puts back what the notice covered.
    const std::vector<Cell> withNotice = Con.Grid;
    ClearNotice();
    EXPECT_NE(Con.Grid, withNotice);
    EXPECT_EQ(Con.RowText(c.NoticeRow).find("Menu Error"), std::string::npos);
  }

  // With Talk, a save that succeeded says where it went.
  B.VSize = 2;
  B.Flag |= kTalk;
  UseMenuBlock(B);
  StartMenuWindow();
  ShowWindow();
  UseConfigPath(Dir + "/menu.cfg");
  OutputCapture out(&Con);
  SaveConfiguration();
  EXPECT_EQ(out.Bytes(), "  Menu saved to: " + Dir + "/menu.cfg\r\n");
  ClearNotice();
}

// While the Controller refuses F2 (the file it would replace failed to
// load), F2 rings the bell and shows the Controller's lines beside the
// window; nothing is written, nothing goes to standard output.
TEST_F(SaveFixture, F2RefusedByTheControllerRingsAndShowsWhy) {
  const std::string path = Dir + "/menu.cfg";
  std::ofstream(path, std::ios::binary) << "old";
  UseConfigPath(path);
  ::setenv("WENDIX_SAVE_REFUSED", "no save: line 1 broken\nsecond line", 1);
  std::vector<Cell> shown = Con.Grid;
  OutputCapture out(&Con);
  SaveConfiguration();
  ::unsetenv("WENDIX_SAVE_REFUSED");
  EXPECT_EQ(Con.Bells, 1);
  EXPECT_EQ(ReadAll(path), "old");
  EXPECT_EQ(out.Bytes().find("wendix"), std::string::npos) << out.Bytes();
  std::string notice;
  for (int r = 9; r < 14; ++r) notice += Con.RowText(r) + "|";
  EXPECT_NE(notice.find("no save: line 1 broken"), std::string::npos) << notice;
  EXPECT_NE(notice.find("|second line"), std::string::npos) << notice;
  ClearNotice();
  EXPECT_EQ(Con.Grid, shown);
}

// Asked by the Controller, the first save of a run keeps the old contents
// as FILE~ and says so; a second save in the run keeps nothing more.
TEST_F(SaveFixture, F2KeepsTheOldContentsBeforeItsFirstSave) {
  const std::string path = Dir + "/menu.cfg";
  std::ofstream(path, std::ios::binary) << "old";
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  UseConfigPath(path);
  ::setenv("WENDIX_KEEP_OLD", path.c_str(), 1);
  OutputCapture out(&Con);
  SaveConfiguration();
  std::string notice;
  for (int r = 9; r < 14; ++r) notice += Con.RowText(r);
  EXPECT_NE(notice.find("  Menu saved to: " + path + " (the old one kept as " + path + "~)"),
            std::string::npos)
      << notice;
  EXPECT_EQ(ReadAll(path + "~"), "old");
  struct stat st;
  ASSERT_EQ(::stat((path + "~").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  const std::string first = ReadAll(path);
  ClearNotice();
  SaveConfiguration();
  ::unsetenv("WENDIX_KEEP_OLD");
  notice.clear();
  for (int r = 9; r < 14; ++r) notice += Con.RowText(r);
  EXPECT_EQ(notice.find("kept as"), std::string::npos) << notice;
  EXPECT_EQ(ReadAll(path + "~"), "old");
  EXPECT_EQ(out.Bytes(), "") << "without Talk nothing goes to standard output";
  ClearNotice();
}

TEST_F(SaveFixture, F2IntoMissingDirectoryReports) {
  UseConfigPath(Dir + "\\no-such-dir\\menu.cfg");
  OutputCapture out(&Con);
  SaveConfiguration();
  EXPECT_EQ(out.Bytes(), "   ****  Menu Error  ****\r\n  Nemohu otevrit pro zapis soubor: " + Dir +
                             "\\no-such-dir\\menu.cfg\r\n  No such file or directory\r\n");
}

// A save the file rules refuse leaves what is at the name as it was, and a
// third line after the two says why; the menu goes on.
TEST_F(SaveFixture, F2RefusedByTheFileRulesSaysWhy) {
  struct Case {
    const char* Name;
    bool NeedsRoot;  // another user's link
    void (*Plant)(const std::string& dir, const std::string& victim);
    const char* Reason;
    mode_t Kind;  // what stays at the name
  } cases[] = {
      {"a link another user planted in a sticky directory", true,
       [](const std::string& dir, const std::string& victim) {
         ASSERT_EQ(::chmod(dir.c_str(), 01777), 0);
         ASSERT_EQ(::symlink(victim.c_str(), (dir + "/menu.cfg").c_str()), 0);
         ASSERT_EQ(::lchown((dir + "/menu.cfg").c_str(), kTestOther, static_cast<gid_t>(-1)), 0);
       },
       "a link in a directory other users can write", S_IFLNK},
      {"a FIFO", false,
       [](const std::string& dir, const std::string&) {
         ASSERT_EQ(::mkfifo((dir + "/menu.cfg").c_str(), 0600), 0);
       },
       "not a regular file", S_IFIFO},
  };
  const std::string victim = Dir + "/victim.txt";
  std::ofstream(victim, std::ios::binary) << "precious";
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.NeedsRoot && !RunningAsRoot()) continue;
    const std::string dir = Dir + "/case" + std::to_string(++n);
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    c.Plant(dir, victim);
    UseConfigPath(dir + "/menu.cfg");
    std::vector<Cell> shown = Con.Grid;
    OutputCapture out(&Con);
    SaveConfiguration();
    EXPECT_EQ(out.Bytes(), "   ****  Menu Error  ****\r\n  Nemohu otevrit pro zapis soubor: " + dir +
                               "/menu.cfg\r\n  Refused: " + c.Reason + "\r\n");
    ClearNotice();  // the lines shown over the screen, as the next key does
    EXPECT_EQ(Con.Grid, shown) << "the window is back";
    struct stat st;
    ASSERT_EQ(::lstat((dir + "/menu.cfg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.Kind);
    EXPECT_EQ(ReadAll(victim), "precious");
  }
  if (!RunningAsRoot()) GTEST_SKIP() << "the planted link needs root to act as another user";
}

}  // namespace
