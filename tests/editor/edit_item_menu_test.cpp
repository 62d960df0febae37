// The editor reached from the menu's key loop: what was edited is what runs,
// and hot-key edits act on selection at once and come back with Esc.
#include <gtest/gtest.h>

#include <string>

#include "menu/run_menu.h"
#include "platform/start_up.h"
#include "screen/screen_access.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/key_script.h"
#include "tests/support/window_test_util.h"

namespace {

MenuBlock TwoItems(uint8_t flag) {
  MenuBlock b = MakeBlock(10, 2, flag, 1, 1, 1);
  SetRow(b, 1, 'A', 'B', "echo old", "yyyyyYYY");
  SetRow(b, 2, 'B', 'A', "true", "Y");
  return b;
}

struct MenuRun {
  MenuBlock Block;
  MemoryConsole Console{12, 30};
  MenuRun(uint8_t flag, const char* keys) : Block(TwoItems(flag)) {
    QueueKeys(Console, keys);
    UseConsole(Console);
    UseMenuBlock(Block);
    OutputCapture out(&Console);
    RunMenuProgram();
  }
};

TEST(EditItemInMenu, EditedTextRunsAndGoesBackToTheBlock) {
  MenuRun r(kInsert, "\"new\" Enter Enter");
  EXPECT_EQ(CommandLineText(r.Block), "/C echo new  ");
  EXPECT_EQ(Item(r.Block, 1).SpanStart, 6);
  EXPECT_EQ(Item(r.Block, 1).SpanEnd, 9);
  EXPECT_EQ(r.Console.Bells, 0);
  EXPECT_TRUE(r.Console.Keys.empty());
}

TEST(EditItemInMenu, EscUndoesTheEditBeforeItRuns) {
  MenuRun r(0, "x Esc Enter");
  EXPECT_EQ(CommandLineText(r.Block), "/C echo old  ");
}

TEST(EditItemInMenu, HotKeyComesBackAfterEsc) {
  MenuRun r(0, "AltHome AltZ Esc AltA");
  EXPECT_EQ(CommandLineText(r.Block), "/C echo old  ");
  EXPECT_EQ(HotKey(r.Block, 1), 'A');
  EXPECT_EQ(r.Console.Bells, 0);
}

TEST(EditItemInMenu, NewHotKeySelectsAtOnce) {
  // After Enter the old key A is nobody's: its Alt beeps; Alt+Z runs Item 1.
  MenuRun r(0, "AltHome AltZ Enter Down AltA AltZ AltZ");
  EXPECT_EQ(CommandLineText(r.Block), "/C echo old  ");
  EXPECT_EQ(HotKey(r.Block, 1), 'Z');
  EXPECT_EQ(r.Console.Bells, 1);
}

// A size change in the middle of an edit: the window is placed again and the
// edit goes on. The screen of 12 x 16 shows 10 of the 20 columns; what was
// typed before and after the change runs, with the text beyond column 10.
TEST(EditItemInMenu, EditGoesOnAcrossASizeChange) {
  MenuBlock b = MakeBlock(20, 2, 0, 1, 1, 1);
  SetItem(b, 1, 'A', ' ', "echo abcdefghijklmno", "", 6, 6);
  SetItem(b, 2, 'B', ' ', "true");
  MemoryConsole con(12, 30);
  QueueKeys(con, "X");  // the span's "a" gives way to X
  con.QueueSizeChange(12, 16);
  QueueKeys(con, "CtrlRight Z Enter Enter");
  UseConsole(con);
  UseMenuBlock(b);
  OutputCapture out(&con);
  RunMenuProgram();
  EXPECT_EQ(CommandLineText(b), "/C echo XZcdefghijklmno");
  EXPECT_EQ(b.HSize, 20);
  EXPECT_TRUE(con.Keys.empty());
}

// Esc after the screen shrank under an edit gives back the whole row, the
// columns no longer shown included: inserting pushed text into them.
TEST(EditItemInMenu, EscAfterAShrinkGivesBackTheWholeRow) {
  MenuBlock b = MakeBlock(12, 2, kInsert, 1, 1, 1);
  SetItem(b, 1, 'A', ' ', "abcdefghijkl", "", 1, 1);
  SetItem(b, 2, 'B', ' ', "true");
  MemoryConsole con(12, 30);
  QueueKeys(con, "Home X Y");  // "XYabcdefghij"
  con.QueueSizeChange(12, 12);  // 6 columns shown
  QueueKeys(con, "Esc Enter");
  UseConsole(con);
  UseMenuBlock(b);
  OutputCapture out(&con);
  RunMenuProgram();
  EXPECT_EQ(CommandLineText(b), "/C abcdefghijkl");
  EXPECT_EQ(Item(b, 1).SpanStart, 1);
  EXPECT_EQ(Item(b, 1).SpanEnd, 1);
}

}  // namespace
