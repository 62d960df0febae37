// The help editor on the in-memory console: key scripts against the screen
// while it runs, the help file afterwards, and the stops on file errors.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "menu/run_menu.h"
#include "platform/dos_environment.h"
#include "platform/start_up.h"
#include "screen/key_codes.h"
#include "screen/screen_access.h"
#include "tests/support/key_script.h"
#include "tests/support/memory_console.h"
#include "tests/support/test_files.h"
#include "window/help_screen.h"
#include "window/window_image.h"

namespace {

// The help file's starting content: every cell different, attribute 1Eh
// except the first cell (00h) and the second (FFh), for the colour steps.
std::vector<uint8_t> HelpBytes(size_t n = kScreenImageSize) {
  std::vector<uint8_t> bytes(n);
  for (size_t k = 0; k < n; k += 2) {
    bytes[k] = static_cast<uint8_t>('A' + (k / 2) % 26);
    if (k + 1 < n) bytes[k + 1] = 0x1E;
  }
  bytes[1] = 0x00;
  bytes[3] = 0xFF;
  return bytes;
}

// The user's screen behind the editor.
Cell UserCell(int r, int c) { return MakeCell(static_cast<uint8_t>('0' + (r + c) % 10), 0x07); }

struct HelpDir {
  TempDir Tmp{"help-editor"};
  std::string Path = Tmp.Path;
  std::string Env = "GRALLO=" + Path;
  HelpDir() {
    const char* entries[] = {Env.c_str(), nullptr};
    SetDosEnvironment(entries);
  }
  ~HelpDir() { SetDosEnvironment(nullptr); }
  std::string File() const { return Path + "/menu.hlp"; }
  void Write(const std::vector<uint8_t>& bytes) const {
    std::ofstream(File(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> Read() const {
    const std::string bytes = ReadAll(File());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
};

// Remembers the screen and the cursor as they are when the last key is read.
class SnapshotConsole : public MemoryConsole {
 public:
  using MemoryConsole::MemoryConsole;
  KeyCode ReadKey() override {
    if (Keys.size() == 1) {
      LastGrid = Grid;
      LastCursor = Cursor;
    }
    return MemoryConsole::ReadKey();
  }
  std::vector<Cell> LastGrid;
  uint16_t LastCursor = 0;
};

struct CellChange {
  int Row, Col;
  uint8_t Ch, Attr;
};

struct HelpCase {
  const char* Name;
  const char* Keys;                  // the key script; F2 is added at the end
  std::vector<CellChange> Changes;   // cells of the help screen that change
  int CursorRow, CursorCol;          // when F2 is read
};

void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.Name; }

const HelpCase kCases[] = {
    {"TypingUsesPenEight", "x y", {{0, 0, 'x', 8}, {0, 1, 'y', 8}}, 0, 2},
    {"GreyLeftWrapsOnRowTypingAt79GoesToNextRow",
     "Left a b", {{0, 79, 'a', 8}, {1, 0, 'b', 8}}, 1, 1},
    {"GreyRightAt79GoesToColumn0", "Left Right c", {{0, 0, 'c', 8}}, 0, 1},
    {"GreyUpWrapsTypingAtLastCellGoesToFirst",
     "Up Left a b", {{24, 79, 'a', 8}, {0, 0, 'b', 8}}, 0, 1},
    {"GreyDownFrom24GoesTo0", "Up Down Down d", {{1, 0, 'd', 8}}, 1, 1},
    {"KeypadLeftWritesChr0", "PadLeft", {{0, 0, 0, 8}}, 0, 1},
    {"EnterAndGreyHomeWriteTheirCharacterCodes", "Enter Home", {{0, 0, 13, 8}, {0, 1, 0xE0, 8}}, 0, 2},
    {"FirstCtrlUpGivesPenNine", "CtrlUp Right p", {{0, 0, 'A', 9}, {0, 1, 'p', 9}}, 0, 2},
    {"CtrlDownStepsPenDownAndPaints", "Right CtrlDown CtrlDown", {{0, 1, 'B', 6}}, 0, 1},
    {"CtrlLeftAndRightStepTheCellModulo256",
     "CtrlLeft Right CtrlRight Right CtrlRight CtrlRight", {{0, 0, 'A', 0xFF}, {0, 1, 'B', 0x00}, {0, 2, 'C', 0x20}},
     0, 2},
};

class HelpEditorTable : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpEditorTable, KeysGiveCellsAndFile) {
  const HelpCase& c = GetParam();
  HelpDir dir;
  const std::vector<uint8_t> start = HelpBytes();
  dir.Write(start);
  SnapshotConsole con;
  for (int r = 0; r < 25; ++r)
    for (int col = 0; col < 80; ++col) con.SetCell(r, col, UserCell(r, col));
  const std::vector<Cell> user = con.Grid;
  UseConsole(con);
  MenuBlock block{};
  UseMenuBlock(block);
  SaveScreen(gScreenCopy);
  QueueKeys(con, c.Keys);
  con.Keys.push_back(kKeyF2);

  EditHelpScreen(gScreenCopy);

  std::vector<uint8_t> want = start;
  for (const CellChange& ch : c.Changes) {
    want[ch.Row * 160 + ch.Col * 2] = ch.Ch;
    want[ch.Row * 160 + ch.Col * 2 + 1] = ch.Attr;
  }
  EXPECT_EQ(dir.Read(), want);
  EXPECT_EQ(std::vector<uint8_t>(gHelpScreen.Image.Bytes, gHelpScreen.Image.Bytes + kScreenImageSize), want);
  // While the editor ran the screen showed the edited help screen.
  for (int r = 0; r < 25; ++r)
    for (int col = 0; col < 80; ++col)
      ASSERT_EQ(con.LastGrid[r * 80 + col], MakeCell(want[r * 160 + col * 2], want[r * 160 + col * 2 + 1]))
          << "row " << r << " col " << col;
  EXPECT_EQ(con.LastCursor, c.CursorRow << 8 | c.CursorCol);
  EXPECT_EQ(con.Grid, user) << "the user's screen comes back";
  EXPECT_EQ(con.Bells, 0);
}

INSTANTIATE_TEST_SUITE_P(Help, HelpEditorTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HelpCase>& info) {
                           return std::string(info.param.Name);
                         });

TEST(HelpEditorKeys, NoKeyTwice) {
  for (size_t a = 0; a < kHelpKeyCount; ++a)
    for (size_t b = a + 1; b < kHelpKeyCount; ++b) EXPECT_NE(kHelpKeys[a].Key, kHelpKeys[b].Key);
}

// Esc and Shift-F1 leave without saving: the file as it was, the edits gone
// from the screen, and the help image holding the file as read.
TEST(EditHelpScreen, LeavingKeepsTheFile) {
  for (KeyCode leave : {kKeyEsc, kKeyShiftF1}) {
    HelpDir dir;
    const std::vector<uint8_t> start = HelpBytes();
    dir.Write(start);
    MemoryConsole con;
    con.Fill(MakeCell('u', 0x07));
    UseConsole(con);
    MenuBlock block{};
    UseMenuBlock(block);
    SaveScreen(gScreenCopy);
    QueueKeys(con, "x CtrlUp");
    con.Keys.push_back(leave);
    EditHelpScreen(gScreenCopy);
    EXPECT_EQ(dir.Read(), start);
    EXPECT_EQ(std::vector<uint8_t>(gHelpScreen.Image.Bytes, gHelpScreen.Image.Bytes + kScreenImageSize), start);
    EXPECT_EQ(con.RowText(0), std::string(80, 'u'));
  }
}

// A longer file: its first 4000 bytes are edited, and it is saved back as
// exactly 4000 bytes, with the old file's permissions.
TEST(EditHelpScreen, LongerFileSavedAs4000Bytes) {
  HelpDir dir;
  std::vector<uint8_t> start = HelpBytes(4100);
  dir.Write(start);
  ASSERT_EQ(::chmod(dir.File().c_str(), 0640), 0);
  MemoryConsole con;
  UseConsole(con);
  MenuBlock block{};
  UseMenuBlock(block);
  SaveScreen(gScreenCopy);
  QueueKeys(con, "z F2");
  EditHelpScreen(gScreenCopy);
  std::vector<uint8_t> want(start.begin(), start.begin() + kScreenImageSize);
  want[0] = 'z';
  want[1] = 8;
  EXPECT_EQ(dir.Read(), want);
  struct stat st;
  ASSERT_EQ(::stat(dir.File().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// On a terminal larger than 80 x 25 the help screen takes the top-left
// corner; the rest of the screen stays as it is and only rows 0-24 are saved.
TEST(EditHelpScreen, LargerScreenUsesTopLeft) {
  HelpDir dir;
  const std::vector<uint8_t> start = HelpBytes();
  dir.Write(start);
  SnapshotConsole con(50, 100);
  con.Fill(MakeCell('u', 0x07));
  UseConsole(con);
  MenuBlock block{};
  UseMenuBlock(block);
  SaveScreen(gScreenCopy);
  QueueKeys(con, "Up Left a b F2");
  EditHelpScreen(gScreenCopy);
  EXPECT_EQ(con.LastGrid[24 * 100 + 79], MakeCell('a', 8));
  EXPECT_EQ(con.LastGrid[24 * 100 + 80], MakeCell('u', 0x07));
  EXPECT_EQ(con.LastGrid[25 * 100 + 0], MakeCell('u', 0x07));
  std::vector<uint8_t> want = start;
  want[24 * 160 + 79 * 2] = 'a';
  want[24 * 160 + 79 * 2 + 1] = 8;
  want[0] = 'b';
  want[1] = 8;
  EXPECT_EQ(dir.Read(), want);
  EXPECT_EQ(con.Grid, std::vector<Cell>(50 * 100, MakeCell('u', 0x07)));
}

// On a terminal smaller than 80 x 25 the cells it cannot show keep their
// content from the file instead of coming back blank.
TEST(EditHelpScreen, SmallerScreenKeepsHiddenCells) {
  HelpDir dir;
  const std::vector<uint8_t> start = HelpBytes();
  dir.Write(start);
  MemoryConsole con(20, 60);
  UseConsole(con);
  MenuBlock block{};
  UseMenuBlock(block);
  SaveScreen(gScreenCopy);
  QueueKeys(con, "q F2");
  EditHelpScreen(gScreenCopy);
  std::vector<uint8_t> want = start;
  want[0] = 'q';
  want[1] = 8;
  EXPECT_EQ(dir.Read(), want);
}

// A size change under the editor draws the help screen again: a terminal
// grown back shows the cells it lost, the size change writes no character,
// and the file keeps every cell.
TEST(EditHelpScreen, SizeChangesDrawTheHelpScreenAgain) {
  struct Recording : MemoryConsole {
    using MemoryConsole::MemoryConsole;
    KeyCode ReadKey() override {
      Seen = Grid;
      return MemoryConsole::ReadKey();
    }
    std::vector<Cell> Seen;
  };
  HelpDir dir;
  const std::vector<uint8_t> start = HelpBytes();
  dir.Write(start);
  Recording con(25, 80);
  UseConsole(con);
  MenuBlock block{};
  UseMenuBlock(block);
  SaveScreen(gScreenCopy);
  con.QueueSizeChange(10, 30);
  con.QueueSizeChange(25, 80);
  QueueKeys(con, "F2");
  EditHelpScreen(gScreenCopy);
  EXPECT_EQ(dir.Read(), start);
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      const size_t k = static_cast<size_t>(r) * 160 + static_cast<size_t>(c) * 2;
      ASSERT_EQ(con.Seen[static_cast<size_t>(r) * 80 + c], MakeCell(start[k], start[k + 1])) << r << " " << c;
    }
  }
}

// The stops: the editor works only on an existing help file of at least
// 4000 bytes, and a failed save ends the program too.
void RunEditorExpectingStop() {
  ::dup2(2, 1);  // the stop's line to standard error, where the death test looks
  EditHelpScreen(gScreenCopy);
}

TEST(EditHelpScreenDeathTest, MissingFileStopsWith2) {
  HelpDir dir;
  MemoryConsole con;
  UseConsole(con);
  MenuBlock block{};
  UseMenuBlock(block);
  EXPECT_EXIT(RunEditorExpectingStop(), ::testing::ExitedWithCode(2),
              "Runtime error 2 at EditHelpScreen");
}

TEST(EditHelpScreenDeathTest, MissingDirectoryStopsWithNotFound) {
  HelpDir dir;
  const std::string env = "GRALLO=" + dir.Path + "/nowhere";
  const char* entries[] = {env.c_str(), nullptr};
  SetDosEnvironment(entries);
  MemoryConsole con;
  UseConsole(con);
  MenuBlock block{};
  UseMenuBlock(block);
  EXPECT_EXIT(RunEditorExpectingStop(), ::testing::ExitedWithCode(2), "Runtime error 2 at ");
}

TEST(EditHelpScreenDeathTest, ShortFileStopsWith100) {
  HelpDir dir;
  dir.Write(HelpBytes(3999));
  MemoryConsole con;
  UseConsole(con);
  MenuBlock block{};
  UseMenuBlock(block);
  EXPECT_EXIT(RunEditorExpectingStop(), ::testing::ExitedWithCode(100),
              "Runtime error 100 at EditHelpScreen");
  EXPECT_EQ(dir.Read().size(), 3999u);
}

// The directory disappears while the editor runs: the save cannot create its
// new file and the program stops with the error, not with a false success.
class VanishingDirConsole : public MemoryConsole {
 public:
  explicit VanishingDirConsole(const HelpDir& d) : Dir(d) {}
  KeyCode ReadKey() override {
    if (Keys.size() == 1) {
      std::remove(Dir.File().c_str());
      ::rmdir(Dir.Path.c_str());
    }
    return MemoryConsole::ReadKey();
  }
  const HelpDir& Dir;
};

TEST(EditHelpScreenDeathTest, FailedSaveStops) {
  HelpDir dir;
  dir.Write(HelpBytes());
  VanishingDirConsole con(dir);
  UseConsole(con);
  MenuBlock block{};
  UseMenuBlock(block);
  SaveScreen(gScreenCopy);
  QueueKeys(con, "x F2");
  EXPECT_EXIT(RunEditorExpectingStop(), ::testing::ExitedWithCode(2),
              "Runtime error 2 at EditHelpScreen \\(writing");
}

}  // namespace

namespace {

// Shift-F1 with Talk set opens the editor from the key loop; after F2 the
// next F1 shows the new help screen behind the window.
TEST(EditHelpScreen, ShiftF1FromTheKeyLoopThenF1ShowsNewHelp) {
  HelpDir dir;
  dir.Write(HelpBytes());
  SnapshotConsole con;
  con.Fill(MakeCell('u', 0x07));
  UseConsole(con);
  OutputCapture capture(&con);
  MenuBlock block{};
  for (int i = 1; i <= kMaxItems; ++i) ClearItem(block, i);
  block.Flag = kTalk;
  block.HSize = 20;
  block.YCur = 2;  // the QuitRow of an empty menu at the bottom right
  UseMenuBlock(block);
  StartMenuWindow();
  // The last key, Enter on the QuitRow, is read with the new help shown.
  QueueKeys(con, "ShiftF1 x F2 F1 Enter");
  RunMenu();
  std::vector<uint8_t> want = HelpBytes();
  want[0] = 'x';
  want[1] = 8;
  EXPECT_EQ(dir.Read(), want);
  EXPECT_EQ(con.LastGrid[0], MakeCell('x', 8));
  EXPECT_EQ(con.LastGrid[1], MakeCell('B', 0xFF));
  EXPECT_TRUE(block.Flag & kHelp);
  EXPECT_TRUE(block.Flag & kEnd);
  EXPECT_EQ(con.RowText(0), std::string(80, 'u')) << "the user's screen comes back at the end";
}

}  // namespace
