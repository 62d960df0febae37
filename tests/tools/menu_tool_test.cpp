// The built wendix-menu: check's reports and exit codes, show's listing,
// the conversions and their round trip, the usage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/bounded_run.h"
#include "tests/support/pty_session.h"
#include "tests/support/test_files.h"

namespace {

// What one run of the tool left behind. Code stays -1 when the tool did not exit normally, such as
// when a signal ended it, so such a run can't match any of the expected codes 0, 1 and 2.
struct ToolRun {
  int Code = -1;
  std::string Out, Err;
};

class MenuToolTest : public ::testing::Test {
 protected:
  // Writes bytes to a file of the given name in the test's directory.
  std::string File(const std::string& name, const std::string& bytes) {
    std::string path = Tmp.Path + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a tool run can open it. Truncating lets a loop reuse one name, as the
    // conversions do with utf8.cfg.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }
  // wendix-menu with the words (quoted for the shell), standard input from
  // the file `in` when it is given.
  ToolRun Run(const std::vector<std::string>& words, const std::string& in = "") {
    // The words go between single quotes, so spaces and most special characters reach the tool
    // unchanged, but a word that itself holds a single quote would end the quoting. Text with
    // quotes belongs in a file's bytes, as the '*.conf' Item further down does.
    std::string cmd = "'" MENU_BIN_DIR "/wendix-menu'";
    for (const std::string& w : words) cmd += " '" + w + "'";
    if (!in.empty()) cmd += " < '" + in + "'";
    cmd += " > '" + Tmp.Path + "/out' 2> '" + Tmp.Path + "/err'";
    ToolRun r;
    // This waits for the shell to finish, so both output files are complete when they are read.
    // The redirections empty them at each run, so nothing of an earlier run is left in them.
    int status = std::system(cmd.c_str());
    r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.Out = ReadAll(Tmp.Path + "/out");
    r.Err = ReadAll(Tmp.Path + "/err");
    return r;
  }
  // GoogleTest builds a new fixture object for each test, so tests don't share this member, while
  // the files written within one test stay for its later runs.
  TempDir Tmp{"menu-tool"};
};

const std::string kHeader = "  0\n 20\n  0\n  0\n  1\n$05\n";

TEST_F(MenuToolTest, CheckListsEveryReportWithItsLine) {
  const std::string path = File("menu.cfg", kHeader +
                                                "01=A A \u2580Adres\u00e1\u0159 \u2588ls\n"
                                                "02=B*B x\n"
                                                "03=C C \u2603 %9\n");
  ToolRun r = Run({"check", path, "one"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Out,
            path + ":8:5: error: the condition at position 5 must be ' ', '?' or '!'; the line is "
                   "ignored\n"
                   "    02=B*B x\n"
                   "        ^\n" +
                path + ":9:8: warning: '\u2603' U+2603: this character has no form in the menu's code page "
                       "(CP895); it became '?'\n"
                       "    03=C C ? %9\n"
                       "           ^\n" +
                path + ":9:11: warning: no such positional parameter was given; nothing is inserted\n"
                       "    03=C C ? %9\n"
                       "              ^\n" +
                path + ": read as UTF-8; 2 Items; 1 error, 2 warnings\n");
  EXPECT_EQ(r.Err, "");

  // The example menus, and a header that stops kesto.
  for (const char* example : {"standard.cfg", "cesky.cfg"}) {
    const std::string p = std::string(MENU_SOURCE_DIR "/examples/menu/") + example;
    r = Run({"check", p});
    EXPECT_EQ(r.Code, 0) << r.Out;
    EXPECT_EQ(r.Out, p + ": read as UTF-8; 8 Items; 0 errors, 0 warnings\n");
  }
  // The third header line, "4x", is what stops the load; the empty second line draws no report.
  // 106 is the code the report gives for kesto, while the tool's own exit code is 1.
  r = Run({"check", "-"}, File("bad.cfg", "0\n\n4x\n"));
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Out,
            "standard input:3: error: this header value is not a number; kesto stops with exit code 106\n"
            "standard input: read as CP895; kesto stops with exit code 106; 1 error, 0 warnings\n");
}

// Warnings, with line and position, of what the loader takes otherwise than
// the file reads: text beyond HSize, %NAME% replaced at load in command or
// comment text, a line the condition '?' leaves out; and UTF-8 in a file
// read as CP895. Warnings alone leave the exit code 0.
TEST_F(MenuToolTest, CheckWarnsOfWhatTheMenuWouldNotShowRunOrSave) {
  const std::string path = File("menu.cfg", kHeader +
                                                "01=A A \u2588find . -name \u00bb'*.conf'\u00ab\n"
                                                "02=B B \u2588date +%H:%M\n"
                                                "03=A?C \u2580later\n");
  ToolRun r = Run({"check", path});
  EXPECT_EQ(r.Code, 0) << r.Out;
  EXPECT_EQ(r.Out,
            path + ":7:30: warning: text beyond HSize: not shown, not run, not saved\n"
                   "    01=A A \u2588find . -name \u00bb'*.conf'\u00ab\n"
                   "                                 ^\n" +
                path + ":8:15: warning: '%' in command or comment text: %NAME% is replaced once, as the "
                       "file loads, by the variable's value (an unset one gives nothing), and F2 saves the "
                       "value; in reference text (\u2584) it stays and is looked up each time the Item runs\n"
                       "    02=B B \u2588date +%H:%M\n"
                       "                  ^\n" +
                path + ":9:5: warning: the condition '?' leaves this line out: an Item already has the hot "
                       "key at position 4 (Q: the Quit line)\n"
                       "    03=A?C \u2580later\n"
                       "        ^\n" +
                path + ": read as UTF-8; 2 Items; 0 errors, 3 warnings\n");

  const std::string ascii = File("ascii.cfg", kHeader + "01=S S echo snow\u2603man\n");
  r = Run({"check", ascii});
  EXPECT_EQ(r.Code, 0) << r.Out;
  // rfind with start 0 can match only at the beginning, so this tests for a prefix. The snowman is
  // character 17 of its line, although the file is read as CP895.
  EXPECT_EQ(r.Out.rfind(ascii + ":7:17: warning: '\u2603' U+2603: read as CP895", 0), 0u) << r.Out;
  EXPECT_NE(r.Out.find(ascii + ": read as CP895; 1 Item; 0 errors, 1 warning\n"), std::string::npos)
      << r.Out;
}

TEST_F(MenuToolTest, ShowListsTheItemsAsTheWindowDoes) {
  const std::string path = File("menu.cfg", kHeader +
                                                "01=D D \u2580Dir \u2588ls \u00bb~\u00ab\n"
                                                "02=F G \u2580Find \u2588find \u2584D\u2588 -name x\n"
                                                "03=H H \u2588ls \u2584%HOME%\n"
                                                "04=L L \u2588\u00bbx\u2584L\u00ab\n");
  ::setenv("HOME", "/home/u", 1);
  // The tool inherits the HOME set just above, so the commands it lists don't depend on who runs
  // the test.
  ToolRun r = Run({"show", path});
  EXPECT_EQ(r.Code, 0) << r.Err;
  // A reference brings in the other Item's span: D marks only "~", so F's "find D -name x" runs as
  // "find ~ -name x". Without span marks the caret is under the first character. %HOME% in
  // reference text stays as written in the listing and is replaced only in the command. L's span
  // contains a reference to L itself, so it can't be resolved.
  EXPECT_EQ(r.Out, path +
                       ": UTF-8; 4 Items, 20 columns; margins 0 and 0; Flag $05: Insert LastUp\n"
                       "Hot key, text and move key of each Item; below it the class of each character\n"
                       "(C command, R reference, - comment), the span (^) and the command it runs.\n"
                       "\n"
                       " D \u25baDir ls ~            \u25c4 D\n"
                       "    ----CCCC\n"
                       "           ^\n"
                       "    runs: ls ~\n"
                       " F  Find find D -name x   G\n"
                       "    -----CCCCCRCCCCCCCC\n"
                       "    ^\n"
                       "    runs: find ~ -name x\n"
                       " H  ls %HOME%             H\n"
                       "    CCCRRRRRR\n"
                       "    ^\n"
                       "    runs: ls /home/u\n"
                       " L  xL                    L\n"
                       "    CR\n"
                       "    ^^\n"
                       "    runs nothing: a circular reference at L\n"
                       " Q  Quit\n");
}

TEST_F(MenuToolTest, ConversionsGoThereAndBackByteForByte) {
  // Every byte value in the text of a CP895 menu, the fixtures, and the
  // former CP895 example.
  std::string all = kHeader + "01=A A ";
  // The values include NUL, carriage return and newline, so the text breaks into two lines. The
  // counter is an int because an 8-bit one could never reach 256 and the loop would not end.
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  std::vector<std::string> files = {File("all.cfg", all),
                                    FixturePath("loader", "cp895_example.cfg"),
                                    FixturePath("controller", "czech_item.cfg"),
                                    FixturePath("controller", "screen_items.cfg")};
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    for (bool signature : {false, true}) {
      ToolRun utf8 = signature ? Run({"to-utf8", "--signature", f}) : Run({"to-utf8", f});
      ASSERT_EQ(utf8.Code, 0) << utf8.Err;
      // The three signature bytes must be there exactly when the option asked for them.
      EXPECT_EQ(utf8.Out.compare(0, 3, "\xEF\xBB\xBF") == 0, signature);
      ToolRun back = Run({"to-cp895"}, File("utf8.cfg", utf8.Out));
      EXPECT_EQ(back.Code, 0) << back.Err;
      // This holds in both rounds, so the way back also has to drop the signature.
      EXPECT_EQ(back.Out, ReadAll(f));
      // A UTF-8 file stays as it is.
      EXPECT_EQ(Run({"to-utf8", "-"}, File("again.cfg", utf8.Out)).Out, utf8.Out);
    }
  }
  // The length counts bytes: the half block takes three, so these 25 characters are 27 bytes.
  EXPECT_EQ(Run({"to-utf8", files[1]}).Out.substr(0, 27), "  2  HMargin      \u2580 - chr");
}

TEST_F(MenuToolTest, ToCp895ListsTheCharactersItLoses) {
  ToolRun r = Run({"to-cp895", File("snow.cfg", kHeader + "01=A A \u0159\n02=B B x \u2603\n")});
  // A lost character makes the exit code 1 here, though it is reported as a warning; check returns
  // 0 for warnings alone. The converted text is still written in full.
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Out, kHeader + "01=A A \xA9\n02=B B x ?\n");
  EXPECT_EQ(r.Err, Tmp.Path + "/snow.cfg:8:10: warning: '\u2603' U+2603: the character has no form in "
                              "CP895 and became '?'\n");
}

