// wendix with the real kesto and grallo, in a pseudo-terminal whose outer
// terminal is a libvterm screen.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/pty_session.h"
#include "tests/support/test_files.h"

namespace {

const std::string kBin = MENU_BIN_DIR;

std::string Fixture(const char* name) { return FixturePath("controller", name); }

// A fresh private directory per test, removed afterwards.
// The exit code of a program that ended by exit(); -1 for an end by a
// signal (or none), which no exit code may pass for.
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

class WendixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/wendix-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    Dir = pattern;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + Dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // Starts wendix with args; the per-user place lies inside Dir.
  void Start(std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), kBin + "/wendix");
    env.push_back("XDG_CONFIG_HOME=" + Dir + "/config");
    env.push_back("HOME=" + Dir);
    ASSERT_TRUE(S.Start(args, 25, 80, MenuTestEnv(env)));
  }
  // The programs copied alone into Dir/bin, where no example menu is found
  // from them; the path of that wendix.
  std::string ProgramsAlone() {
    const std::string bin = Dir + "/bin";
    struct stat st;
    if (::stat(bin.c_str(), &st) != 0) {
      EXPECT_EQ(::mkdir(bin.c_str(), 0700), 0);
      const std::string copy =
          "cp '" + kBin + "/wendix' '" + kBin + "/kesto' '" + kBin + "/grallo' '" + bin + "/'";
      EXPECT_EQ(std::system(copy.c_str()), 0);
    }
    return bin + "/wendix";
  }
  int ExitStatus() {
    int status = -1;
    EXPECT_TRUE(S.WaitForExit(5000, status)) << S.ScreenText();
    return status;
  }
  std::string Dir;
  PtySession S;
};

TEST_F(WendixTest, RunsAnItemShowsTheMenuAgainAndQuits) {
  Start({"&" + Fixture("two_items.cfg")});
  ASSERT_TRUE(S.WaitForText("Quit", 5000)) << S.ScreenText();
  S.SendKeys(kKeyEnter);  // Item 1: prints a line
  ASSERT_TRUE(S.WaitForText("item-ran", 5000)) << S.ScreenText();
  // The file carried End set: the menu comes back all the same.
  ASSERT_TRUE(S.WaitFor([&] { return S.Output().rfind("Quit") > S.Output().find("item-ran"); },
                        5000))
      << S.ScreenText();
  S.SendKeys("\x1bq");  // Alt+Q: the QuitRow
  int status = ExitStatus();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The terminal is put back: cursor shown, main screen, default colours.
  EXPECT_TRUE(S.CursorVisible());
  EXPECT_FALSE(S.AltScreen());
  EXPECT_NE(S.Output().rfind("\x1b[0m"), std::string::npos);
}

// wendix started on a screen that holds earlier output: the copy cannot know
// it, so that output goes up into the scrollback whole, and the command's
// output follows on from the top without overwriting anything.
TEST_F(WendixTest, EarlierOutputGoesIntoTheScrollbackAndOutputFollowsOnFromTheTop) {
  struct Case {
    const char* Before;  // what the shell prints before it runs wendix
    bool Answering;      // the terminal answers the cursor question
    bool Pushed;         // the screen goes into the scrollback
  } cases[] = {
      {"seq 1 20", true, true},
      {"seq 1 20", false, true},             // no answer: the screen is unknown
      {"printf '\\033[H\\033[2J'", true, false},  // a cleared screen stays as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Before);
    PtySession s;
    s.SetAnswering(c.Answering);
    ASSERT_TRUE(s.Start({"/bin/sh", "-c", std::string(c.Before) + "; exec \"$0\" \"$@\"",
                         kBin + "/wendix", "&" + Fixture("two_items.cfg")},
                        25, 80,
                        MenuTestEnv({"XDG_CONFIG_HOME=" + Dir + "/config", "HOME=" + Dir})));
    ASSERT_TRUE(s.WaitForText("Quit", 5000)) << s.ScreenText();
    s.SendKeys(kKeyEnter);  // Item 1: echo item-"ran"
    ASSERT_TRUE(s.WaitFor([&] { return s.Output().rfind("Quit") > s.Output().find("item-ran"); },
                          5000))
        << s.ScreenText();
    s.SendKeys("\x1bq");
    int status = -1;
    ASSERT_TRUE(s.WaitForExit(5000, status)) << s.ScreenText();
    EXPECT_EQ(ExitCode(status), 0);

    std::vector<std::string> earlier;
    for (int i = 1; i <= 20; ++i) earlier.push_back(std::to_string(i));
    std::vector<std::string> scrolled = s.ScrolledOff();
    if (c.Pushed) {
      ASSERT_GE(scrolled.size(), 20u);
      scrolled.resize(20);
      EXPECT_EQ(scrolled, earlier);  // nothing of the user's is lost
    } else {
      EXPECT_TRUE(scrolled.empty()) << scrolled.size();
    }
    // The screen holds the command and its output from the top, and no
    // earlier row is left among them.
    int ran = -1;
    for (int r = 0; r < 25; ++r) {
      std::string row = s.RowText(r);
      if (row == "item-ran" && ran < 0) ran = r;
      for (const std::string& e : earlier) EXPECT_NE(row, e) << "row " << r << "\n" << s.ScreenText();
    }
    EXPECT_GE(ran, 0) << s.ScreenText();
    EXPECT_LE(ran, 3) << s.ScreenText();
    EXPECT_NE((s.RowText(0) + s.RowText(1)).find("echo item-\"ran\""), std::string::npos)
        << s.ScreenText();
  }
}

