// The help screen on terminals with a light and with a dark default
// background, end to end through wendix: after an Item has listed a
// directory (blanks in the terminal's own colours), F1, the look-behind,
// the move mode and Shift-F1 show every help cell in the colours of the
// help file, none in the terminal's own; F1 again and Quit give back the
// screen below exactly, in the terminal's own colours.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/cp895.h"
#include "common/original_cell.h"
#include "tests/support/pty_session.h"
#include "tests/support/test_files.h"

namespace {

constexpr char kShiftF1[] = "\x1b[1;2P";
constexpr char kCtrlF5[] = "\x1b[15;5~";
// The fixture's window: VSize 1 and HSize 40 with the frame, the blank rows,
// the QuitRow and the key columns.
constexpr int kWindowCells = (1 + 5) * (40 + 6);

struct Theme {
  const char* Name;
  unsigned Fg, Bg;
};

// How a help cell (CP895 character, PC attribute) shows on a terminal of 256
// colours without truecolor: its glyph, the PC colours as ANSI numbers, the
// dark grey background as xterm's 240.
PtyCell HelpCell(uint8_t ch, uint8_t attr) {
  PtyCell c;
  AppendUtf8(c.Text, kCp895Glyph[ch]);
  c.Fg.Kind = c.Bg.Kind = 1;
  c.Fg.Index = kPcAnsiColour[attr & 0x0F];
  c.Bg.Index = (attr >> 4) == 8 ? kXtermDarkGrey : kPcAnsiColour[attr >> 4];
  return c;
}

bool InOwnColours(const PtyCell& c) { return c.Fg.Kind == 0 || c.Bg.Kind == 0; }

class HelpLightTerminalTest : public ::testing::TestWithParam<Theme> {
 protected:
  void SetUp() override {
    Help = ReadAll(std::string(MENU_SOURCE_DIR) + "/examples/menu/menu.hlp");
    ASSERT_EQ(Help.size(), 4000u);
    std::ofstream(Dir.Path + "/menu.hlp", std::ios::binary) << Help;
    S.SetDefaultColours(GetParam().Fg, GetParam().Bg);
    ASSERT_TRUE(S.Start({MENU_BIN_DIR "/wendix", "--talk", "&" + FixturePath("help", "listing_item.cfg")}, 25, 80,
                        MenuTestEnv({"MENU_FIXTURES=" + std::string(MENU_SOURCE_DIR) + "/tests/fixtures",
                                     "GRALLO=" + Dir.Path, "XDG_CONFIG_HOME=" + Dir.Path + "/config"})));
    ASSERT_TRUE(S.WaitForText("Quit", 5000)) << S.ScreenText();
  }
  PtyCell Want(int r, int c) const {
    size_t at = static_cast<size_t>(r) * 160 + static_cast<size_t>(c) * 2;
    return HelpCell(static_cast<uint8_t>(Help[at]), static_cast<uint8_t>(Help[at + 1]));
  }
  // Cells of the top-left 80 x 25 that show their help cell exactly.
  int HelpCellsShown() const {
    int n = 0;
    for (int r = 0; r < 25; ++r) {
      for (int c = 0; c < 80; ++c) n += S.SeenAt(r, c) == Want(r, c) ? 1 : 0;
    }
    return n;
  }
  // The help screen behind the window: no cell in the terminal's own
  // colours; every cell is its help cell or one of the window's.
  void ExpectHelpBehindTheWindow(const char* when) {
    SCOPED_TRACE(when);
    ASSERT_TRUE(S.WaitFor([&] { return HelpCellsShown() >= 1700; }, 3000)) << S.ScreenText();
    S.WaitForQuiet(50, 1000);
    int window = 0;
    for (int r = 0; r < 25; ++r) {
      for (int c = 0; c < 80; ++c) {
        PtyCell got = S.SeenAt(r, c);
        ASSERT_FALSE(InOwnColours(got)) << "cell " << r << "," << c << " '" << got.Text << "'\n" << S.ScreenText();
        if (got != Want(r, c)) ++window;
      }
    }
    EXPECT_LE(window, kWindowCells) << "cells that are neither help nor window";
  }
  void ExpectWholeHelp(const char* when) {
    SCOPED_TRACE(when);
    ASSERT_TRUE(S.WaitFor([&] { return HelpCellsShown() == 2000; }, 3000)) << S.ScreenText();
  }

