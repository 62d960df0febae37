// The copy against a real terminal: output replayed through wendix in a tmux
// pane, and what the window gives back (the look-behind, Esc) compared with
// the pane's own capture before the menu, cell by cell: an alternate screen
// entered with CSI ? 47 h, reverse video and a RIS, characters newer than
// libvterm's widths, the renditions libvterm does not keep. Where tmux and
// the copy read bytes differently (no UTF-8, C1, a DCS ended by CAN, numbers
// of 2^31), the screen is drawn from the copy before the menu: no row of
// the look-behind is mixed of the two readings. The pane is read with
// capture-pane and painted into the copy's own model, so both sides are
// read alike.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/cp895.h"
#include "controller/tmux_seed.h"
#include "screen_copy/char_widths.h"
#include "screen_copy/screen_model.h"
#include "tests/support/pty_session.h"
#include "tests/support/test_files.h"

namespace {

const std::string kBin = MENU_BIN_DIR;
const std::string kFixtures = std::string(MENU_SOURCE_DIR) + "/tests/fixtures";
constexpr int kRows = 25, kCols = 80;

std::string Utf8(char32_t c) {
  std::string out;
  AppendUtf8(out, c);
  return out;
}

// A row of the output: its start, then "|" and digits in turn, so that a
// row mixed of two readings shows where they meet.
std::string Row(const std::string& start, int digits = 40) {
  std::string row = start + "|";
  for (int i = 0; i < digits; ++i) row += static_cast<char>('0' + i % 10);
  return row + "\r\n";
}

// The screen filled: a first row, then `rows` again and again up to the
// last row, so that whatever rows the window takes hold some of them.
std::string Screen(const std::string& first, const std::vector<std::string>& rows) {
  std::string out = "\x1b[H\x1b[2J" + first + "\r\n";
  for (int r = 1; r < kRows - 1; ++r) out += rows[static_cast<size_t>(r - 1) % rows.size()];
  return out;
}

enum class Expect {
  kSame,        // the look-behind is the pane before the menu
  kMainScreen,  // the look-behind is the pane's main screen before the menu
  kOneReading,  // every row reads one way across the window's edges
};

struct Case {
  const char* Name;  // for the test's name
  std::string Output;
  Expect Want;
};

std::vector<Case> Cases() {
  const std::string clear = "\x1b[H\x1b[2J";
  const std::string renditions =
      "\x1b[4:4mdotted\x1b[24m \x1b[4:5mdashed\x1b[24m \x1b[4;58:5:196mred\x1b[0m \x1b[4;58;5;27mblue\x1b[0m "
      "\x1b[4:3;58:2::10:200:30mrgb\x1b[0m \x1b[53mover\x1b[55m \x1b[2;53;4:5;58:5:9mall\x1b[0m";
  return {
      {"AlternateScreen47", clear + "main screen text\r\n\x1b[?47hALT SCREEN TEXT\r\n", Expect::kMainScreen},
      {"ReverseVideoThenRis", clear + "text\r\n\x1b[?5h\x1b" "c", Expect::kSame},
      // Each character left of where the window may be, the row behind it
      // under it.
      {"Widths",
       Screen("widths", {Row("r01 " + Utf8(U'\U0001F972')), Row("r02 " + Utf8(U'\U0001FAE0')),
                         Row("r03 a" + Utf8(U'\uD7B0')), Row("r04 a" + Utf8(U'\u2066') + "b" + Utf8(U'\u2069')),
                         Row("r05 " + Utf8(U'\U0001F600')), Row("r06 " + Utf8(U'\u5B57')),
                         Row("r07 " + Utf8(U'\u2764') + Utf8(U'\uFE0F')),
                         Row("r08 " + Utf8(U'\U0001F1E8') + Utf8(U'\U0001F1FF')),
                         Row("r09 " + Utf8(U'\u0E01') + Utf8(U'\u0E34')),
                         Row("r10 a" + Utf8(U'\u200B') + "b" + Utf8(U'\u00AD'))}),
       Expect::kSame},
      // The renditions across the middle of the screen.
      {"Renditions",
       Screen("renditions", {Row(std::string(12, ' ') + renditions, 20), Row(std::string(30, ' ') + renditions, 10)}),
       Expect::kSame},
      {"BytesReadDifferently",
       Screen("bytes", {Row("r01 \xff"), Row("r02 \x80"), Row("r03 \x9b"), Row("r04 a\x1bPq#1\x18vis\x1b\\b"),
                        Row("r05 a\x1bPq#1\x1avis\x1b\\b"), Row("r06 abcdef\x1b[2147483648Dx"),
                        Row("r07 \x1b[3;2147483648m") + "\x1b[m", Row("r08 " + Utf8(U'\U0010FFFF'))}),
       Expect::kOneReading},
  };
}

// The pane as tmux shows it, read into cells the way the copy reads output.
std::vector<OriginalCell> PaneCells(const std::string& captured) {
  TmuxPane pane;
  pane.Rows = kRows;
  pane.Cols = kCols;
  ScreenModel model;
  model.Start(kRows, kCols);
  const std::string paint = PaintPaneBytes(captured, pane);
  model.Feed(paint.data(), paint.size());
  HandoverScreen s;
  model.Snapshot(s);
  return s.Originals;
}

std::string Text(const OriginalCell& o) {
  std::string t;
  AppendCellText(o, t);
  return t;
}

std::string Describe(const OriginalCell& o) {
  auto colour = [](const CellColour& c) {
    return c.Kind == kColourDefault ? std::string("-")
                                    : c.Kind == kColourIndexed ? std::to_string(c.Value[0])
                                                               : std::to_string(c.Value[0]) + "/" +
                                                                     std::to_string(c.Value[1]) + "/" +
                                                                     std::to_string(c.Value[2]);
  };
  return "'" + Text(o) + "' w" + std::to_string(o.Width) + " style " + std::to_string(o.Pen.Style) + " u" +
         std::to_string(o.Pen.Underline) + " fg " + colour(o.Pen.Fg) + " bg " + colour(o.Pen.Bg) + " ul " +
         colour(o.Pen.UnderlineColour);
}

// The same cell as the user sees it (an erased cell and a blank alike).
bool Same(const OriginalCell& a, const OriginalCell& b) {
  if (a.Width != b.Width || !(a.Pen == b.Pen)) return false;
  for (int i = 0; i < kCellChars; ++i) {
    const uint32_t x = i == 0 && a.Chars[0] == 0 ? ' ' : a.Chars[i];
    const uint32_t y = i == 0 && b.Chars[0] == 0 ? ' ' : b.Chars[i];
    if (x != y) return false;
  }
  return true;
}

// The rows as text, for failure messages.
std::string Rows(const std::vector<OriginalCell>& cells) {
  std::string out;
  for (int r = 0; r < kRows; ++r) {
    std::string row;
    for (int c = 0; c < kCols; ++c) row += Text(cells[static_cast<size_t>(r) * kCols + c]);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    out += row + "\n";
  }
  return out;
}

// Where a row of the digits goes wrong: each digit after "|" follows the
// one before, every digit in the pen of the first. "" when it does not.
std::string MixedAt(const std::vector<OriginalCell>& cells, int row) {
  const OriginalCell* r = &cells[static_cast<size_t>(row) * kCols];
  int bar = -1;
  for (int c = 0; c < kCols && bar < 0; ++c) {
    if (r[c].Chars[0] == '|') bar = c;
  }
  if (bar < 0) return "no '|'";
  for (int c = bar + 2; c < kCols && r[c].Chars[0] >= '0' && r[c].Chars[0] <= '9'; ++c) {
    const uint32_t want = '0' + (r[c - 1].Chars[0] - '0' + 1) % 10;
    if (r[c].Chars[0] != want || !(r[c].Pen == r[bar + 1].Pen)) return "column " + std::to_string(c);
  }
  return "";
}

class WendixCopyTmuxTest : public ::testing::TestWithParam<size_t> {
 protected:
  void SetUp() override {
    if (::access("/usr/bin/tmux", X_OK) != 0) GTEST_SKIP() << "no tmux";
    Socket = "wendix-copy-" + std::to_string(::getpid());
    std::ofstream(Dir.Path + "/tmux.conf") << "set -g status off\nset -g escape-time 10\n";
    // Each case prints its bytes, says so, and waits until the pane has
    // been read before it ends.
    std::ofstream(Dir.Path + "/case.sh") << "cat \"$WENDIX_TEST_DIR/case.bin\"\n"
                                          << ": > \"$WENDIX_TEST_DIR/ready\"\n"
                                          << "i=0\n"
                                          << "while [ ! -e \"$WENDIX_TEST_DIR/go\" ] && [ $i -lt 200 ]; do\n"
                                          << "  sleep 0.05; i=$((i + 1))\n"
                                          << "done\n"
                                          << "rm -f \"$WENDIX_TEST_DIR/go\" \"$WENDIX_TEST_DIR/ready\"\n";
    std::vector<std::string> env = MenuTestEnv({"WENDIX_TEST_DIR=" + Dir.Path, "XDG_CONFIG_HOME=" + Dir.Path + "/config"});
    // The pane stays after wendix, for the screen it leaves.
    const std::string command = "'" + kBin + "/wendix' '&" + kFixtures + "/controller/copy_items.cfg'; read done";
    ASSERT_TRUE(S.Start({"/usr/bin/tmux", "-L", Socket, "-f", Dir.Path + "/tmux.conf", "new-session", command}, kRows,
                        kCols, env));
    ASSERT_TRUE(WaitPane("Quit", true, 10000)) << Tmux("capture-pane -p");
  }
  void TearDown() override {
    if (Socket.empty()) return;
    (void)Tmux("kill-server");
    const char* dir = std::getenv("TMUX_TMPDIR");
    ::unlink(((dir != nullptr ? dir : "/tmp") + std::string("/tmux-") + std::to_string(::getuid()) + "/" + Socket).c_str());
  }