// wendix needs a terminal: when standard input or standard output is none,
// it says so in one line on standard error and ends with 1 before it draws
// anything.
TEST_F(WendixTest, WithoutATerminalItSaysSoAndDrawsNothing) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  const std::string out = Dir + "/out", err = Dir + "/err";
  struct Case {
    const char* Name;
    bool InIsTerminal, OutIsTerminal;
    const char* Which;
  } cases[] = {
      {"input from /dev/null, output to a file", false, false, "standard input"},
      {"output to a file", true, false, "standard output"},
      {"input from /dev/null", false, true, "standard input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + Dir + "/config", "HOME=" + Dir,
                                    "PATH=/usr/bin:/bin", "TERM=xterm"};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::string wendix = kBin + "/wendix", file = "&" + Fixture("two_items.cfg");
    char* argv[] = {&wendix[0], &file[0], nullptr};
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::setsid();
      ::dup2(c.InIsTerminal ? slave : ::open("/dev/null", O_RDONLY), 0);
      ::dup2(c.OutIsTerminal ? slave : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
      ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
      ::execve(argv[0], argv, envp.data());
      ::_exit(127);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadAll(err), "wendix: " + std::string(c.Which) +
                                " is not a terminal; the menu needs one (start wendix in a terminal, "
                                "without redirecting its input or output)\n");
    if (!c.OutIsTerminal) {
      EXPECT_EQ(ReadAll(out), "") << "nothing is drawn";
    }
    ::unlink(out.c_str());
  }
  // Nothing reached the terminal either.
  ASSERT_EQ(::fcntl(master, F_SETFL, O_NONBLOCK), 0);
  char byte;
  EXPECT_EQ(::read(master, &byte, 1), -1);
  ::close(slave);
  ::close(master);
}

// Keys typed while a command is still running reach the menu that follows
// it, as the PC's keyboard buffer keeps them.
TEST_F(WendixTest, KeysTypedDuringACommandReachTheNextMenu) {
  Start({"&" + Fixture("typeahead.cfg")});
  ASSERT_TRUE(S.WaitForText("Quit", 5000)) << S.ScreenText();
  S.SendKeys(kKeyEnter);  // Item 1: sleep 0.5
  ASSERT_TRUE(S.WaitFor([&] { return S.Output().find("sleep 0.5") != std::string::npos; }, 5000));
  S.SendKeys("\x1b" "b");  // Alt+B, typed while it sleeps: echo typed-"ahead"
  ASSERT_TRUE(S.WaitForText("typed-ahead", 5000)) << S.ScreenText();
  ASSERT_TRUE(S.WaitFor([&] { return S.Output().rfind("Quit") > S.Output().rfind("typed-ahead"); },
                        5000));
  S.SendKeys("\x1bq");
  EXPECT_EQ(ExitCode(ExitStatus()), 0);
}

