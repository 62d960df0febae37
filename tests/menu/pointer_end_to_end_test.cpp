// End to end in a pseudo-terminal, through the Controller: the mouse as an
// xterm reports it (SGR form) selects, runs, scrolls, quits and drags the
// window; a bracketed paste is typed into an Item and never runs it; the
// mouse and paste modes are on while the menu shows and off while the
// chosen command runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/support/pty_session.h"
#include "tests/support/test_files.h"

namespace {

constexpr char kPointerOn[] = "\x1b[?1002;1006;2004h";
constexpr char kPointerOff[] = "\x1b[?1002;1006;2004l";

// Whether the program had the modes on at byte pos of its output.
bool PointerOnAt(const std::string& out, size_t pos) {
  size_t on = out.rfind(kPointerOn, pos);
  size_t off = out.rfind(kPointerOff, pos);
  return on != std::string::npos && (off == std::string::npos || on > off);
}

// An SGR mouse report: button code b at screen (row, col), from 0.
std::string Mouse(int b, int row, int col, bool release = false) {
  return "\x1b[<" + std::to_string(b) + ";" + std::to_string(col + 1) + ";" + std::to_string(row + 1) +
         (release ? "m" : "M");
}
std::string Click(int row, int col) { return Mouse(0, row, col) + Mouse(0, row, col, true); }

// The window of tests/fixtures/move/two_items.cfg, anchored top left: its
// corner ┌ at (row, col), Items on the rows below the blank one.
bool WindowAt(const PtySession& s, int row, int col) {
  return s.CellAt(row, col).Text == "\u250c" && s.RowText(row + 5).find("(Grallo)") != std::string::npos;
}

void StartMenu(PtySession& s, const TempDir& dir, const char* area, const char* fixture) {
  std::ofstream(dir.Path + "/menu.cfg", std::ios::binary) << ReadAll(FixturePath(area, fixture));
  const std::string run = "cd '" + dir.Path + "' && exec " MENU_BIN_DIR "/wendix";
  ASSERT_TRUE(s.Start({"/bin/sh", "-c", run}, 25, 80,
                      MenuTestEnv({"MENUCFG=" + dir.Path + "/menu.cfg", "GRALLO=" + dir.Path})));
}

// Item 1 ("echo one") on row 3, Item 2 on row 4, the QuitRow on row 6; the
// markers in column 5.
TEST(PointerEndToEnd, ClicksTheWheelAndTheQuitRow) {
  TempDir dir("pointer-e2e");
  PtySession s;
  StartMenu(s, dir, "move", "two_items.cfg");
  ASSERT_TRUE(s.WaitFor([&] { return WindowAt(s, 1, 3); }, 5000)) << s.ScreenText();
  EXPECT_TRUE(PointerOnAt(s.Output(), s.Output().size()));
  s.SendKeys(Mouse(65, 3, 10));  // the wheel, down
  ASSERT_TRUE(s.WaitFor([&] { return s.CellAt(4, 5).Text == "\u25ba"; }, 3000)) << s.ScreenText();
  s.SendKeys(Click(3, 10));  // Item 1: selected
  ASSERT_TRUE(s.WaitFor([&] { return s.CellAt(3, 5).Text == "\u25ba"; }, 3000)) << s.ScreenText();
  s.SendKeys(Click(3, 12));  // again: it runs
  ASSERT_TRUE(s.WaitFor([&] { return s.Output().find("one\r\n") != std::string::npos; }, 5000)) << s.ScreenText();
  const size_t ran = s.Output().find("one\r\n");
  EXPECT_FALSE(PointerOnAt(s.Output(), ran)) << "the modes stay on while the command runs";
  ASSERT_TRUE(s.WaitFor([&] { return s.Output().rfind(kPointerOn) > ran && WindowAt(s, 1, 3); }, 5000))
      << s.ScreenText();
  s.SendKeys(Click(6, 7));  // the QuitRow
  ExpectCleanExit(s);
  EXPECT_FALSE(PointerOnAt(s.Output(), s.Output().size()));
}

// Dragged by its top line two rows down and two columns right, the window
// anchors at the bottom right as the arrow keys would have it, and F2 saves
// that.
TEST(PointerEndToEnd, DraggedWindowIsSaved) {
  TempDir dir("pointer-drag-e2e");
  PtySession s;
  StartMenu(s, dir, "move", "two_items.cfg");
  ASSERT_TRUE(s.WaitFor([&] { return WindowAt(s, 1, 3); }, 5000)) << s.ScreenText();
  s.SendKeys(Mouse(0, 1, 10) + Mouse(32, 2, 11));
  ASSERT_TRUE(s.WaitForText("\u2554", 3000)) << s.ScreenText();  // ╔: the outline while dragging
  s.SendKeys(Mouse(32, 3, 12) + Mouse(0, 3, 12, true));
  ASSERT_TRUE(s.WaitFor([&] { return WindowAt(s, 3, 5); }, 3000)) << s.ScreenText();
  s.SendKeys(kKeyF2);
  s.WaitForQuiet(300, 3000);
  s.SendKeys(std::string(kKeyDown) + kKeyDown + kKeyEnter);
  ExpectCleanExit(s);
  const std::string saved = ReadAll(dir.Path + "/menu.cfg");
  EXPECT_NE(saved.find(" 49  HMargin"), std::string::npos) << saved;
  EXPECT_NE(saved.find(" 15  VMargin"), std::string::npos) << saved;
  EXPECT_NE(saved.find("$00  Flag"), std::string::npos) << saved;
}

// After a paste that typed "new" into "echo »old« >r.txt": one bell since
// byte `since` of the output (for what the paste left out), nothing run
// yet; Enter ends the edit and Enter runs the Item, then the MoveKey's
// QuitRow ends the menu.
void ExpectPastedNewRunsOnEnter(PtySession& s, const TempDir& dir, size_t since) {
  s.WaitForQuiet(300, 3000);
  EXPECT_NE(s.Output().find('\a', since), std::string::npos) << "one bell for what the paste left out";
  EXPECT_EQ(::access((dir.Path + "/r.txt").c_str(), F_OK), -1) << "the paste ran the Item";
  s.SendKeys(std::string(kKeyEnter) + kKeyEnter);
  ASSERT_TRUE(s.WaitFor([&] { return !ReadAll(dir.Path + "/r.txt").empty(); }, 5000)) << s.ScreenText();
  EXPECT_EQ(ReadAll(dir.Path + "/r.txt"), "new\n");
  ASSERT_TRUE(s.WaitForText("(Grallo)", 5000)) << s.ScreenText();
  s.SendKeys(kKeyEnter);  // the MoveKey led to the QuitRow
  ExpectCleanExit(s);
}

// A paste of two lines into "echo »old« >r.txt" (insert mode): the first
// line replaces the span's text, the rest is dropped with one bell, and
// nothing runs until Enter.
TEST(PointerEndToEnd, PasteIsTypedAndItsLineEndIsNoEnter) {
  TempDir dir("paste-e2e");
  PtySession s;
  StartMenu(s, dir, "editor", "echo_span_insert.cfg");
  ASSERT_TRUE(s.WaitForText("echo old >r.txt", 5000)) << s.ScreenText();
  const size_t before = s.Output().size();
  s.SendKeys("\x1b[200~new\r\n: > r.txt\x1b[201~");
  ASSERT_TRUE(s.WaitForText("echo new  >r.txt", 3000)) << s.ScreenText();
  ExpectPastedNewRunsOnEnter(s, dir, before);
}

// A paste whose end never comes, with ^C and a Down key inside, then a
// resize: the window is drawn again for the new size while the paste is
// open, a second later the paste ends as its end marker would, typed
// without its control characters (one bell), and the keys after it are
// keys: Enter ends the edit and runs the Item.
TEST(PointerEndToEnd, AnOpenPasteFollowsAResizeAndEndsAfterASecond) {
  TempDir dir("paste-open-e2e");
  PtySession s;
  StartMenu(s, dir, "editor", "echo_span_insert.cfg");
  ASSERT_TRUE(s.WaitForText("echo old >r.txt", 5000)) << s.ScreenText();
  s.WaitForQuiet(100, 2000);
  s.SendKeys("\x1b[200~n\x03" "e\x1b[Bw");
  s.Pump(100);
  const size_t before = s.Output().size();
  s.Resize(20, 60);
  ASSERT_TRUE(s.WaitForText("echo new  >r.txt", 5000)) << "the paste never ended\n" << s.ScreenText();
  const size_t typed = s.Output().find("new", before);
  const size_t redrawn = s.Output().find("old", before);
  EXPECT_LT(redrawn, typed) << "no window for the new size while the paste was open";
  ExpectPastedNewRunsOnEnter(s, dir, before);
}

}  // namespace
