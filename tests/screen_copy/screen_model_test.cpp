// The screen copy's model behind its guard: the outputs that crashed or
// hung libvterm (the fault fixtures and their shell forms), what libvterm
// is given, and the tidy-up of the modes a command leaves set.
#include "screen_copy/screen_model.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "screen_copy/copy_guard.h"
#include "tests/support/copy_replay.h"
#include "tests/support/test_files.h"

namespace {

// How one replay in a child process of its own ended: "" when well, else
// what went wrong (a signal, a run past the deadline, a bad snapshot).
std::string ReplayApart(const std::string& data, bool resizes, int deadlineMs) {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    std::string problem = ReplayCopyInput(reinterpret_cast<const uint8_t*>(data.data()), data.size(), resizes);
    ssize_t w = ::write(out[1], problem.data(), problem.size());
    (void)w;
    ::_exit(problem.empty() ? 0 : 1);
  }
  ::close(out[1]);
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ::close(out[0]);
      return "still running after " + std::to_string(deadlineMs) + " ms";
    }
    ::usleep(1000);
  }
  char buffer[256];
  ssize_t n = ::read(out[0], buffer, sizeof buffer);
  ::close(out[0]);
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  if (WEXITSTATUS(status) != 0) return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "failed";
  return std::string();
}

TEST(ScreenModel, TheFaultFixturesNeitherCrashNorHang) {
  const std::string corpus = std::string(MENU_SOURCE_DIR) + "/tests/fuzz/corpus/screen_copy";
  std::vector<std::string> paths;
  if (DIR* d = ::opendir(corpus.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name.rfind("crash-", 0) == 0 || name.rfind("timeout-", 0) == 0) paths.push_back(corpus + "/" + name);
    }
    ::closedir(d);
  }
  std::sort(paths.begin(), paths.end());
  ASSERT_EQ(paths.size(), 242u) << "the 242 inputs the fuzzer found";
  // The 4 cut down from them, and one the fuzzer found since.
  for (const char* name : {"wide_char_then_rep", "sub_parameters_17", "parameters_17",
                           "tabs_wide_chars_and_rep_slow", "combining_wide_mark_two_columns"}) {
    paths.push_back(FixturePath("screen_copy", name));
  }
  int failed = 0;
  for (bool resizes : {false, true}) {
    for (const std::string& path : paths) {
      const std::string bytes = ReadAll(path);
      ASSERT_FALSE(bytes.empty()) << path;
      std::string problem = ReplayApart(bytes, resizes, 2000);
      if (!problem.empty() && ++failed <= 10) ADD_FAILURE() << path << (resizes ? " with resizes: " : ": ") << problem;
    }
  }
  EXPECT_EQ(failed, 0);
}

// Resizes that left libvterm's cursor or margins outside its screen: the
// next write broke its buffers.
TEST(ScreenModel, AResizeLeavesTheModelSound) {
  struct Case {
    const char* Before;
    int Rows, Cols;  // from 28 x 92
    const char* After;
  } cases[] = {
      {"\x1b[35HR\x1b[H", 16, 56, "\x1b[X"},                  // text on the bottom row, the cursor home
      {"\x1b[4h\x1b[35HR\x1b[H", 16, 56, "G"},                // the same in insert mode
      {"\x1b[8r", 1, 2, "13G"},                                 // margins below a one-row screen
      {"ab\x1b[99;99H\x1b[5;20r", 3, 10, "\x1b[Lxyz\r\n\n\n"},  // margins, then lines inserted and scrolled
  };
  for (const Case& c : cases) {
    ScreenModel model;
    model.Start(28, 92);
    model.Feed(c.Before, std::strlen(c.Before));
    model.Resize(c.Rows, c.Cols);
    model.Feed(c.After, std::strlen(c.After));
    HandoverScreen s;
    model.Snapshot(s);
    EXPECT_EQ(CheckSnapshot(s, c.Rows, c.Cols), "") << testing::PrintToString(c.Before);
  }
}

