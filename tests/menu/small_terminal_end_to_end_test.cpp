// End to end in a pseudo-terminal: a terminal too small for the window
// changes only the window shown (F2 and a run there keep the whole menu),
// the menu follows resizes and storms of them, and Talk lines written at
// start land at the user's cursor.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/menu_block.h"
#include "tests/support/pty_session.h"
#include "tests/support/test_files.h"
#include "tests/support/window_test_util.h"

namespace {

// Item n of nine_items.cfg: 40 characters, "end<n>" the last of them.
std::string ItemText(int n) {
  std::string text = "echo item" + std::to_string(n);
  text += std::string(36 - text.size(), '-');
  return text + "end" + std::to_string(n);
}

bool EveryItemWhole(const PtySession& s) {
  for (int n = 1; n <= 9; ++n) {
    bool found = false;
    for (int r = 0; r < s.Rows() && !found; ++r) found = s.RowText(r).find(ItemText(n)) != std::string::npos;
    if (!found) return false;
  }
  return true;
}

// How often text shows on the screen.
int CountOnScreen(const PtySession& s, const std::string& text) {
  int count = 0;
  for (int r = 0; r < s.Rows(); ++r) {
    const std::string row = s.RowText(r);
    for (size_t at = row.find(text); at != std::string::npos; at = row.find(text, at + text.size())) ++count;
  }
  return count;
}

// One window on the screen, its QuitRow in view: one top-right and one
// bottom-left corner (the top-left one carries the anchor mark).
bool OneWholeWindow(const PtySession& s) {
  return CountOnScreen(s, "\u2510") == 1 && CountOnScreen(s, "\u2514") == 1 && CountOnScreen(s, "Quit") == 1;
}

void StartMenu(PtySession& s, const TempDir& dir, int rows, int cols) {
  ASSERT_TRUE(s.Start({MENU_BIN_DIR "/wendix"}, rows, cols,
                      MenuTestEnv({"MENUCFG=" + dir.Path + "/menu.cfg", "GRALLO=" + dir.Path})));
}

void QuitMenu(PtySession& s) {
  s.SendKeys(std::string(kKeyUp) + kKeyEnter);  // from Item 1 up to the QuitRow
  ExpectCleanExit(s);
}

// At 40 x 10 the window shows 5 Items of 34 columns. F2 there saves the whole
// menu, an Item run there runs its whole text, the terminal grown back
// shows every Item whole at once, and so does the next start.
TEST(SmallTerminalEndToEnd, FileAndMenuKeepEveryItemWhole) {
  TempDir dir("small-terminal");
  std::ofstream(dir.Path + "/menu.cfg", std::ios::binary) << ReadAll(FixturePath("menu", "nine_items.cfg"));
  {
    PtySession s;
    StartMenu(s, dir, 10, 40);
    ASSERT_TRUE(s.WaitForText("Quit", 5000)) << s.ScreenText();
    EXPECT_FALSE(EveryItemWhole(s));
    s.SendKeys(kKeyF2);
    s.WaitForQuiet(300, 3000);
    s.SendKeys(kKeyEnter);  // Item 1: echo prints its whole text but "echo "
    ASSERT_TRUE(s.WaitFor([&] {
      size_t ran = s.Output().rfind(ItemText(1).substr(5) + "\r\n");
      return ran != std::string::npos && s.Output().rfind("Quit") > ran;
    }, 5000)) << s.ScreenText();
    s.Resize(25, 80);
    ASSERT_TRUE(s.WaitFor([&] { return EveryItemWhole(s); }, 5000)) << s.ScreenText();
    QuitMenu(s);
  }
  const std::string saved = ReadAll(dir.Path + "/menu.cfg");
  EXPECT_NE(saved.find("  3  HMargin"), std::string::npos) << saved;
  EXPECT_NE(saved.find(" 40  HSize"), std::string::npos) << saved;
  EXPECT_NE(saved.find("  1  VMargin"), std::string::npos) << saved;
  EXPECT_NE(saved.find("  9  VSize"), std::string::npos) << saved;
  // Each Item line: its span (position 1) marked, then the rest of its text.
  for (int n = 1; n <= 9; ++n) {
    EXPECT_NE(saved.find("\xAF" "e" "\xAE" + ItemText(n).substr(1) + "\r\n"), std::string::npos) << n << "\n" << saved;
  }
  {
    PtySession s;
    StartMenu(s, dir, 25, 80);
    ASSERT_TRUE(s.WaitFor([&] { return EveryItemWhole(s); }, 5000)) << s.ScreenText();
    QuitMenu(s);
  }
}

// Shrunk while it shows, the menu is placed again inside the terminal with
// its QuitRow; after a storm of resizes one window stands where a start at
// the last size puts it, with no piece of another anywhere.
TEST(SmallTerminalEndToEnd, ShrinkAndStormWhileTheMenuShows) {
  TempDir dir("small-terminal");
  std::ofstream(dir.Path + "/menu.cfg", std::ios::binary) << ReadAll(FixturePath("menu", "nine_items.cfg"));
  PtySession s;
  StartMenu(s, dir, 25, 80);
  ASSERT_TRUE(s.WaitFor([&] { return EveryItemWhole(s) && OneWholeWindow(s); }, 5000)) << s.ScreenText();
  s.Resize(10, 40);
  ASSERT_TRUE(s.WaitFor([&] { return OneWholeWindow(s); }, 5000)) << s.ScreenText();
  EXPECT_EQ(CountOnScreen(s, "end9"), 0);
  for (auto size : {std::pair<int, int>{15, 50}, {8, 30}, {30, 100}, {12, 45}, {25, 80}}) {
    s.Resize(size.first, size.second);
  }
  s.WaitForQuiet(300, 5000);
  EXPECT_TRUE(EveryItemWhole(s)) << s.ScreenText();
  EXPECT_TRUE(OneWholeWindow(s)) << s.ScreenText();
  // The window keeps taking keys: Item 2 runs.
  s.SendKeys(std::string(kKeyDown) + kKeyEnter);
  ASSERT_TRUE(s.WaitFor([&] { return s.Output().find(ItemText(2).substr(5) + "\r\n") != std::string::npos; }, 5000))
      << s.ScreenText();
  ASSERT_TRUE(s.WaitFor([&] { return OneWholeWindow(s); }, 5000)) << s.ScreenText();
  s.SendKeys(kKeyUp);  // from Item 2, its move key's line, to Item 1
  QuitMenu(s);
}

// grallo started where the shell left text above the cursor: its start-up
// lines (a window too tall for the screen, a help file missing) are written
// at the user's cursor, row 4, once the terminal has said where that is.
// Nothing scrolls, and the help file's lines vanish under the help screen.
TEST(SmallTerminalEndToEnd, TalkLinesLandAtTheUserCursor) {
  struct Case {
    const char* Name;
    uint8_t Flag;
    int VSize, Rows, Cols;
    const char* Line;  // on row 4 while the menu shows, or nullptr: nowhere
  } cases[] = {
      {"window too tall", kTalk, 25, 25, 80, "Prilis mala obrazovka, redukuji VSize"},
      {"no help file", kTalk | kHelp, 3, 30, 100, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir("talk-cursor");
    MenuBlock b = MakeBlock(10, c.VSize, c.Flag, 0, 0, 1);  // at the right edge
    std::ofstream(dir.Path + "/block", std::ios::binary).write(reinterpret_cast<const char*>(&b), sizeof b);
    PtySession s;
    ASSERT_TRUE(s.Start({"/bin/sh", "-c", "printf '\\n\\nhello\\n\\n'; exec \"$0\" WnDx 3 0 3<>\"$1\"",
                         MENU_BIN_DIR "/grallo", dir.Path + "/block"},
                        c.Rows, c.Cols, MenuTestEnv({"GRALLO=" + dir.Path + "/none"})));
    ASSERT_TRUE(s.WaitForText("23.10.94", 5000)) << s.ScreenText();
    s.WaitForQuiet(200, 2000);
    EXPECT_EQ(s.RowText(2).rfind("hello", 0), 0u) << s.ScreenText();
    if (c.Line != nullptr) {
      EXPECT_EQ(s.RowText(4).rfind(c.Line, 0), 0u) << s.ScreenText();
    }
    EXPECT_EQ(CountOnScreen(s, "Menu Error"), 0) << s.ScreenText();
    s.SendKeys("\x1bq\x1bq");  // Alt+Q: the QuitRow, then leave
    int status = 0;
    ASSERT_TRUE(s.WaitForExit(5000, status)) << s.ScreenText();
    EXPECT_EQ(s.RowText(2).rfind("hello", 0), 0u) << s.ScreenText();
    EXPECT_EQ(CountOnScreen(s, "Menu Error"), 0) << s.ScreenText();
    EXPECT_TRUE(s.ScrolledOff().empty()) << s.ScrolledOff().front();
  }
}

}  // namespace
