// End to end in a pseudo-terminal larger than 80 x 25: Shift-F1 opens the
// help editor on the top-left 80 x 25, typed text is saved with F2, and F1
// then shows the new help screen behind the window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/bounded_run.h"
#include "tests/support/pty_session.h"
#include "tests/support/test_files.h"

namespace {

constexpr char kShiftF1[] = "\x1b[1;2P";
constexpr char kCtrlUp[] = "\x1b[1;5A";

// grallo in a 30 x 100 terminal over the empty menu (the loader's default)
// with Talk set in the block (Shift-F1 opens the editor only then), its
// menu.hlp a screen of `fill` in light grey.
void StartOverHelp(PtySession& s, const TempDir& dir, char fill) {
  std::string help;
  for (int n = 0; n < 2000; ++n) help += std::string(1, fill) + "\x07";
  std::ofstream(dir.Path + "/menu.hlp", std::ios::binary) << help;
  const std::string run = "cd '" + dir.Path + "' && rm -f block && truncate -s 1887 block && " +
                          "printf '\\100' | dd of=block conv=notrunc status=none && " +
                          MENU_BIN_DIR "/kesto WnDx 3 0 3<>block >/dev/null && exec " + MENU_BIN_DIR +
                          "/grallo WnDx 3 0 3<>block";
  ASSERT_TRUE(s.Start({"/bin/sh", "-c", run}, 30, 100,
                      MenuTestEnv({"MENUCFG=" + dir.Path + "/none.cfg", "GRALLO=" + dir.Path})));
}

TEST(HelpEndToEnd, EditSaveAndShow) {
  TempDir dir("help-e2e");
  PtySession s;
  StartOverHelp(s, dir, '.');
  ASSERT_TRUE(s.WaitForText("(Grallo)", 5000)) << s.ScreenText();
  s.SendKeys(kShiftF1);
  ASSERT_TRUE(s.WaitFor([&] { return s.RowText(24) == std::string(80, '.'); }, 3000))
      << s.ScreenText();
  EXPECT_EQ(s.RowText(25), "") << "the help screen takes the top-left 80 x 25 only";
  // Up and Left go round to row 24, column 79; typing there goes round to
  // row 0, column 0, where Ctrl+Up gives the pen colour 9.
  s.SendKeys(std::string(kKeyUp) + kKeyLeft + "!" + kCtrlUp + "Hi" + kKeyF2);
  ASSERT_TRUE(s.WaitFor([&] { return s.RowText(0).find("Hi") == std::string::npos; }, 3000))
      << s.ScreenText();
  s.SendKeys(kKeyF1);
  ASSERT_TRUE(s.WaitFor([&] { return s.RowText(0).rfind("Hi..", 0) == 0; }, 3000))
      << s.ScreenText();
  EXPECT_EQ(s.CellAt(24, 79).Text, "!");
  s.SendKeys(kKeyEnter);  // the empty menu's QuitRow
  ExpectCleanExit(s);

  const std::string saved = ReadAll(dir.Path + "/menu.hlp");
  ASSERT_EQ(saved.size(), 4000u);
  EXPECT_EQ(saved.substr(0, 4), std::string("H\x09i\x09", 4));
  EXPECT_EQ(saved.substr(24 * 160 + 79 * 2), std::string("!\x08", 2));
  EXPECT_EQ(saved.substr(4, 2), ".\x07");
}

// menu.hlp is one screen of 4000 bytes, and only those are read: a help file
// of gigabytes (a sparse one) shows its first screen behind the window and in
// the editor, with memory bounded, and stays as it is when nothing is saved.
TEST(HelpEndToEnd, AHugeHelpFileIsReadAsOneScreen) {
  TempDir dir("help-e2e");
  const std::string path = dir.Path + "/menu.hlp";
  PtySession s;
  // The help file grows to 8 GiB (sparse) before F1 reads it.
  StartOverHelp(s, dir, ':');
  ASSERT_EQ(::truncate(path.c_str(), 8LL << 30), 0);
  ASSERT_TRUE(s.WaitForText("(Grallo)", 5000)) << s.ScreenText();
  s.SendKeys(kKeyF1);
  // The help screen's bottom row, and blanks beside it on this wider screen.
  ASSERT_TRUE(s.WaitFor(
      [&] {
        const std::string row = s.RowText(24);
        return row.substr(0, 80) == std::string(80, ':') && row.find_first_not_of(' ', 80) == std::string::npos;
      },
      3000))
      << s.ScreenText();
  s.SendKeys(kShiftF1);
  ASSERT_TRUE(s.WaitFor([&] { return s.ScreenText().find("(Grallo)") == std::string::npos; }, 3000))
      << s.ScreenText();
  s.SendKeys("\x1b");  // the editor left without a save
  ASSERT_TRUE(s.WaitForText("(Grallo)", 3000)) << s.ScreenText();
  s.SendKeys(kKeyEnter);
  ExpectCleanExit(s);
  EXPECT_LT(s.PeakMb(), kBoundedPeakMb);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 8LL << 30);
}

}  // namespace