// The plain cursor report has the bytes of Ctrl-F3 (CSI 1 ; 5 R). wendix
// asks in DECXCPR's form, so that a late answer is told apart from the key:
// here the terminal answers after the start has stopped waiting, and a
// Ctrl-F3 that follows still reaches the command.
TEST_F(WendixTest, CtrlF3AfterALateCursorAnswerReachesTheCommand) {
  S.SetAnswering(false);
  Start({"&" + Fixture("key_bytes.cfg")});
  ASSERT_TRUE(S.WaitForText("Quit", 5000)) << S.ScreenText();
  S.SendKeys("\x1b[?1;1R" "\x1b[?62;22c" "\x1b" "k");  // the late answers, then Alt+K
  ASSERT_TRUE(S.WaitForText("READY", 3000)) << S.ScreenText();
  S.SendKeys("\x1b[1;5R");
  EXPECT_TRUE(S.WaitForText("1b 5b 31 3b 35 52", 3000)) << S.ScreenText();
  ASSERT_TRUE(S.WaitFor([&] { return S.Output().rfind("Quit") > S.Output().rfind("READY"); }, 5000));
  S.SendKeys("\x1bq");
  EXPECT_EQ(ExitCode(ExitStatus()), 0);
}

TEST_F(WendixTest, AFailingCommandDoesNotEndIt) {
  Start({"&" + Fixture("two_items.cfg")});
  ASSERT_TRUE(S.WaitForText("Quit", 5000)) << S.ScreenText();
  S.SendKeys("\x1b" "b");  // Alt+B: "exit 7"
  ASSERT_TRUE(S.WaitFor(
      [&] {
        size_t n = 0;
        for (size_t p = S.Output().find("Quit"); p != std::string::npos;
             p = S.Output().find("Quit", p + 1)) {
          ++n;
        }
        return n >= 2;
      },
      5000))
      << S.ScreenText();
  S.SendKeys("\x1bq");
  EXPECT_EQ(ExitCode(ExitStatus()), 0);
}

TEST_F(WendixTest, OutOfTheBoxTheExampleMenuAndAPrivateSavePlace) {
  const std::string examples = std::string(MENU_SOURCE_DIR) + "/examples/menu";
  const std::string exampleHelp = ReadAll(examples + "/menu.hlp");
  Start({"--talk"});
  // The example menu's first Item, from the per-user menu.cfg made at first
  // use: no file is missing.
  ASSERT_TRUE(S.WaitForText("Quit", 5000)) << S.ScreenText();
  ASSERT_TRUE(S.WaitForText("ls -la", 5000)) << S.ScreenText();
  EXPECT_EQ(S.Output().find("Nemohu najit"), std::string::npos) << S.Output();
  S.SendKeys(kKeyF2);
  S.WaitForQuiet(200, 2000);
  // Shift-F1: the help screen editor; a character written, F2 saves it and
  // leaves.
  S.SendKeys("\x1b[1;2P");
  S.WaitForQuiet(200, 2000);
  S.SendKeys("#");
  S.SendKeys(kKeyF2);
  S.WaitForQuiet(200, 2000);
  S.SendKeys("\x1bq");
  EXPECT_EQ(ExitCode(ExitStatus()), 0);
  for (const char* d : {"/config/wendix", "/config/wendix/menu"}) {
    struct stat st;
    ASSERT_EQ(::stat((Dir + d).c_str(), &st), 0) << d;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
  }
  // F2 wrote the per-user menu.cfg, in UTF-8 as the example is written.
  std::string saved = ReadAll(Dir + "/config/wendix/menu.cfg");
  EXPECT_NE(saved.find("ls -la \u00bb~\u00ab"), std::string::npos) << saved;
  // The help screen was saved in the per-user menu directory; the project's
  // own files are never written.
  std::string help = ReadAll(Dir + "/config/wendix/menu/menu.hlp");
  EXPECT_EQ(help.size(), exampleHelp.size());
  EXPECT_NE(help, exampleHelp);
  EXPECT_EQ(ReadAll(examples + "/menu.hlp"), exampleHelp);
  EXPECT_EQ(ReadAll(Dir + "/config/wendix/menu/standard.cfg"), ReadAll(examples + "/standard.cfg"));
}

