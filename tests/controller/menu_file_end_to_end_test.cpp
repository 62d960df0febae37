// Menu files as a Linux user writes them, through wendix, kesto and grallo
// in a pseudo-terminal: UTF-8 shown and run right and written back as
// UTF-8, and a file edited from the menu loaded again at once.
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "platform/menu_encoding.h"
#include "tests/support/bounded_run.h"
#include "tests/support/pty_session.h"
#include "tests/support/test_files.h"

namespace {

const std::string kBin = MENU_BIN_DIR;

class MenuFileTest : public ::testing::Test {
 protected:
  // wendix in s on the menu file Menu, which is also F2's target.
  void Start(PtySession& s, const std::string& menu) {
    std::ofstream(Menu, std::ios::binary | std::ios::trunc) << menu;
    ASSERT_TRUE(s.Start({kBin + "/wendix"}, 25, 80,
                        MenuTestEnv({"XDG_CONFIG_HOME=" + Tmp.Path + "/config", "HOME=" + Tmp.Path,
                                     "MENUCFG=" + Menu})));
  }
  static bool ScreenHas(const PtySession& s, const std::string& text) {
    return s.ScreenText().find(text) != std::string::npos;
  }
  static void Quit(PtySession& s) {
    s.SendKeys("\x1bq");
    ExpectCleanExit(s);
  }
  TempDir Tmp{"menu-file"};
  std::string Menu = Tmp.Path + "/menu.cfg";
};

// JustExec: a hot key runs its Item at once.
const std::string kHeader = "  0\n 40\n  0\n  0\n  1\n$0D\n";

TEST_F(MenuFileTest, AUtf8MenuShowsAndRunsCzechAndF2KeepsItUtf8) {
  for (bool signature : {false, true}) {
    SCOPED_TRACE(signature ? "with the signature" : "without it");
    const std::string menu =
        (signature ? "\xEF\xBB\xBF" : "") + kHeader +
        "01=A A \u2580P\u0159\u00edkaz \u2588echo \u00bbAhoj sv\u011bte\u00ab\n"
        "02=B B \u2580Znovu \u2588echo +\u2584A\u2588+\n";
    PtySession S;
    Start(S, menu);
    ASSERT_TRUE(S.WaitForText("Quit", 5000)) << S.ScreenText();
    // Letters and markers as characters: the classes and the span hold them.
    EXPECT_TRUE(ScreenHas(S, "P\u0159\u00edkaz echo Ahoj sv\u011bte")) << S.ScreenText();
    EXPECT_FALSE(ScreenHas(S, "\u00bb")) << S.ScreenText();
    S.SendKeys("\x1b" "b");  // Alt+B: Item B inserts Item A's span
    ASSERT_TRUE(S.WaitFor([&] { return ScreenHas(S, "+Ahoj sv\u011bte+"); }, 5000)) << S.ScreenText();
    ASSERT_TRUE(S.WaitFor([&] { return S.Output().rfind("Quit") > S.Output().rfind("+Ahoj"); }, 5000));

    S.SendKeys(kKeyF2);
    ASSERT_TRUE(S.WaitFor([&] { return ReadAll(Menu).find("HMargin") != std::string::npos; }, 5000));
    const std::string saved = ReadAll(Menu);
    const MenuEncoding e = DetectMenuEncoding(reinterpret_cast<const uint8_t*>(saved.data()), saved.size());
    EXPECT_EQ(e, signature ? MenuEncoding::kUtf8Signature : MenuEncoding::kUtf8);
    EXPECT_NE(saved.find("01=A A \u2580P\u0159\u00edkaz \u2588echo \u00bbAhoj sv\u011bte\u00ab"),
              std::string::npos)
        << saved;
    Quit(S);
  }
}

TEST_F(MenuFileTest, AFileEditedFromTheMenuIsLoadedAgainAndABrokenOneIsNot) {
  PtySession S;
  Start(S, kHeader +
        "01=E E \u2580Edit \u2588sed -i s/Alpha/Omega/ \u2584%MenuCfg%\n"
        "02=A A \u2580Alpha \u2588echo one\n"
        "03=B B \u2580Break \u2588printf '01=A*A x\\n' >> \u2584%MenuCfg%\n");
  ASSERT_TRUE(S.WaitForText("Alpha", 5000)) << S.ScreenText();
  S.SendKeys(kKeyEnter);  // Item E edits the file
  ASSERT_TRUE(S.WaitFor([&] { return ScreenHas(S, "Omega echo one") && ScreenHas(S, "Quit"); }, 5000))
      << S.ScreenText();
  EXPECT_FALSE(ScreenHas(S, "Alpha echo one")) << S.ScreenText();

  S.SendKeys("\x1b" "b");  // Item B appends a line the loader ignores
  const std::string why = "wendix: " + Menu + ", line 10: the condition at position 5 must be ' ', '?' or "
                          "'!'; the line is ignored; the menu stays as it was";
  ASSERT_TRUE(S.WaitFor([&] { return S.Output().find(why) != std::string::npos; }, 5000)) << S.Output();
  ASSERT_TRUE(S.WaitFor([&] { return S.Output().rfind("Quit") > S.Output().find(why); }, 5000));
  EXPECT_TRUE(ScreenHas(S, "Omega echo one")) << S.ScreenText();
  EXPECT_TRUE(ScreenHas(S, "Break")) << S.ScreenText();

  // F2 would put the menu shown over the edit that broke the file: it
  // rings the bell and says how to get out of it instead.
  const std::string edited = ReadAll(Menu);
  const size_t from = S.Output().size();
  S.SendKeys(kKeyF2);
  ASSERT_TRUE(S.WaitFor([&] { return ScreenHas(S, "wendix: F2 saves nothing: " + Menu + ", line 10"); },
                        5000))
      << S.ScreenText();
  EXPECT_EQ(S.BellsSince(from), 1);
  EXPECT_EQ(ReadAll(Menu), edited);
  Quit(S);
  EXPECT_EQ(ReadAll(Menu), edited);
}

// A menu file has a bound (1 MiB): one that grows beyond it, or turns into
// a FIFO, is not loaded again and nothing waits for it; a first load of one
// starts the example menu. Memory stays bounded all the while (kesto's peak
// counts in wendix's, as wendix waits for it).
TEST_F(MenuFileTest, AFileBeyondTheBoundIsNotLoadedAgainNorFirst) {
  const std::string tooLarge = "the file is larger than 1048576 bytes (1 MiB), the most a menu file "
                               "may hold; kesto stops";
  {
    PtySession S;
    Start(S, kHeader +
          "01=G G \u2580Grow \u2588truncate -s 8G \u2584%MenuCfg%\n"
          "02=F F \u2580Fifo \u2588rm \u2584%MenuCfg%\u2588 && mkfifo \u2584%MenuCfg%\n");
    ASSERT_TRUE(S.WaitForText("Grow", 5000)) << S.ScreenText();
    S.SendKeys("\x1b" "g");
    const std::string grown = "wendix: " + Menu + ": " + tooLarge + "; the menu stays as it was";
    ASSERT_TRUE(S.WaitFor([&] { return S.Output().find(grown) != std::string::npos; }, 10000)) << S.Output();
    ASSERT_TRUE(S.WaitFor([&] { return S.Output().rfind("Quit") > S.Output().find(grown); }, 5000));
    S.SendKeys("\x1b" "f");
    const std::string fifo = "wendix: cannot open " + Menu + "; the menu stays as it was";
    ASSERT_TRUE(S.WaitFor([&] { return S.Output().find(fifo) != std::string::npos; }, 10000)) << S.Output();
    ASSERT_TRUE(S.WaitFor([&] { return S.Output().rfind("Quit") > S.Output().find(fifo); }, 5000));
    EXPECT_TRUE(ScreenHas(S, "Grow")) << S.ScreenText();
    Quit(S);
    EXPECT_LT(S.PeakMb(), kBoundedPeakMb);
  }
  ::unlink(Menu.c_str());
  std::ofstream(Menu, std::ios::binary) << kHeader;
  ASSERT_EQ(::truncate(Menu.c_str(), 8LL << 30), 0);
  PtySession S;
  ASSERT_TRUE(S.Start({kBin + "/wendix"}, 25, 80,
                      MenuTestEnv({"XDG_CONFIG_HOME=" + Tmp.Path + "/config", "HOME=" + Tmp.Path,
                                   "MENUCFG=" + Menu})));
  const std::string first = "wendix: " + Menu + ": " + tooLarge +
                            "; started with the example menu instead, the file is left as it is";
  ASSERT_TRUE(S.WaitFor([&] { return S.Output().find(first) != std::string::npos; }, 10000)) << S.Output();
  ASSERT_TRUE(S.WaitForText("Quit", 5000)) << S.ScreenText();
  Quit(S);
  EXPECT_LT(S.PeakMb(), kBoundedPeakMb);
}

}  // namespace
