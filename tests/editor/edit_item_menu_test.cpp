// The editor reached from the menu's key loop: what was edited is what runs,
// and hot-key edits act on selection at once and come back with Esc.
#include <gtest/gtest.h>

#include <string>

#include "platform/start_up.h"
#include "menu/run_menu.h"
#include "screen/screen_access.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/window_test_util.h"

namespace {

constexpr KeyCode kEnter = 0x0D1C, kEsc = 0x1B01, kAltHome = 0x0097, kAltA = 0x001E,
                  kAltZ = 0x002C, kDown = 0xE050;

MenuBlock TwoItems(uint8_t flag) {
  MenuBlock b = MakeBlock(10, 2, flag, 1, 1, 1);
  SetRow(b, 1, 'A', 'B', "echo old", "yyyyyYYY");
  SetRow(b, 2, 'B', 'A', "true", "Y");
  return b;
}

struct MenuRun {
  MenuBlock Block;
  MemoryConsole Console{12, 30};
  MenuRun(uint8_t flag, std::initializer_list<KeyCode> keys) : Block(TwoItems(flag)) {
    Console.Keys = keys;
    UseConsole(Console);
    UseMenuBlock(Block);
    OutputCapture out(&Console);
    RunMenuProgram();
  }
};

TEST(EditItemInMenu, EditedTextRunsAndGoesBackToTheBlock) {
  MenuRun r(kInsert, {Ch('n'), Ch('e'), Ch('w'), kEnter, kEnter});
  EXPECT_EQ(CommandLineText(r.Block), "/C echo new  ");
  EXPECT_EQ(Item(r.Block, 1).SpanStart, 6);
  EXPECT_EQ(Item(r.Block, 1).SpanEnd, 9);
  EXPECT_EQ(r.Console.Bells, 0);
  EXPECT_TRUE(r.Console.Keys.empty());
}

TEST(EditItemInMenu, EscUndoesTheEditBeforeItRuns) {
  MenuRun r(0, {Ch('x'), kEsc, kEnter});
  EXPECT_EQ(CommandLineText(r.Block), "/C echo old  ");
}

TEST(EditItemInMenu, HotKeyComesBackAfterEsc) {
  MenuRun r(0, {kAltHome, kAltZ, kEsc, kAltA});
  EXPECT_EQ(CommandLineText(r.Block), "/C echo old  ");
  EXPECT_EQ(HotKey(r.Block, 1), 'A');
  EXPECT_EQ(r.Console.Bells, 0);
}

TEST(EditItemInMenu, NewHotKeySelectsAtOnce) {
  // After Enter the old key A is nobody's: its Alt beeps; Alt+Z runs Item 1.
  MenuRun r(0, {kAltHome, kAltZ, kEnter, kDown, kAltA, kAltZ, kAltZ});
  EXPECT_EQ(CommandLineText(r.Block), "/C echo old  ");
  EXPECT_EQ(HotKey(r.Block, 1), 'Z');
  EXPECT_EQ(r.Console.Bells, 1);
}

}  // namespace