// The cells a resize adds are the terminal's blanks, whatever pen the output
// had set; the pen is the same after the resize, every part of it.
TEST(ScreenModel, CellsAResizeAddsAreBlanksInTheTerminalsColours) {
  struct Case {
    const char* Pen;
    CellPen Want;
  } cases[] = {
      {"\x1b[37;40m", {0, kUnderlineNone, {kColourIndexed, {7, 0, 0}}, {kColourIndexed, {0, 0, 0}}, {}}},
      {"\x1b[1;3;5;7;9;21;38;5;200;48;2;1;2;3m",
       {kStyleBold | kStyleItalic | kStyleBlink | kStyleReverse | kStyleStrike, kUnderlineDouble,
        {kColourIndexed, {200, 0, 0}}, {kColourRgb, {1, 2, 3}}, {}}},
      {"\x1b[2;8;4:3;94m", {kStyleFaint | kStyleConceal, kUnderlineCurly, {kColourIndexed, {12, 0, 0}}, {}, {}}},
      {"\x1b[53;4:4;58;5;3m", {kStyleOverline, kUnderlineDotted, {}, {}, {kColourIndexed, {3, 0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Pen));
    ScreenModel model;
    model.Start(4, 10);
    model.Feed(c.Pen, std::strlen(c.Pen));
    model.Resize(6, 14);
    model.Feed("x", 1);
    HandoverScreen s;
    model.Snapshot(s);
    for (int r = 0; r < 6; ++r) {
      for (int col = 0; col < 14; ++col) {
        if (r < 4 && col < 10) continue;
        const CellPen& pen = s.Originals[static_cast<size_t>(r) * 14 + col].Pen;
        ASSERT_TRUE(pen == CellPen{}) << "added cell " << r << "," << col;
      }
    }
    const OriginalCell& x = s.Originals[0];
    EXPECT_EQ(x.Chars[0], static_cast<uint32_t>('x'));
    EXPECT_TRUE(x.Pen == c.Want) << "the pen after the resize";
  }
}

// The shell forms of the faults, each on the screen it broke.
TEST(ScreenModel, OutputThatBrokeLibvtermIsShown) {
  struct Case {
    const char* What;
    std::string Output;
    int Rows, Cols;
    std::string Row0;  // the first row as it must read
  } cases[] = {
      {"17 parameters", "\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1mX", 25, 80, "X"},
      {"17 sub-parameters", "\x1b[::::::::::::::::mX", 25, 80, "X"},
      {"a wide character at an odd column, then REP", "abc\xe6\xbc\xa2\x1b[3b", 25, 80,
       "abc\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2"},
      {"a combining mark at column 0, then REP", "\n\xcc\x81\x1b[b", 25, 80, ""},
      {"a wide character on one column", "\xe6\xbc\xa2", 5, 1, ""},
      {"a long line without a control", std::string(2000000, 'A'), 25, 80, std::string(80, 'A')},
  };
  for (const Case& c : cases) {
    ScreenModel model;
    model.Start(c.Rows, c.Cols);
    model.Feed(c.Output.data(), c.Output.size());
    HandoverScreen s;
    model.Snapshot(s);
    EXPECT_EQ(CheckSnapshot(s, c.Rows, c.Cols), "") << c.What;
    if (!c.Row0.empty()) {
      EXPECT_EQ(SnapshotRowText(s, 0), c.Row0) << c.What;
    }
  }
}

// Output of more than one 4 KB slice for libvterm, text with characters of
// three bytes, wherever the slices fall: every character stays whole, and no
// row moves (a slice once ended inside a character; the colour_lines
// output over the menu came back with a row shifted and U+FFFD in it).
TEST(ScreenModel, CharactersAcrossTheLibvtermSlicesStayWhole) {
  std::string row;
  for (int i = 0; i < 39; ++i) row += "a\xe2\x82\xac";  // a€
  for (size_t lead = 0; lead < 3; ++lead) {
    std::string output(lead, '\r');  // moves where the 4 KB fall
    for (int r = 0; r < 29; ++r) output += row + "\r\n";  // 4.5 KB
    ScreenModel model;
    model.Start(30, 80);
    model.Feed(output.data(), output.size());
    HandoverScreen s;
    model.Snapshot(s);
    for (int r = 0; r < 29; ++r) {
      ASSERT_EQ(SnapshotRowText(s, r), row) << lead << " bytes before, row " << r;
    }
  }
}

// Output fed in one piece, where the feed plan leaves out what scrolls
// away, and byte by byte, where it can leave out nothing: the same screen,
// every cell with its pen. The plan once read the bytes before the
// sanitiser dropped a C1 control from inside an SGR (and lost the pen),
// and the carrier read a CSI that the guard drops as an SGR.
TEST(ScreenModel, OutputCutAnywhereGivesTheSameScreen) {
  std::string lines;
  for (int i = 0; i < 12; ++i) lines += "\r\nline " + std::to_string(i);
  const std::string outputs[] = {
      "\x1b[3\xc2\x85" "1mred" + lines,          // NEL inside an SGR: dropped, SGR 31 stays
      "\x1b[2?9mplain" + lines,                   // a malformed CSI: no SGR at all
      "\x1bPq\x07#1" + lines + "\x1b\\after",   // BEL does not end a DCS
      "\x1b]0;title\x07\x1b[1mbold" + lines,      // it ends an OSC
  };
  for (const std::string& output : outputs) {
    ScreenModel whole, bytes;
    whole.Start(4, 20);
    bytes.Start(4, 20);
    whole.Feed(output.data(), output.size());
    for (char c : output) bytes.Feed(&c, 1);
    HandoverScreen a, b;
    whole.Snapshot(a);
    bytes.Snapshot(b);
    for (int r = 0; r < 4; ++r) {
      EXPECT_EQ(SnapshotRowText(a, r), SnapshotRowText(b, r)) << testing::PrintToString(output) << " row " << r;
      for (int c = 0; c < 20; ++c) {
        const OriginalCell& x = a.Originals[static_cast<size_t>(r) * 20 + c];
        const OriginalCell& y = b.Originals[static_cast<size_t>(r) * 20 + c];
        EXPECT_TRUE(x.Pen.Style == y.Pen.Style && x.Pen.Fg.Kind == y.Pen.Fg.Kind && x.Pen.Fg.Value[0] == y.Pen.Fg.Value[0])
            << testing::PrintToString(output) << " at " << r << "," << c;
      }
    }
  }
}

// What the guard passes on, with the screen 10 columns wide; the same
// when the output comes cut at any byte.
TEST(CopyGuard, PassesOnOnlyWhatLibvtermTakesSafely) {
  struct Case {
    std::string In, Out;
    bool Diverged;
  } cases[] = {
      {"\x1b[1;2;38;5;9mA\x1b[?25l", "\x1b[1;2;38;5;9mA\x1b[?25l", false},
      {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18m", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16m", true},
      {"\x1b[" + std::string(16, ':') + "m", "\x1b[" + std::string(15, ':') + "m", true},
      {"\x1b[99999999999H", "\x1b[65535H", true},   // kept to 65535: terminals differ
      {"\x1b[65535H", "\x1b[65535H", false},
      {"abcdef\x1b[2147483648Dx", "abcdef\x1b[65535Dx", true},
      {"\x1b[3;2147483648mX", "\x1b[3;65535mX", true},
      {"\x1bPq#1\x18" "vis\x1b\\X", "vis\x1b\\X", true},  // a DCS ended by CAN: tmux reads on
      {"\x1bPq\x1a" "X", "X", true},
      {"\x1bPq\x1b[1mX", "\x1b[1mX", true},
      {"\x1b]0;t\x18" "vis", "vis", false},             // an OSC so: every terminal ends it
      {"ab\x1b[3b", "abbbb", false},
      {"a\xe6\xbc\xa2\x1b[99b", "a" + std::string() + "\xe6\xbc\xa2" + [] {
         std::string s;
         for (int i = 0; i < 10; ++i) s += "\xe6\xbc\xa2";
         return s;
       }(), false},
      {"\x1b[5b", "", true},
      {"\x1b]0;a title\x07X", "X", false},
      {"\x1bPq#0;2;0;0;0#0~~\x1b\\X", "X", false},
      {"\x1b_kitty\x1b\\\x1b^pm\x1b\\\x1bXsos\x1b\\X", "X", false},
      {"\x1b]0;cut short\x1b[1mX", "\x1b[1mX", false},
      {"\x1b[1?h\x1b[1 !\"qX", "X", false},
      {"\x1b%GX", "X", true},
      {std::string("a\x18" "b\x1a" "c\x7f" "\0" "d", 8), "abcd", false},
      {"\x1b[1\x18mX", "mX", false},
      {"\x1b[1\nmX", "\n\x1b[1mX", false},
      {"\x1b(0q\x1b(B", "\x1b(0q\x1b(B", false},
      {"\x1b-[;;;;;;;;;;;;;;;;H", ";;;;;;;;;;;;;;;;H", false},
      {"\x1b[?47h\x1b[?25;47l", "\x1b[?1047h\x1b[?25;1047l", false},  // 47 as libvterm knows it
      {"\x1b[47m", "\x1b[47m", false},
      {"\x1b" "c", "\x1b" "c\x1b[?5l", false},  // RIS: reverse video too
      {"\x1b[?1049h\x1b" "c", "\x1b[?1049h\x1b[?1047l\x1b" "c\x1b[?5l", true},
  };
  for (const Case& c : cases) {
    for (size_t cut = 0; cut <= c.In.size(); ++cut) {
      CopyGuard guard;
      std::string out;
      guard.Apply(c.In.data(), cut, 10, out);
      guard.Apply(c.In.data() + cut, c.In.size() - cut, 10, out);
      EXPECT_EQ(out, c.Out) << "cut at " << cut << " of " << testing::PrintToString(c.In);
      EXPECT_EQ(guard.Diverged, c.Diverged) << testing::PrintToString(c.In);
    }
  }
}

// After a command, the tidy-up puts back what the command left set, and
// only that; the cursor style the user's (2 here, -1: not known) where the
// output set another.
TEST(ScreenModel, TheTidyUpPutsBackTheModesACommandLeftSet) {
  struct Case {
    const char* Output;
    const char* Reset;   // in the tidy-up
    const char* Absent;  // not in it
    int UserStyle = 2;
  } cases[] = {
      {"\x1b[?2004h", "\x1b[?2004l", nullptr},
      {"\x1b[?2004h\x1b[?2004l", nullptr, "\x1b[?2004l"},
      {"\x1b[?1004h", "\x1b[?1004l", nullptr},
      {"\x1b[>1u", "\x1b[<99u", nullptr},
      {"\x1b[>1u\x1b[<u", nullptr, "\x1b[<99u"},
      {"\x1b[=5;1u", "\x1b[<99u", nullptr},
      {"\x1b[>4;2m", "\x1b[>4m", nullptr},
      {"\x1b[>4;2m\x1b[>4;0m", nullptr, "\x1b[>4m"},
      {"\x1b[?5h", "\x1b[?5l", nullptr},
      {"\x1b[?3h", "\x1b[?3l", nullptr},
      {"\x1b[20h", "\x1b[20l", nullptr},
      {"\x1b]4;1;rgb:ff/00/00\x1b\\", "\x1b]104\x1b\\", nullptr},
      {"\x1b]4;1;?\x07", nullptr, "\x1b]104"},
      {"\x1b]4;1;#ff0000\x07\x1b]104\x07", nullptr, "\x1b]104"},
      {"\x1b]11;#202020\x07", "\x1b]111\x1b\\", "\x1b]110"},
      {"\x1b]10;red;blue\x07", "\x1b]111\x1b\\", nullptr},
      {"\x1b]12;?\x07", nullptr, "\x1b]112"},
      {"\x1b[?1049h\x1b[?2004h\x1b" "c", nullptr, "\x1b[?2004l"},
      {"\x1b[5 q", "\x1b[2 q", nullptr},
      {"\x1b[5 q\x1b[2 q", nullptr, " q"},
      {"\x1b[ q", "\x1b[2 q", nullptr},
      {"\x1b[4 q", nullptr, " q", -1},
      {"\x1b[6 q\x1b" "c", nullptr, " q"},
      {"\x1b[?25l\x1b[5\"q", nullptr, " q"},
      // The alternate screen, left as it was entered; nothing on the main one.
      {"\x1b[?47h", "\x1b[?47l", "\x1b[?1049l"},
      {"\x1b[?1047h", "\x1b[?1047l", "\x1b[?1049l"},
      {"\x1b[?1049h", "\x1b[?1049l", "\x1b[?47l"},
      {"\x1b[?47h\x1b[?47l", nullptr, "\x1b[?47l"},
      {"\x1b[?1049h\x1b[?1049l", nullptr, "\x1b[?1049l"},
      // A RIS on the alternate screen: some terminals stay on it.
      {"\x1b[?1049h\x1b" "c", "\x1b[?47l", "\x1b[?1049l"},
      {"\x1b[?5h\x1b" "c", nullptr, "\x1b[?5l"},
      {"\x1b[?69h\x1b[5;40s", "\x1b[?69l", nullptr},
      {"\x1b[?2026h", "\x1b[?2026l", nullptr},
      {"\x1b[?2026h\x1b[?2026l", nullptr, "\x1b[?2026l"},
      {"\x1b[?8l", "\x1b[?8h", nullptr},
      {"\x1b[?8l\x1b[?8h", nullptr, "\x1b[?8h"},
  };
  for (const Case& c : cases) {
    ScreenModel model;
    model.Start(25, 80);
    model.Feed(c.Output, std::strlen(c.Output));
    const std::string tidy = model.Tidy(c.UserStyle);
    const std::string what = testing::PrintToString(c.Output);
    // Put back once, the modes are the terminal's own again.
    const std::string again = model.Tidy(c.UserStyle);
    if (c.Reset != nullptr) {
      EXPECT_NE(tidy.find(c.Reset), std::string::npos) << what;
      EXPECT_EQ(again.find(c.Reset), std::string::npos) << what;
    }
    if (c.Absent != nullptr) {
      EXPECT_EQ(tidy.find(c.Absent), std::string::npos) << what;
    }
  }
}

// The screen the copy shows after the tidy-up, where libvterm alone went
// another way than terminals: CSI ? 47 h (libvterm ignores it), reverse
// video through a RIS (libvterm keeps it), a RIS on the alternate screen.
TEST(ScreenModel, TheCopyFollowsTheAlternateScreensAndRisAsTerminalsDo) {
  struct Case {
    const char* Output;
    const char* Row0;  // after the tidy-up
    const char* Row1;
    bool Diverged;
  } cases[] = {
      {"main screen text\r\n\x1b[?47hALT SCREEN TEXT\r\n", "main screen text", "", false},
      {"main\r\n\x1b[?47hALT\x1b[?47lback", "main", "   back", false},
      {"main\r\n\x1b[?1047hALT\r\n", "main", "", false},
      {"text\r\n\x1b[?5h\x1b" "c", "", "", false},
      {"main\r\n\x1b[?1049hALT\x1b[?5h\x1b" "cx", "x", "", true},
  };
  for (const Case& c : cases) {
    const std::string what = testing::PrintToString(c.Output);
    ScreenModel model;
    model.Start(5, 40);
    model.Feed(c.Output, std::strlen(c.Output));
    EXPECT_EQ(model.TakeDiverged(), c.Diverged) << what;
    (void)model.Tidy(/*cursorStyle=*/-1);
    HandoverScreen s;
    model.Snapshot(s);
    EXPECT_EQ(SnapshotRowText(s, 0), c.Row0) << what;
    EXPECT_EQ(SnapshotRowText(s, 1), c.Row1) << what;
    for (const OriginalCell& o : s.Originals) {
      ASSERT_EQ(o.Pen.Style & kStyleReverse, 0) << what;
    }
    EXPECT_FALSE(model.AltScreen) << what;
  }
}

// Where terminals read the same bytes differently, the copy says it may
// differ from the screen (the next menu then draws the whole screen from
// it); ordinary output does not.
TEST(ScreenModel, BytesTerminalsReadDifferentlyMarkTheCopy) {
  struct Case {
    std::string Output;
    bool Diverged;
  } cases[] = {
      {"plain \xc3\xa9 \xe5\xad\x97 \x1b[1;31mred\x1b[m\r\n", false},
      {"\x1b]0;title\x07\x1bPq#0~\x1b\\\x1b[5;10H\x1b[2J", false},
      {"a\xff" "b", true},                          // no UTF-8: U+FFFD here, dropped by tmux
      {"a\x80" "b", true},
      {"a\x9b" "1mb", true},                        // an 8-bit C1 control
      {"a\xc2\x9b" "1mb", true},                   // a C1 control in UTF-8
      {"a\xe5\xad\r\n", true},                      // a character cut short
      {"abcdef\x1b[2147483648Dx", true},             // kept to 65535 here, ignored by tmux
      {"\x1b[3;2147483648mX", true},
      {"a\x1bPq#1\x18" "vis\x1b\\b", true},       // a DCS ended by CAN: tmux reads on
      {"a\x1bPq#1\x1a" "vis\x1b\\b", true},
      {"\xf4\x8f\xbf\xbf", true},                   // U+10FFFF: no width
  };
  for (const Case& c : cases) {
    ScreenModel model;
    model.Start(5, 20);
    model.Feed(c.Output.data(), c.Output.size());
    EXPECT_EQ(model.TakeDiverged(), c.Diverged) << testing::PrintToString(c.Output);
    EXPECT_FALSE(model.TakeDiverged()) << "taken once";
  }
}

}  // namespace