  // What a tmux command of the test's server writes.
  std::string Tmux(const std::string& args) {
    FILE* f = ::popen(("/usr/bin/tmux -L " + Socket + " " + args + " 2>/dev/null").c_str(), "r");
    if (f == nullptr) return std::string();
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    ::pclose(f);
    return out;
  }
  // The pane once it has settled: two captures 150 ms apart alike (a
  // loaded machine may leave tmux behind the output for a while).
  std::vector<OriginalCell> Capture(bool mainScreen = false) {
    const std::string ask = std::string("capture-pane -p -e -N") + (mainScreen ? " -a" : "");
    std::string was = Tmux(ask);
    for (int turn = 0; turn < 20; ++turn) {
      S.Pump(150);
      const std::string now = Tmux(ask);
      if (now == was) break;
      was = now;
    }
    return PaneCells(was);
  }
  // Waits until the pane shows `text` (or no longer does), then for the
  // outside terminal to be quiet.
  bool WaitPane(const std::string& text, bool shown, int timeoutMs) {
    const bool ok = S.WaitFor([&] { return (Tmux("capture-pane -p").find(text) != std::string::npos) == shown; },
                              timeoutMs);
    S.WaitForQuiet(100, 2000);
    return ok;
  }
  bool Exists(const std::string& name) const { return ::access((Dir.Path + "/" + name).c_str(), F_OK) == 0; }