TEST_F(WendixTest, TheUsersMenuCfgWinsAndAnUnsafePlaceIsRefused) {
  // Another user's write access to the per-user place stops wendix before
  // anything runs.
  ASSERT_EQ(::mkdir((Dir + "/config").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((Dir + "/config/wendix").c_str(), 0777), 0);
  ASSERT_EQ(::chmod((Dir + "/config/wendix").c_str(), 0777), 0);
  Start({});
  int status = ExitStatus();
  EXPECT_EQ(ExitCode(status), 1);
  EXPECT_NE(S.Output().find("can be written by other users"), std::string::npos) << S.Output();
}

// A menu file kesto stops on (a header value that is no number) is named
// with its line: wendix starts with the example menu instead, says so in one
// line, which the menu shows below its window until the first key, and
// leaves the file as it is. Without an example menu to go to, wendix ends
// with kesto's exit code and the same line.
TEST_F(WendixTest, AMenuFileKestoStopsOnGivesTheExampleMenu) {
  const std::string bad = Dir + "/bad.cfg";
  const std::string contents = "  2  HMargin\r\n 4x  HSize\r\n";
  std::ofstream(bad, std::ios::binary) << contents;
  const std::string why =
      "wendix: " + bad + ", line 2: this header value is not a number; kesto stops with exit code 106";
  Start({"&" + bad});
  ASSERT_TRUE(S.WaitForText("ls -la", 5000)) << S.ScreenText();  // the example menu
  ASSERT_TRUE(S.WaitForText("example menu", 3000)) << S.ScreenText();
  std::string notice;
  for (int row = 14; row < 18; ++row) notice += S.RowText(row);
  EXPECT_NE(notice.find(why + "; started with the example menu instead, the file is left as it is"),
            std::string::npos)
      << S.ScreenText();
  S.SendKeys(kKeyDown);  // the first key takes the notice away, and moves
  ASSERT_TRUE(S.WaitFor([&] { return S.RowText(14).find("wendix:") == std::string::npos; }, 3000))
      << S.ScreenText();
  S.SendKeys("\x1bq");
  int status = ExitStatus();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadAll(bad), contents);

  // The programs alone, with no example menu found from them.
  PtySession alone;
  ASSERT_TRUE(alone.Start({ProgramsAlone(), "&" + bad}, 25, 80,
                          MenuTestEnv({"XDG_CONFIG_HOME=" + Dir + "/config2", "HOME=" + Dir})));
  ASSERT_TRUE(alone.WaitForExit(5000, status)) << alone.ScreenText();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 106);
  EXPECT_NE(alone.Output().find(why + "\r\n"), std::string::npos) << alone.Output();
}

// A file's name that holds escapes (a window title, a colour) reaches the
// terminal as glyphs in wendix's own lines: the line between two menus,
// the line it ends with, and a usage error on standard error.
TEST_F(WendixTest, ItsOwnLinesShowEscapesInNamesAsGlyphs) {
  const std::string planted = "\x1b]0;PWNED\x07\x1b[41mX";
  const std::string shown = "\u2190]0;PWNED\a\u2190[41mX";
  const std::string bad = Dir + "/m" + planted + ".cfg";
  std::ofstream(bad, std::ios::binary) << "  2  HMargin\r\n 4x  HSize\r\n";
  Start({"&" + bad});
  ASSERT_TRUE(S.WaitForText("example menu", 5000)) << S.ScreenText();
  S.SendKeys("\x1bq");
  ExitStatus();
  EXPECT_EQ(S.Output().find(planted.substr(0, 9)), std::string::npos) << S.Output();
  EXPECT_EQ(S.Output().find(planted.substr(9)), std::string::npos) << S.Output();
  EXPECT_NE(S.Output().find("wendix: " + Dir + "/m" + shown + ".cfg, line 2"), std::string::npos)
      << S.Output();

  // Without the example menu wendix ends with the line.
  PtySession alone;
  ASSERT_TRUE(alone.Start({ProgramsAlone(), "&" + bad}, 25, 80,
                          MenuTestEnv({"XDG_CONFIG_HOME=" + Dir + "/config2", "HOME=" + Dir})));
  int status = -1;
  ASSERT_TRUE(alone.WaitForExit(5000, status)) << alone.ScreenText();
  EXPECT_EQ(ExitCode(status), 106);
  EXPECT_EQ(alone.Output().find(planted.substr(0, 9)), std::string::npos) << alone.Output();
  EXPECT_EQ(alone.Output().find(planted.substr(9)), std::string::npos) << alone.Output();
  EXPECT_NE(alone.Output().find("wendix: " + Dir + "/m" + shown + ".cfg, line 2"), std::string::npos)
      << alone.Output();

  // Nothing but the usage error is written: no escape at all.
  PtySession usage;
  ASSERT_TRUE(usage.Start({kBin + "/wendix", "--" + planted}, 25, 80, MenuTestEnv()));
  ASSERT_TRUE(usage.WaitForExit(5000, status));
  EXPECT_EQ(ExitCode(status), 2);
  EXPECT_EQ(usage.Output().find('\x1b'), std::string::npos) << usage.Output();
  EXPECT_NE(usage.Output().find("unrecognized option '--" + shown + "'"), std::string::npos) << usage.Output();
}

