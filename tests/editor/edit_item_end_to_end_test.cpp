// End to end in a pseudo-terminal, through the Controller: an Item is edited
// with the keys a terminal sends (insert mode, a Comment character, a new
// hot key), then run, or saved with F2.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/pty_session.h"
#include "tests/support/test_files.h"

namespace {

constexpr char kCtrlInsert[] = "\x1b[2;5~";
constexpr char kAltHome[] = "\x1b[1;3H";
constexpr char kAltZ[] = "\x1bz";

std::string Fixture(const char* name) { return FixturePath("editor", name); }

// The whole system in dir: one Item "echo »old« >r.txt" (HSize 20, Insert
// set) keyed A, whose MoveKey Q leads to the QuitRow after it ran.
void StartMenu(PtySession& s, const TempDir& dir) {
  std::ofstream(dir.Path + "/menu.cfg", std::ios::binary)
      << ReadAll(Fixture("echo_span_insert.cfg"));
  const std::string run = "cd '" + dir.Path + "' && exec " MENU_BIN_DIR "/wendix";
  ASSERT_TRUE(s.Start({"/bin/sh", "-c", run}, 25, 80,
                      MenuTestEnv({"MENUCFG=" + dir.Path + "/menu.cfg", "GRALLO=" + dir.Path})));
  ASSERT_TRUE(s.WaitForText("echo old >r.txt", 5000)) << s.ScreenText();
}

// "new" typed into the span, which the first key emptied, then a Comment
// character: the row reads "echo newz  >r.txt".
void TypeNewAndComment(PtySession& s) {
  s.SendKeys(std::string("new") + kCtrlInsert + "z");
  ASSERT_TRUE(s.WaitForText("echo newz  >r.txt", 3000)) << s.ScreenText();
}

TEST(EditItemEndToEnd, EditedItemRunsItsNewCommand) {
  TempDir dir("editor-e2e");
  PtySession s;
  StartMenu(s, dir);
  TypeNewAndComment(s);
  // Enter ends the edit, Enter runs the Item; the Comment z is not part of it.
  s.SendKeys(std::string(kKeyEnter) + kKeyEnter);
  ASSERT_TRUE(s.WaitFor([&] { return !ReadAll(dir.Path + "/r.txt").empty(); }, 5000))
      << s.ScreenText();
  EXPECT_EQ(ReadAll(dir.Path + "/r.txt"), "new\n");
  // The menu comes back on the QuitRow; Enter there ends the Controller.
  ASSERT_TRUE(s.WaitForQuiet(300, 3000));
  s.SendKeys(kKeyEnter);
  ExpectCleanExit(s);
}

TEST(EditItemEndToEnd, F2SavesTheEditedItem) {
  TempDir dir("editor-e2e");
  PtySession s;
  StartMenu(s, dir);
  TypeNewAndComment(s);
  s.SendKeys(std::string(kAltHome) + kAltZ + kKeyEnter);
  s.WaitForQuiet(200, 2000);
  s.SendKeys(kKeyF2);
  s.WaitForQuiet(300, 3000);
  s.SendKeys(std::string(kKeyDown) + kKeyEnter);  // the QuitRow: leave without running
  ExpectCleanExit(s);
  EXPECT_FALSE(std::ifstream(dir.Path + "/r.txt").good()) << "the Item ran";
  // HotKey Z, the span "newz " with z in the Comment class, Insert kept.
  const std::string saved = ReadAll(dir.Path + "/menu.cfg");
  EXPECT_NE(saved.find("01=Z Q echo \xafnew\xdfz\xdb \xae >r.txt   \r\n"), std::string::npos)
      << saved;
  EXPECT_NE(saved.find("$04"), std::string::npos) << saved;
}

// Typing in insert mode into a full Item pushes nothing out of it: each
// character that would push the reference's last letter past HSize is
// refused with a bell, and F2 saves the reference whole.
TEST(EditItemEndToEnd, AnInsertThatWouldPushTextOutIsRefused) {
  TempDir dir("editor-e2e");
  // HSize 10, Insert set: the span "x", then "ls " and the reference %HOME%
  // fill all ten columns.
  std::ofstream(dir.Path + "/menu.cfg", std::ios::binary)
      << "  3\r\n 10\r\n  1\r\n  1\r\n  1\r\n$04\r\n01=A Q \xafx\xaels \xdc%HOME%\r\n";
  PtySession s;
  ASSERT_TRUE(s.Start({MENU_BIN_DIR "/wendix"}, 25, 80,
                      MenuTestEnv({"MENUCFG=" + dir.Path + "/menu.cfg", "GRALLO=" + dir.Path})));
  ASSERT_TRUE(s.WaitForText("xls %HOME%", 5000)) << s.ScreenText();
  const size_t from = s.Output().size();
  // The first key empties the span to one blank; "a" and "b" find no room.
  s.SendKeys("ab");
  ASSERT_TRUE(s.WaitFor([&] { return s.BellsSince(from) == 2; }, 3000)) << s.ScreenText();
  s.SendKeys(kKeyEnter);
  ASSERT_TRUE(s.WaitForText(" ls %HOME%", 3000)) << s.ScreenText();
  s.SendKeys(kKeyF2);
  ASSERT_TRUE(s.WaitFor([&] { return ReadAll(dir.Path + "/menu.cfg").find("HMargin") != std::string::npos; },
                        5000));
  s.SendKeys(std::string(kKeyDown) + kKeyEnter);  // the QuitRow: leave without running
  ExpectCleanExit(s);
  const std::string saved = ReadAll(dir.Path + "/menu.cfg");
  EXPECT_NE(saved.find("01=A Q \xaf \xaels \xdc%HOME%\r\n"), std::string::npos) << saved;
}

}  // namespace
