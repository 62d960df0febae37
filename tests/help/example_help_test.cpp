// The example menu directory's help screen: F1 over the example menu shows
// it from menu.hlp, and none of its text lies hidden under the window.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "loader/loader.h"
#include "platform/dos_environment.h"
#include "platform/dos_file.h"
#include "platform/start_up.h"
#include "screen/screen_access.h"
#include "tests/support/memory_console.h"
#include "window/help_screen.h"
#include "window/window_geometry.h"
#include "window/window_image.h"

namespace {

// Loads the example standard.cfg into a menu block with the help flag set, then draws the window
// on a 25 x 80 console held in memory. Every screen position is then judged against menu.hlp:
// outside the window the console must show the file's cell, inside it the file must hold a blank.
const std::string kExamples = MENU_SOURCE_DIR "/examples/menu";

TEST(ExampleHelp, ShownBehindTheExampleMenuWithNothingHidden) {
  std::ifstream in(kExamples + "/menu.hlp", std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(file.size(), kScreenImageSize);

  const std::string grallo = "GRALLO=" + kExamples;
  const char* env[] = {grallo.c_str(), nullptr};
  SetDosEnvironment(env);
  static MenuBlock b;
  b = MenuBlock{};
  UseMenuBlock(b);
  FileBytes read = ReadUsersFile(MakeText((kExamples + "/standard.cfg").c_str()), kMaxMenuFileBytes);
  ASSERT_TRUE(read.Opened);
  KestoArgs args;
  EXPECT_EQ(LoadConfiguration(b, MakeMenuFile(std::move(read.Bytes)), args).Code, 0);
  b.Flag |= kHelp;

  MemoryConsole con(25, 80);
  // A cell the help screen failed to cover keeps this 'u' and so differs from the file's.
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) con.SetCell(r, c, MakeCell('u', 0x07));
  }
  UseConsole(con);
  StartMenuWindow();
  ShowWindow();

  // Both ends are inclusive: VSize 1 and HSize 40 give 6 rows by 46 columns.
  const int top = gPlacement.WinTop, bottom = top + b.VSize + 4;
  const int left = gPlacement.WinLeft, right = left + b.HSize + 5;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      // Character, then attribute: row 1, column 2 is at bytes 164 and 165.
      const uint8_t ch = file[(r * 80 + c) * 2], attr = file[(r * 80 + c) * 2 + 1];
      if (r >= top && r <= bottom && c >= left && c <= right) {
        EXPECT_EQ(ch, ' ') << "help text under the window at " << r << "," << c;
      } else {
        EXPECT_EQ(con.GetCell(r, c), MakeCell(ch, attr)) << r << "," << c;
      }
    }
  }
  SetDosEnvironment(nullptr);
}

}  // namespace
