// The programs speak the user's language: the same scenes in the C locale
// (the texts as the programs have always written them, LANGUAGE ignored),
// in English and in Czech. kesto's Talk reports, redirected (CP895) and
// on a terminal (UTF-8); the small-screen message, with the window where
// it stands whatever the message's length; F2's error lines; wendix's line
// when a menu file stops kesto; wendix-menu check and the --help texts.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "common/cp895.h"
#include "common/menu_block.h"
#include "tests/support/bounded_run.h"
#include "tests/support/pty_session.h"
#include "tests/support/test_files.h"
#include "tests/support/test_locale.h"
#include "tests/support/window_test_util.h"

namespace {

const std::string kBin = MENU_BIN_DIR;
const char* const kLanguages[] = {"C", "en", "cs"};

// Why the tests' locale cannot be made, for a test that skips.
std::string NoLocale() {
  std::string why;
  TestLocalePath(why);
  return why;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string WithoutCr(std::string s) {
  std::string out;
  for (char c : s) {
    if (c != '\r') out += c;
  }
  return out;
}

// Every row as wide as the screen (in characters, a Czech letter taking
// two bytes), one after the other: a line the screen wrapped reads whole.
std::string Rows(const PtySession& s) {
  std::string all;
  for (int r = 0; r < s.Rows(); ++r) {
    std::string row = s.RowText(r);
    int chars = 0;
    for (char c : row) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    all += row + std::string(static_cast<size_t>(chars < s.Cols() ? s.Cols() - chars : 0), ' ');
  }
  return all;
}

bool Shows(const PtySession& s, const std::string& text) { return Rows(s).find(text) != std::string::npos; }

// ---- kesto ----

// What kesto says with Talk when the file named with "&" is missing,
// neither MenuCfg nor TMP is set, and MenuDir's standard.cfg has a line
// whose condition byte is none of ' ', '?', '!'; UTF-8, `menu` the MenuDir.
std::string KestoTalk(const std::string& language, const std::string& menu) {
  if (language == "cs") {
    return "****  Chyba Kesto 1  ****: Nemohu najít soubor: missing\r\n"
           "****  Chyba Kesto 2  ****: Nemohu najít soubor: " + menu + "\\missing\r\n"
           "Proměnná %MenuCfg% neznámá, nahrazeno pomocí '%TMP%\\menu.cfg'\a\r\n"
           "Proměnná TMP neznámá, nahrazeno 'C:\\TEMP'\a\r\n"
           "****  Chyba Kesto 3  ****: Nemohu najít soubor: C:\\TEMP\\menu.cfg\r\n"
           "\r\n01=AX  abc\r\n"
           "   ***** Chyba menu *****   v řádku 1 na pozici 5. \r\n"
           "Pos. 5-Přípustné symboly: ' ','?','!', ignoruji řádek.\r\n";
  }
  if (language == "en") {
    return "****  Kesto Error 1  ****: Cannot find the file: missing\r\n"
           "****  Kesto Error 2  ****: Cannot find the file: " + menu + "\\missing\r\n"
           "Variable %MenuCfg% is not set, using '%TMP%\\menu.cfg' instead\a\r\n"
           "Variable TMP is not set, using 'C:\\TEMP' instead\a\r\n"
           "****  Kesto Error 3  ****: Cannot find the file: C:\\TEMP\\menu.cfg\r\n"
           "\r\n01=AX  abc\r\n"
           "   ***** Menu error *****   in line 1 at position 5. \r\n"
           "Pos. 5: allowed symbols are ' ','?','!', line ignored.\r\n";
  }
  return "****  Kesto Error 1  ****: Nemohu najit soubor: missing\r\n"
         "****  Kesto Error 2  ****: Nemohu najit soubor: " + menu + "\\missing\r\n"
         "Proměnná %MenuCfg% neznáma, nahrazeno pomocí '%TMP%\\menu.cfg'\a\r\n"
         "Proměnná TMP neznáma, nahrazeno 'C:\\TEMP'\a\r\n"
         "****  Kesto Error 3  ****: Nemohu najit soubor: C:\\TEMP\\menu.cfg\r\n"
         "\r\n01=AX  abc\r\n"
         "   ***** Menu error *****   v radku 1 na pozici 5. \r\n"
         "Pos. 5-Pripustne symboly: ' ','?','!', ignoruji radek.\r\n";
}

TEST(MessagesEndToEnd, KestoTalksInTheUsersLanguageAsCp895OrOnATerminalAsUtf8) {
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    const std::vector<std::string> env = LanguageEnv(language);
    if (env.empty()) GTEST_SKIP() << NoLocale();
    TempDir dir("messages-kesto");
    const std::string menu = dir.Path + "/menu";
    ASSERT_EQ(::mkdir(menu.c_str(), 0700), 0);
    std::ofstream(menu + "/standard.cfg", std::ios::binary) << "0\r\n20\r\n0\r\n1\r\n1\r\n$05\r\n01=AX  abc\r\n";
    const std::string block = dir.Path + "/block";
    MenuBlock b{};
    b.Flag = kTalk;
    std::ofstream(block, std::ios::binary).write(reinterpret_cast<const char*>(&b), sizeof b);
    const std::string said = KestoTalk(language, menu);
    const std::string script = "exec \"$0\" WnDx 3 0 '&missing' 3<>\"$1\"";
    const std::vector<std::string> settings = Joined(MenuTestEnv({"GRALLO=" + menu}), env);

    // Redirected: the bytes of the menu's code page.
    BoundedRun piped;
    piped.Argv = {"/bin/sh", "-c", script, kBin + "/kesto", block};
    piped.Env = Joined({"GRALLO=" + menu, "MENUCFG=", "TMP="}, env);
    const BoundedOutcome out = RunBounded(piped);
    EXPECT_EQ(out.ExitCode, 0) << out.Err;
    EXPECT_EQ(out.Out, Utf8ToCp895String(said));

    // On a terminal: UTF-8, the bells as they are.
    PtySession s;
    ASSERT_TRUE(s.Start({"/bin/sh", "-c", script, kBin + "/kesto", block}, 25, 100, settings));
    int status = -1;
    ASSERT_TRUE(s.WaitForExit(5000, status)) << s.ScreenText();
    EXPECT_EQ(WithoutCr(s.Output()), WithoutCr(said));
  }
}

// ---- grallo ----

// A window too tall for the screen: the message at the user's cursor
// (row 4, below the shell's lines), and the window's cells the same in
// every language, whatever the message's length (a longer one wraps onto
// the rows below, beside the window).
TEST(MessagesEndToEnd, TheSmallScreenMessageLeavesTheWindowWhereItStands) {
  struct Case {
    const char* Language;
    const char* Line;
  } cases[] = {
      {"C", "Prilis mala obrazovka, redukuji VSize"},
      {"en", "Screen too small: showing fewer Items"},
      {"cs", "Příliš malá obrazovka, zmenšuji VSize"},
  };
  const int left = 80 - (10 + 6);  // the window at the right edge, 16 columns wide
  std::vector<std::string> first;  // the window's cells in the first language
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Language);
    const std::vector<std::string> env = LanguageEnv(c.Language);
    if (env.empty()) GTEST_SKIP() << NoLocale();
    TempDir dir("messages-small");
    MenuBlock b = MakeBlock(10, 25, kTalk, 0, 0, 1);
    std::ofstream(dir.Path + "/block", std::ios::binary).write(reinterpret_cast<const char*>(&b), sizeof b);
    PtySession s;
    ASSERT_TRUE(s.Start({"/bin/sh", "-c", "printf '\\n\\nhello\\n\\n'; exec \"$0\" WnDx 3 0 3<>\"$1\"",
                         kBin + "/grallo", dir.Path + "/block"},
                        25, 80, Joined(MenuTestEnv({"GRALLO=" + dir.Path + "/none"}), env)));
    ASSERT_TRUE(s.WaitForText("23.10.94", 5000)) << s.ScreenText();
    s.WaitForQuiet(200, 2000);
    EXPECT_EQ(s.RowText(4).rfind(c.Line, 0), 0u) << s.ScreenText();
    std::vector<std::string> window;
    for (int r = 0; r < s.Rows(); ++r) {
      for (int col = left; col < s.Cols(); ++col) window.push_back(s.SeenAt(r, col).Text);
    }
    if (first.empty()) {
      first = window;
    } else {
      EXPECT_EQ(window, first) << s.ScreenText();
    }
    s.SendKeys("\x1bq\x1bq");  // Alt+Q: the QuitRow, then leave
    int status = -1;
    ASSERT_TRUE(s.WaitForExit(5000, status)) << s.ScreenText();
  }
}