  TempDir Dir{"help-light"};
  std::string Help;
  PtySession S;
};

TEST_P(HelpLightTerminalTest, EveryHelpCellInItsColoursAndTheScreenBelowBackInTheTerminals) {
  // The listing; the menu comes back over it.
  S.SendKeys("\x1b" "a");
  auto menus = [&] {
    size_t n = 0;
    for (size_t p = S.Output().find("Quit"); p != std::string::npos; p = S.Output().find("Quit", p + 1)) ++n;
    return n;
  };
  ASSERT_TRUE(S.WaitFor([&] { return menus() >= 2; }, 5000)) << S.ScreenText();
  S.WaitForQuiet(50, 1000);
  ASSERT_NE(S.ScreenText().find("colour_lines.sh"), std::string::npos) << S.ScreenText();
  const std::vector<PtyCell> before = S.SeenScreen();
  // The screen below the window, as Esc shows it.
  S.SendKeys(kKeyEsc);
  ASSERT_TRUE(S.WaitFor([&] { return S.ScreenText().find("Quit") == std::string::npos; }, 3000)) << S.ScreenText();
  S.WaitForQuiet(50, 1000);
  const std::vector<PtyCell> below = S.SeenScreen();
  int own = 0;
  for (const PtyCell& c : below) own += InOwnColours(c) ? 1 : 0;
  ASSERT_GE(own, 1800) << "the listing and the blanks around it in the terminal's own colours";
  S.SendKeys(" ");
  ASSERT_TRUE(S.WaitFor([&] { return S.SeenScreen() == before; }, 3000)) << S.ScreenText();

  S.SendKeys(kKeyF1);
  ExpectHelpBehindTheWindow("F1");
  // Esc: behind the window lies the help screen, drawn as well.
  S.SendKeys(kKeyEsc);
  ExpectWholeHelp("look-behind");
  S.SendKeys(" ");
  ExpectHelpBehindTheWindow("window back");
  // Shift-F1: the help editor on the whole help screen; Esc leaves it.
  S.SendKeys(kShiftF1);
  ExpectWholeHelp("help editor");
  S.SendKeys(kKeyEsc);
  ExpectHelpBehindTheWindow("after the help editor");

  // F1 again: the screen below comes back exactly, the window over it.
  S.SendKeys(kKeyF1);
  ASSERT_TRUE(S.WaitFor([&] { return S.SeenScreen() == before; }, 3000)) << S.ScreenText();

  // The window moved over the help screen leaves help cells where it was.
  S.SendKeys(kKeyF1);
  ExpectHelpBehindTheWindow("F1 once more");
  S.SendKeys(std::string(kCtrlF5) + kKeyUp + kKeyLeft + kKeyLeft + kKeyEnter);
  ASSERT_TRUE(S.WaitFor([&] { return S.ScreenText().find("╔") == std::string::npos; }, 3000)) << S.ScreenText();
  ExpectHelpBehindTheWindow("window moved");

  // Quit: the screen below, cell by cell.
  S.SendKeys("\x1bq");
  ExpectCleanExit(S);
  const std::vector<PtyCell> after = S.SeenScreen();
  for (size_t i = 0; i < after.size(); ++i) {
    ASSERT_TRUE(after[i] == below[i]) << "cell " << i / 80 << "," << i % 80 << "\n" << S.ScreenText();
  }
}

// F1 on a terminal larger than 80 x 25 (100 x 30, a light default): the
// cells around the help image are blanks in the help screen's colours (each
// row's right in its last cell's, the rows below in the bottom-right one's),
// so nothing of the listing shows beside it; F1 again gives them back.
TEST(HelpLargerTerminal, AroundTheHelpImageBlanksInItsColoursThenTheScreenBelowBack) {
  TempDir dir{"help-larger"};
  const std::string help = ReadAll(std::string(MENU_SOURCE_DIR) + "/examples/menu/menu.hlp");
  ASSERT_EQ(help.size(), 4000u);
  std::ofstream(dir.Path + "/menu.hlp", std::ios::binary) << help;
  PtySession s;
  s.SetDefaultColours(0x000000, 0xFFFFFF);
  ASSERT_TRUE(s.Start({MENU_BIN_DIR "/wendix", "--talk", "&" + FixturePath("help", "listing_item.cfg")}, 30, 100,
                      MenuTestEnv({"MENU_FIXTURES=" + std::string(MENU_SOURCE_DIR) + "/tests/fixtures",
                                   "GRALLO=" + dir.Path, "XDG_CONFIG_HOME=" + dir.Path + "/config"})));
  ASSERT_TRUE(s.WaitForText("Quit", 5000)) << s.ScreenText();
  s.SendKeys("\x1b" "a");  // the listing, wider than 80 columns
  ASSERT_TRUE(s.WaitFor([&] { return s.ScreenText().find("colour_lines.sh") != std::string::npos &&
                                     s.ScreenText().find("Quit") != std::string::npos; }, 5000))
      << s.ScreenText();
  s.WaitForQuiet(80, 1000);
  bool beyond80 = false;
  for (int r = 0; r < 30; ++r) beyond80 = beyond80 || s.RowText(r).size() > 85;
  ASSERT_TRUE(beyond80) << "the listing reaches past column 80\n" << s.ScreenText();
  const std::vector<PtyCell> before = s.SeenScreen();

  auto helpCell = [&](int r, int c) {
    const size_t at = static_cast<size_t>(r) * 160 + static_cast<size_t>(c) * 2;
    return HelpCell(static_cast<uint8_t>(help[at]), static_cast<uint8_t>(help[at + 1]));
  };
  auto aroundCell = [&](int r) {
    PtyCell c = helpCell(r < 25 ? r : 24, 79);
    c.Text = " ";
    return c;
  };
  s.SendKeys(kKeyF1);
  ASSERT_TRUE(s.WaitFor(
      [&] {
        int n = 0;
        for (int r = 0; r < 25; ++r) {
          for (int c = 0; c < 80; ++c) n += s.SeenAt(r, c) == helpCell(r, c) ? 1 : 0;
        }
        return n >= 1700;
      },
      3000))
      << s.ScreenText();
  s.WaitForQuiet(80, 1000);
  auto expectCovered = [&](const char* when) {
    SCOPED_TRACE(when);
    int window = 0;
    for (int r = 0; r < s.Rows(); ++r) {
      for (int c = r < 25 ? 80 : 0; c < s.Cols(); ++c) {
        const PtyCell got = s.SeenAt(r, c);
        ASSERT_FALSE(InOwnColours(got)) << "cell " << r << "," << c << " '" << got.Text << "'\n" << s.ScreenText();
        if (got != aroundCell(r)) ++window;
      }
    }
    EXPECT_LE(window, kWindowCells) << "cells around the help image that are neither its blanks nor the window's";
  };
  expectCovered("F1");

  s.SendKeys(kKeyF1);
  ASSERT_TRUE(s.WaitFor([&] { return s.SeenScreen() == before; }, 3000)) << s.ScreenText();
  // Shown again, then the terminal grown: the help screen covers the new
  // size; hidden, nothing of its colours is left around the screen below.
  s.SendKeys(kKeyF1);
  ASSERT_TRUE(s.WaitFor([&] { return s.SeenAt(0, 90) == aroundCell(0); }, 3000)) << s.ScreenText();
  s.Resize(33, 110);
  ASSERT_TRUE(s.WaitFor([&] { return s.SeenAt(32, 105) == aroundCell(32); }, 3000)) << s.ScreenText();
  s.WaitForQuiet(80, 1000);
  expectCovered("grown");
  s.SendKeys(kKeyF1);
  ASSERT_TRUE(s.WaitFor([&] { return s.SeenAt(0, 90) != aroundCell(0); }, 3000)) << s.ScreenText();
  s.WaitForQuiet(80, 1000);
  int covered = 0;
  for (int r = 0; r < s.Rows(); ++r) {
    for (int c = r < 25 ? 80 : 0; c < s.Cols(); ++c) covered += s.SeenAt(r, c) == aroundCell(r) ? 1 : 0;
  }
  EXPECT_LE(covered, kWindowCells) << "blanks of the help screen's left beside the screen below\n" << s.ScreenText();
  s.SendKeys("\x1bq");
  ExpectCleanExit(s);
}

INSTANTIATE_TEST_SUITE_P(Themes, HelpLightTerminalTest,
                         ::testing::Values(Theme{"XtermLight", 0x000000, 0xFFFFFF},
                                           Theme{"Dark", 0xE5E5E5, 0x000000}),
                         [](const ::testing::TestParamInfo<Theme>& i) { return std::string(i.param.Name); });

}  // namespace