// An Item that sets the window's title (OSC 0) and the clipboard (OSC 52),
// and an empty Item, listed on a terminal: the escapes show as glyphs, the
// empty Item runs nothing, no NUL byte comes out. Redirected, the listing
// keeps the file's bytes.
TEST_F(MenuToolTest, ShowOnATerminalShowsEscapesAndNeverSendsThem) {
  const std::string osc = "\x1b]0;PWNED\x07\x1b]52;c;SGVsbG8=\x07";
  // The two sequences are 26 characters long, more than kHeader's 20 columns, so this header sets
  // 50 to keep them whole.
  const std::string path = File("hostile.cfg", "  0\n 50\n  0\n  2\n  1\n$05\n01=A A " + osc + "\n");
  for (const char* command : {"show", "check"}) {
    SCOPED_TRACE(command);
    PtySession s;
    // No file has this name, so the sequences reach the terminal through the tool's message about
    // the name, not through a menu's text.
    ASSERT_TRUE(s.Start({MENU_BIN_DIR "/wendix-menu", command, path + osc}, 25, 80));
    int status = -1;
    ASSERT_TRUE(s.WaitForExit(5000, status));
    EXPECT_EQ(s.Output().find('\x1b'), std::string::npos) << s.Output();
    EXPECT_EQ(s.Output().find('\0'), std::string::npos) << s.Output();
    // U+2190 stands where each ESC was, while the BEL bytes are expected unchanged.
    EXPECT_NE(s.Output().find("\u2190]0;PWNED\a\u2190]52;c;SGVsbG8=\a"), std::string::npos) << s.Output();
  }
  // The file itself, once more under its plain name.
  PtySession s;
  ASSERT_TRUE(s.Start({MENU_BIN_DIR "/wendix-menu", "show", path}, 25, 80));
  int status = -1;
  ASSERT_TRUE(s.WaitForExit(5000, status));
  EXPECT_EQ(s.Output().find('\x1b'), std::string::npos) << s.Output();
  EXPECT_EQ(s.Output().find('\0'), std::string::npos) << s.Output();
  // The terminal turns the newline into "\r\n", unlike in the redirected run below.
  EXPECT_NE(s.Output().find("    runs: \u2190]0;PWNED\a\u2190]52;c;SGVsbG8=\a\r\n"), std::string::npos)
      << s.Output();

  ToolRun r = Run({"show", path});
  EXPECT_NE(r.Out.find("    runs: " + osc + "\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("    runs nothing: the command is blank\n"), std::string::npos) << r.Out;  // the empty Item
  EXPECT_EQ(r.Out.find('\0'), std::string::npos);
}

TEST_F(MenuToolTest, HelpAndUsage) {
  ToolRun r = Run({"--help"});
  EXPECT_EQ(r.Code, 0);
  EXPECT_EQ(r.Out.rfind("Usage: wendix-menu COMMAND", 0), 0u);
  // Wrong usage gives code 2, apart from the 1 for findings in a menu. Neither "a" nor "b" has to
  // exist, since the complaint is about their number.
  struct Case {
    std::vector<std::string> Words;
    const char* Err;
  } cases[] = {
      {{}, "wendix-menu: no command given\n"},
      {{"frob"}, "wendix-menu: unknown command 'frob'\n"},
      {{"check"}, "wendix-menu: check needs a FILE\n"},
      {{"to-cp895", "--signature"}, "wendix-menu: unknown option '--signature'\n"},
      {{"to-utf8", "a", "b"}, "wendix-menu: to-utf8 takes one FILE\n"},
  };
  for (const Case& c : cases) {
    r = Run(c.Words);
    EXPECT_EQ(r.Code, 2);
    EXPECT_EQ(r.Err, std::string(c.Err) + "Try 'wendix-menu --help'.\n");
  }
  r = Run({"show", Tmp.Path + "/missing.cfg"});
  EXPECT_EQ(r.Code, 2);
  // A file that can't be opened also gives 2, but without the hint to try --help.
  EXPECT_EQ(r.Err, "wendix-menu: cannot open " + Tmp.Path + "/missing.cfg: No such file or directory\n");
}

// Every command reads its input as kesto reads a menu file: by the file
// rules (regular files only, never waiting for a FIFO's writer) and at most
// 1 MiB, standard input too. Each run ends at once with memory bounded.
TEST_F(MenuToolTest, InputIsReadWithinItsBound) {
  const std::string sparse = Tmp.Path + "/sparse.cfg";
  const int fd = ::open(sparse.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // This sets the size to 4 GiB, 4096 times the limit, without writing any data, so the file takes
  // almost no disk space.
  ASSERT_EQ(::ftruncate(fd, 4LL << 30), 0);
  ::close(fd);
  const std::string fifo = Tmp.Path + "/fifo.cfg";
  // Nothing ever opens this FIFO for writing, so a plain blocking open for reading would hang.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string tooLarge = "larger than 1048576 bytes (1 MiB), the most a menu file may hold\n";
  struct Case {
    std::string File;  // "-": standard input without end
    std::string Err;
  } cases[] = {
      {sparse, "wendix-menu: cannot read " + sparse + ": " + tooLarge},
      {"-", "wendix-menu: cannot read standard input: " + tooLarge},
      {"/dev/zero", "wendix-menu: cannot open /dev/zero: not a regular file\n"},
      {fifo, "wendix-menu: cannot open " + fifo + ": not a regular file\n"},
  };
  for (const char* command : {"check", "show", "to-utf8", "to-cp895"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(command) + " " + c.File);
      BoundedRun run;
      run.Argv = {MENU_BIN_DIR "/wendix-menu", command, c.File};
      run.StdinEndless = c.File == "-";
      BoundedOutcome r = RunBounded(run);
      // An assertion, so that the first hang ends the test instead of letting more of the 16 runs
      // wait out their deadline.
      ASSERT_TRUE(r.Ended) << "still reading after " << run.DeadlineMs << " ms";
      EXPECT_EQ(r.ExitCode, 2);
      // Also for the conversions: no part of the input may come out before the refusal.
      EXPECT_EQ(r.Out, "");
      EXPECT_EQ(r.Err, c.Err);
      EXPECT_LT(r.PeakMb, kBoundedPeakMb);
    }
  }
}

}  // namespace