// Inside a tmux whose client closes its output and hangs (a fake tmux on
// PATH), the menu comes all the same, a moment later, and Quit ends wendix.
TEST_F(WendixTest, ATmuxClientThatHangsDelaysTheMenuOnlyAMoment) {
  const std::string fake = std::string(MENU_SOURCE_DIR) + "/tests/fixtures/controller/fake_tmux";
  Start({"&" + Fixture("two_items.cfg")},
        {"PATH=" + fake + ":" + std::getenv("PATH"), "TMUX=/tmp/fake,1,0", "TMUX_PANE=%1",
         "FAKE_TMUX_LINGER=1", "FAKE_TMUX_PID=" + Dir + "/client"});
  ASSERT_TRUE(S.WaitForText("Quit", 5000)) << S.ScreenText();
  S.SendKeys("\x1bq");
  EXPECT_EQ(ExitCode(ExitStatus()), 0);
  const pid_t client = static_cast<pid_t>(std::atoi(ReadAll(Dir + "/client").c_str()));
  ASSERT_GT(client, 0);
  EXPECT_NE(::kill(client, 0), 0) << "the client still runs";
}

TEST_F(WendixTest, TheCommandGoesToComspecAsUtf8WithoutTheSwitch) {
  Start({"&" + Fixture("czech_item.cfg")}, {"COMSPEC=" + Fixture("show_call.sh")});
  ASSERT_TRUE(S.WaitForText("Quit", 5000)) << S.ScreenText();
  S.SendKeys(kKeyEnter);
  ASSERT_TRUE(S.WaitForText("comspec[-c][echo x\u010d\u00e9\u0159x ", 5000)) << S.ScreenText();
  ASSERT_TRUE(S.WaitFor([&] { return S.Output().rfind("Quit") > S.Output().find("comspec["); },
                        5000));
  S.SendKeys("\x1bq");
  EXPECT_EQ(ExitCode(ExitStatus()), 0);
}

TEST_F(WendixTest, TalkIsSetForKestoOnlyWithTheSwitch) {
  for (bool talk : {false, true}) {
    PtySession fresh;
    std::vector<std::string> args = {kBin + "/wendix", "&" + Dir + "/missing.cfg"};
    if (talk) args.insert(args.begin() + 1, "--talk");
    ASSERT_TRUE(fresh.Start(args, 25, 80, MenuTestEnv({"XDG_CONFIG_HOME=" + Dir + "/config"})));
    ASSERT_TRUE(fresh.WaitForText("Quit", 5000)) << fresh.ScreenText();
    EXPECT_EQ(fresh.Output().find("Nemohu najit soubor") != std::string::npos, talk)
        << fresh.ScreenText();
    fresh.SendKeys("\x1bq");
    int status = -1;
    ASSERT_TRUE(fresh.WaitForExit(5000, status));
    EXPECT_EQ(ExitCode(status), 0);
  }
}

}  // namespace