  TempDir Dir{"wendix-copy-tmux"};
  std::string Socket;
  PtySession S;
};

TEST_P(WendixCopyTmuxTest, TheLookBehindIsWhatThePaneShowed) {
  std::vector<OriginalCell> last;
  {
    const Case c = Cases()[GetParam()];
    if (std::string(c.Name) == "Widths" && !WidthTableMade()) {
      GTEST_SKIP() << "built without a UTF-8 locale: libvterm's widths";
    }
    std::ofstream(Dir.Path + "/case.bin", std::ios::binary) << c.Output;
    S.SendKeys("\x1b" "a");
    ASSERT_TRUE(S.WaitFor([&] { return Exists("ready"); }, 5000));
    S.WaitForQuiet(200, 2000);
    const std::vector<OriginalCell> before = Capture(c.Want == Expect::kMainScreen);
    std::ofstream(Dir.Path + "/go") << "";
    ASSERT_TRUE(S.WaitFor([&] { return !Exists("ready"); }, 5000));
    ASSERT_TRUE(WaitPane("Quit", true, 5000)) << Tmux("capture-pane -p");
    EXPECT_EQ(Tmux("display -p '#{alternate_on}'"), "0\n") << "the menu on the alternate screen";
    const std::vector<OriginalCell> menu = Capture();

    S.SendKeys(kKeyEsc);
    ASSERT_TRUE(WaitPane("Quit", false, 3000)) << Tmux("capture-pane -p");
    const std::vector<OriginalCell> behind = Capture();
    // Around the window, what the menu left as it was.
    int top = -1, left = -1, bottom = -1, right = -1;
    for (int i = 0; i < kRows * kCols; ++i) {
      const uint32_t ch = menu[static_cast<size_t>(i)].Chars[0];
      if (ch == 0x250C && top < 0) top = i / kCols, left = i % kCols;
      if (ch == 0x2518) bottom = i / kCols, right = i % kCols;
    }
    ASSERT_TRUE(top >= 0 && bottom > top && right > left) << Rows(menu);
    for (int i = 0; i < kRows * kCols; ++i) {
      const int r = i / kCols, col = i % kCols;
      if (r >= top && r <= bottom && col >= left && col <= right) continue;
      ASSERT_TRUE(Same(behind[static_cast<size_t>(i)], menu[static_cast<size_t>(i)]))
          << "around the window at " << r << "," << col << "\n" << Rows(behind);
    }
    if (c.Want == Expect::kOneReading) {
      for (int r = 1; r < kRows - 1; ++r) {
        EXPECT_EQ(MixedAt(behind, r), "") << "row " << r << " mixed\n" << Rows(behind);
      }
    } else {
      for (int i = 0; i < kRows * kCols; ++i) {
        ASSERT_TRUE(Same(behind[static_cast<size_t>(i)], before[static_cast<size_t>(i)]))
            << "at " << i / kCols << "," << i % kCols << ": " << Describe(behind[static_cast<size_t>(i)])
            << ", the pane showed " << Describe(before[static_cast<size_t>(i)]) << "\nbehind:\n"
            << Rows(behind) << "the pane:\n" << Rows(before);
      }
    }
    last = behind;
    S.SendKeys(" ");
    ASSERT_TRUE(WaitPane("Quit", true, 3000)) << Tmux("capture-pane -p");
  }
  // Quit gives back the screen of the last look-behind.
  S.SendKeys("\x1bq");
  ASSERT_TRUE(WaitPane("Quit", false, 5000));
  const std::vector<OriginalCell> after = Capture();
  EXPECT_EQ(Tmux("display -p '#{alternate_on}'"), "0\n");
  for (int i = 0; i < kRows * kCols; ++i) {
    ASSERT_TRUE(Same(after[static_cast<size_t>(i)], last[static_cast<size_t>(i)]))
        << "after Quit at " << i / kCols << "," << i % kCols << "\n" << Rows(after);
  }
}

INSTANTIATE_TEST_SUITE_P(Output, WendixCopyTmuxTest, ::testing::Range(size_t{0}, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& i) { return std::string(Cases()[i.param].Name); });

}  // namespace
