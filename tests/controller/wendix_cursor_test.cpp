// The cursor through wendix on a terminal with a light default (black on
// white, as xterm's and rxvt-unicode's own colours are), for a terminal
// that answers the cursor questions as xterm does (DECRQSS, OSC 11 and
// OSC 12 "?"), one that answers none of them as rxvt-unicode, and an
// xterm-like one that answers none either: the editor's cursor shows in a
// colour of its own, and the user's cursor (style and colour) is what the
// terminal had after every command and after Quit. The outer terminal is
// a libvterm screen (PtySession), which reads DECSCUSR 0 as a blinking
// block, as xterm and rxvt-unicode do.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/pty_session.h"
#include "tests/support/test_files.h"

namespace {

const std::string kBin = MENU_BIN_DIR;
const std::string kMenu = "&" + std::string(MENU_SOURCE_DIR) + "/tests/fixtures/controller/cursor_items.cfg";

constexpr unsigned kAmber = 0xFFAA00;          // the editor's cursor colour
constexpr char kAmberSet[] = "\x1b]12;rgb:ff/aa/00";
constexpr unsigned kOwnColour = 0x123456;      // the user's cursor colour
constexpr int kBlinkingBlock = 1;              // the editor's insert-mode Command block

size_t Count(const std::string& all, const std::string& text) {
  size_t n = 0;
  for (size_t p = all.find(text); p != std::string::npos; p = all.find(text, p + 1)) ++n;
  return n;
}

// Whether a DECSCUSR (CSI Ps SP q) is among the bytes.
bool SentCursorStyle(const std::string& all) {
  for (char ps = '0'; ps <= '6'; ++ps) {
    if (all.find(std::string("\x1b[") + ps + " q") != std::string::npos) return true;
  }
  return all.find("\x1b[ q") != std::string::npos;
}

struct OuterKind {
  const char* Name;
  const char* Term;
  bool AnswersStyle, AnswersColours;
  int StyleBack;            // the style the user's cursor comes back as once changed
  const char* ColourBack;   // how the cursor colour is put back
};

void PrintTo(const OuterKind& k, std::ostream* os) { *os << k.Name; }

// Each with the user's cursor a steady underline (4): where the terminal
// does not say so, it comes back as the entry's Se (xterm's: a steady
// block) or as rxvt-unicode's own steady block.
const OuterKind kKinds[] = {
    {"Xterm", "xterm-256color", true, true, 4, "\x1b]12;rgb:1212/3434/5656\x07"},
    {"Rxvt", "rxvt-unicode-256color", false, false, 2, "\x1b]112\x07"},
    {"Silent", "xterm-256color", false, false, 2, "\x1b]112\x07"},
};

class WendixCursorTest : public ::testing::TestWithParam<OuterKind> {
 protected:
  void SetUp() override {
    const OuterKind& k = GetParam();
    S.SetDefaultColours(0x000000, 0xFFFFFF);
    S.SetStringAnswers(k.AnswersStyle, k.AnswersColours);
    S.SetUserCursor(4, kOwnColour);
    const std::vector<std::string> env =
        MenuTestEnv({std::string("TERM=") + k.Term, "XDG_CONFIG_HOME=" + Dir.Path + "/config"});
    ASSERT_TRUE(S.Start({kBin + "/wendix", kMenu}, 25, 80, env));
    ASSERT_TRUE(S.WaitForText("Quit", 10000)) << S.ScreenText();
    S.WaitForQuiet(50, 1000);
    Menus = Count(S.Output(), "Quit");
  }
  // The menu drawn again since the last one waited for, and quiet.
  void WaitForMenu() {
    ASSERT_TRUE(S.WaitFor([&] { return Count(S.Output(), "Quit") > Menus; }, 5000)) << S.ScreenText();
    S.WaitForQuiet(80, 1000);
    Menus = Count(S.Output(), "Quit");
  }
  void ExpectUsersCursor(int style, const char* when) {
    EXPECT_EQ(S.CursorStyle(), style) << when;
    EXPECT_EQ(S.CursorColour(), kOwnColour) << when;
  }

  TempDir Dir{"wendix-cursor"};
  PtySession S;
  size_t Menus = 0;
};

// Without the editor nothing changes the user's cursor: no DECSCUSR and no
// cursor colour goes out, after a command nor at the end. A command that
// changes the style gets the user's back after it.
TEST_P(WendixCursorTest, WithoutTheEditorTheUsersCursorIsLeftAlone) {
  S.SendKeys("\x1b" "a");  // echo one
  WaitForMenu();
  ExpectUsersCursor(4, "after a command");
  EXPECT_FALSE(SentCursorStyle(S.Output())) << "a DECSCUSR went out";
  EXPECT_EQ(S.Output().find("\x1b]12;r"), std::string::npos) << "a cursor colour went out";

  S.SendKeys("\x1b" "b");  // printf '\33[6 q' (a steady bar)
  WaitForMenu();
  EXPECT_EQ(S.CursorStyle(), GetParam().StyleBack) << "after a command that set a steady bar";

  S.SendKeys("\x1bq");
  ExpectCleanExit(S);
  EXPECT_EQ(S.CursorStyle(), GetParam().StyleBack);
  EXPECT_EQ(S.CursorColour(), kOwnColour);
  EXPECT_TRUE(S.CursorVisible());
}

// The editor's cursor shows in amber, which is neither the terminal's
// white nor the window's black, in the editor's style; after the command
// the edit ran, and after Quit, the user's style and colour are back, put
// back as the terminal told them where it did.
TEST_P(WendixCursorTest, TheEditorsCursorShowsAndTheUsersComesBack) {
  const OuterKind& k = GetParam();
  S.SendKeys("z");  // the first key replaces the span: the editor is open
  ASSERT_TRUE(S.WaitForText("echo z", 3000)) << S.ScreenText();
  S.WaitForQuiet(50, 1000);
  EXPECT_TRUE(S.CursorVisible());
  EXPECT_EQ(S.CursorColour(), kAmber);
  EXPECT_EQ(S.CursorStyle(), kBlinkingBlock);
  EXPECT_EQ(Count(S.Output(), kAmberSet), 1u);

  S.SendKeys(std::string(kKeyEnter) + kKeyEnter);  // the edit ends; echo z runs
  WaitForMenu();
  EXPECT_NE(S.ScreenText().find("\nz"), std::string::npos) << S.ScreenText();
  ExpectUsersCursor(k.StyleBack, "after the command");
  EXPECT_NE(S.Output().find(k.ColourBack), std::string::npos);

  S.SendKeys("\x1bq");
  ExpectCleanExit(S);
  ExpectUsersCursor(k.StyleBack, "after Quit");
  EXPECT_TRUE(S.CursorVisible());
  EXPECT_EQ(S.Output().find("\x1b[0 q"), std::string::npos) << "DECSCUSR 0, a blinking block";
}

INSTANTIATE_TEST_SUITE_P(Outer, WendixCursorTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<OuterKind>& info) { return std::string(info.param.Name); });

}  // namespace