// ---- wendix ----

class WendixMessages : public ::testing::Test {
 protected:
  // wendix with args, the language's settings and a per-user place in Tmp.
  void Start(PtySession& s, const std::vector<std::string>& env, std::vector<std::string> args,
             std::vector<std::string> settings = {}) {
    args.insert(args.begin(), kBin + "/wendix");
    settings.push_back("XDG_CONFIG_HOME=" + Tmp.Path + "/config");
    settings.push_back("HOME=" + Tmp.Path);
    ASSERT_TRUE(s.Start(args, 25, 80, Joined(MenuTestEnv(settings), env)));
  }
  static void WaitToShow(PtySession& s, const std::string& text) {
    ASSERT_TRUE(s.WaitFor([&] { return Shows(s, text); }, 5000)) << text << "\n" << s.ScreenText();
  }
  static void Quit(PtySession& s) {
    s.SendKeys("\x1bq");
    s.WaitForQuiet(300, 3000);
    if (s.Running()) s.SendKeys(kKeyEnter);
    ExpectCleanExit(s);
  }
  TempDir Tmp{"messages-wendix"};
};

// F2 with the working file in a directory that does not exist: its two
// error lines (and the host's reason, which the C library words).
TEST_F(WendixMessages, F2SaysWhyItCannotWriteInTheUsersLanguage) {
  const std::string path = Tmp.Path + "/no-such-dir/menu.cfg";
  struct Case {
    const char* Language;
    const char* Heading;
    std::string Cannot;
  } cases[] = {
      {"C", "   ****  Menu Error  ****", "  Nemohu otevrit pro zapis soubor: " + path},
      {"en", "   ****  Menu Error  ****", "  Cannot open the file for writing: " + path},
      {"cs", "   ****  Chyba menu  ****", "  Nemohu otevřít pro zápis soubor: " + path},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Language);
    const std::vector<std::string> env = LanguageEnv(c.Language);
    if (env.empty()) GTEST_SKIP() << NoLocale();
    PtySession s;
    Start(s, env, {}, {"MENUCFG=" + path});
    WaitToShow(s, "ls -la");
    s.SendKeys(kKeyF2);
    WaitToShow(s, c.Heading);
    WaitToShow(s, c.Cannot);
    if (std::string(c.Language) == "C") WaitToShow(s, "  No such file or directory");
    Quit(s);
  }
}

