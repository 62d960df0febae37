// End to end in a pseudo-terminal: the window is moved with Ctrl-F5 and the
// grey arrows, saved with F2, and the next start finds it at its new place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/pty_session.h"
#include "tests/support/test_files.h"

namespace {

constexpr char kCtrlF5[] = "\x1b[15;5~";

std::string Fixture(const char* name) { return FixturePath("move", name); }

// The window's top-left corner ┌ stands at (row, col), with the title banner
// in its QuitRow (a window with two Items).
bool WindowAt(const PtySession& s, int row, int col) {
  return s.CellAt(row, col).Text == "\u250c" &&
         s.RowText(row + 5).find("(Grallo)") != std::string::npos;
}

// One start of the whole system: the Controller runs the loader, which reads
// the saved configuration, and then the menu.
void StartMenu(PtySession& s, const TempDir& dir) {
  ASSERT_TRUE(s.Start({MENU_BIN_DIR "/wendix"}, 25, 80,
                      MenuTestEnv({"MENUCFG=" + dir.Path + "/menu.cfg", "GRALLO=" + dir.Path})));
}

TEST(MoveEndToEnd, MovedWindowIsSavedAndComesBack) {
  TempDir dir("move-e2e");
  std::ofstream(dir.Path + "/menu.cfg", std::ios::binary) << ReadAll(Fixture("two_items.cfg"));
  {
    PtySession s;
    StartMenu(s, dir);
    // Anchored top left at HMargin 3, VMargin 1: the frame's corner at row 1, column 3.
    ASSERT_TRUE(s.WaitFor([&] { return WindowAt(s, 1, 3); }, 5000)) << s.ScreenText();
    s.SendKeys(kCtrlF5);
    ASSERT_TRUE(s.WaitForText("\u2554", 3000)) << s.ScreenText();  // ╔: the outline
    s.SendKeys(std::string(kKeyRight) + kKeyRight + kKeyDown + kKeyDown);
    ASSERT_TRUE(s.WaitFor([&] { return s.CellAt(3, 5).Text == "\u2554"; }, 3000)) << s.ScreenText();
    s.SendKeys(kKeyEnter);
    ASSERT_TRUE(s.WaitFor([&] { return WindowAt(s, 3, 5); }, 3000)) << s.ScreenText();
    s.SendKeys(kKeyF2);
    s.WaitForQuiet(300, 3000);
    // Down, Down: Item 2, then the QuitRow; Enter there leaves the menu.
    s.SendKeys(std::string(kKeyDown) + kKeyDown + kKeyEnter);
    ExpectCleanExit(s);
  }
  // Anchored bottom right now: 80 - 26 - 5 columns right of the window and
  // 25 - 7 - 3 rows below it.
  const std::string saved = ReadAll(dir.Path + "/menu.cfg");
  EXPECT_NE(saved.find(" 49  HMargin"), std::string::npos) << saved;
  EXPECT_NE(saved.find(" 15  VMargin"), std::string::npos) << saved;
  EXPECT_NE(saved.find("$00  Flag"), std::string::npos) << saved;
  {
    PtySession s;
    StartMenu(s, dir);
    ASSERT_TRUE(s.WaitFor([&] { return WindowAt(s, 3, 5); }, 5000)) << s.ScreenText();
    s.SendKeys(std::string(kKeyDown) + kKeyDown + kKeyEnter);
    int status = 0;
    ASSERT_TRUE(s.WaitForExit(5000, status)) << s.ScreenText();
  }
}

}  // namespace