// A menu file kesto stops on: wendix's line, before the example menu
// that shows instead.
TEST_F(WendixMessages, TheFallbackLineIsInTheUsersLanguage) {
  const std::string bad = Tmp.Path + "/bad.cfg";
  std::ofstream(bad, std::ios::binary) << "  2  HMargin\r\n 4x  HSize\r\n";
  const std::string english = "wendix: " + bad +
                              ", line 2: this header value is not a number; kesto stops with exit code 106; "
                              "started with the example menu instead, the file is left as it is";
  struct Case {
    const char* Language;
    std::string Line;
  } cases[] = {
      {"C", english},
      {"en", english},
      {"cs", "wendix: " + bad +
                 ", řádek 2: tato hodnota hlavičky není číslo; kesto končí s návratovým kódem 106; místo něj "
                 "spuštěno ukázkové menu, soubor zůstává beze změny"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Language);
    const std::vector<std::string> env = LanguageEnv(c.Language);
    if (env.empty()) GTEST_SKIP() << NoLocale();
    PtySession s;
    Start(s, env, {"&" + bad});
    WaitToShow(s, "ls -la");  // the example menu
    ASSERT_TRUE(s.WaitFor([&] { return s.Output().find(c.Line + "\r\n") != std::string::npos; }, 5000))
        << s.ScreenText();
    Quit(s);
  }
}

// ---- wendix-menu and --help ----

TEST(MessagesEndToEnd, WendixMenuCheckAndTheHelpTextsAreInTheUsersLanguage) {
  TempDir dir("messages-check");
  const std::string file = dir.Path + "/menu.cfg";
  std::ofstream(file, std::ios::binary) << "  0\n 20\n  0\n  2\n  1\n$05\n01=A   one\n02=BX  two\n";
  const std::string english = file +
                              ":8:5: error: the condition at position 5 must be ' ', '?' or '!'; the line is "
                              "ignored\n    02=BX  two\n        ^\n" +
                              file + ": read as CP895; 2 Items; 1 error, 0 warnings\n";
  struct Case {
    const char* Language;
    std::string Check;
    const char* WendixUsage;
    const char* MenuToolUsage;
  } cases[] = {
      {"C", english, "Usage: wendix [OPTION]...", "Usage: wendix-menu COMMAND"},
      {"en", english, "Usage: wendix [OPTION]...", "Usage: wendix-menu COMMAND"},
      {"cs",
       file + ":8:5: chyba: podmínka na pozici 5 musí být ' ', '?' nebo '!'; řádek se vynechává\n"
              "    02=BX  two\n        ^\n" +
           file + ": čteno jako CP895; 2 položky; 1 chyba, 0 varování\n",
       "Použití: wendix [VOLBA]...", "Použití: wendix-menu PŘÍKAZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Language);
    const std::vector<std::string> env = LanguageEnv(c.Language);
    if (env.empty()) GTEST_SKIP() << NoLocale();
    BoundedRun check;
    check.Argv = {kBin + "/wendix-menu", "check", file};
    check.Env = env;
    const BoundedOutcome checked = RunBounded(check);
    EXPECT_EQ(checked.ExitCode, 1) << checked.Err;
    EXPECT_EQ(checked.Out, c.Check);
    BoundedRun help;
    help.Env = env;
    help.Argv = {kBin + "/wendix", "--help"};
    EXPECT_EQ(RunBounded(help).Out.rfind(c.WendixUsage, 0), 0u);
    help.Argv = {kBin + "/wendix-menu", "--help"};
    EXPECT_EQ(RunBounded(help).Out.rfind(c.MenuToolUsage, 0), 0u);
  }
}

}  // namespace
