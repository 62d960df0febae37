// The feed plan leaves out only what cannot change the screen: a screen fed
// the planned bytes ends exactly like one fed every byte.
#include "screen_copy/feed_plan.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vterm.h>

#include "screen_copy/utf8_sanitizer.h"
#include "screen_copy/char_widths.h"

namespace {

struct Screen {
  VTerm* Term;
  VTermScreen* Cells;
  Screen(int rows, int cols) {
    Term = vterm_new(rows, cols);
    vterm_set_utf8(Term, 1);
    Cells = vterm_obtain_screen(Term);
    vterm_screen_enable_altscreen(Cells, 1);
    vterm_screen_reset(Cells, 1);
  }
  ~Screen() { vterm_free(Term); }
  // Through the filter the screen copy uses, as it does.
  void Feed(const std::string& s) {
    std::string passed;
    Filter.Apply(s.data(), s.size(), passed);
    vterm_input_write(Term, passed.data(), passed.size());
  }
  Utf8Sanitizer Filter;
  // Every cell (characters, width, every attribute, colours) and the cursor.
  std::string Dump(int rows, int cols) const {
    auto colour = [](const VTermColor& c) {
      std::string out = std::to_string(c.type) + ".";
      if (VTERM_COLOR_IS_RGB(&c)) {
        return out + std::to_string(c.rgb.red) + "/" + std::to_string(c.rgb.green) + "/" +
               std::to_string(c.rgb.blue);
      }
      return out + std::to_string(c.indexed.idx);
    };
    std::string out;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        VTermScreenCell cell;
        vterm_screen_get_cell(Cells, VTermPos{r, c}, &cell);
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
          out += std::to_string(cell.chars[i]) + ",";
        }
        const VTermScreenCellAttrs& a = cell.attrs;
        out += "w" + std::to_string(cell.width) + "b" + std::to_string(a.bold) + "u" +
               std::to_string(a.underline) + "i" + std::to_string(a.italic) + "k" +
               std::to_string(a.blink) + "r" + std::to_string(a.reverse) + "s" +
               std::to_string(a.strike) + "o" + std::to_string(a.font) + "d" +
               std::to_string(a.dwl) + std::to_string(a.dhl) + "f" + colour(cell.fg) + "g" +
               colour(cell.bg) + " ";
      }
      out += "\n";
    }
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(Term), &pos);
    out += "cursor " + std::to_string(pos.row) + "," + std::to_string(pos.col);
    return out;
  }
};

// Feeds `stream` in pieces cut at `cuts` as the screen copy does: each
// piece made well-formed (by the screen's filter), then through the plan;
// returns the number of bytes fed.
size_t FeedPlanned(Screen& s, const std::string& stream, const std::vector<size_t>& cuts, int rows) {
  FeedTracker tracker;
  size_t fed = 0, from = 0;
  std::vector<size_t> ends = cuts;
  ends.push_back(stream.size());
  for (size_t end : ends) {
    if (end < from) continue;
    std::string clean;
    s.Filter.Apply(stream.data() + from, end - from, clean);
    std::vector<FeedRange> ranges;
    PlanFeed(tracker, clean.data(), clean.size(), rows, ranges);
    size_t last = 0;
    for (const FeedRange& r : ranges) {
      EXPECT_GE(r.Start, last) << "ranges out of order";
      EXPECT_LE(r.Start + r.Length, clean.size());
      last = r.Start + r.Length;
      vterm_input_write(s.Term, clean.data() + r.Start, r.Length);
      fed += r.Length;
    }
    from = end;
  }
  return fed;
}

TEST(PlanFeed, BulkTextIsLeftOutAndTheScreenIsTheSame) {
  std::string stream;
  for (int i = 0; i < 2000; ++i) {
    stream += "\x1b[3" + std::to_string(i % 8) + "mline " + std::to_string(i) + "\x1b[0m tail\r\n";
  }
  // A pen set inside text that scrolls away still shows on what follows.
  stream += "\x1b[3;4;9m";
  for (int i = 0; i < 20; ++i) stream += "gone\r\n";
  stream += "\x1b[1mlast";
  Screen all(5, 20), planned(5, 20);
  all.Feed(stream);
  size_t fed = FeedPlanned(planned, stream, {1000, 1001, 50000}, 5);
  EXPECT_EQ(all.Dump(5, 20), planned.Dump(5, 20));
  EXPECT_LT(fed, stream.size() / 4);
}

TEST(PlanFeed, StateChangesAreKept) {
  // Each stream leaves state that a plain text run would not undo: the
  // margins, the alternate screen, a saved cursor, the character set, a
  // pen set by an SGR with a C1 control inside (which is dropped).
  const char* prefixes[] = {"\x1b[2;4r", "\x1b[?1049h", "\x1b" "7", "\x1b(0", "\x0e",
                            "\x1b[4h", "\x1b[?6h\x1b[2;3r", "\xc2\x9b" "2;3r", "\x1b[3\xc2\x85" "1m"};
  for (const char* prefix : prefixes) {
    std::string stream = std::string("start\r\n") + prefix;
    for (int i = 0; i < 40; ++i) stream += "row " + std::to_string(i) + "\r\n";
    stream += "\x1b[?1049l\x1b" "8end";
    Screen all(5, 20), planned(5, 20);
    all.Feed(stream);
    FeedPlanned(planned, stream, {3, 9}, 5);
    EXPECT_EQ(all.Dump(5, 20), planned.Dump(5, 20)) << prefix;
  }
}

TEST(PlanFeed, RandomStreamsCutAnywhere) {
  const char* tokens[] = {
      "word", "é", "漢字", "\r\n", "\r\n", "\r\n", "\r\n", "\n", "\r", "\t", "\b", "\a",
      "\x1b[31m", "\x1b[0m", "\x1b[1;44m", "\x1b[38;5;200m", "\x1b[m", "\x1b[4:3m",
      "\x1b[3;7H", "\x1b[2J", "\x1b[K", "\x1b[2;4r", "\x1b[r", "\x1b[;r", "\x1b[?1049h",
      "\x1b[?1049l", "\x1b" "7", "\x1b" "8", "\x1b[s", "\x1b[u", "\x1b]0;title\a",
      "\x1b]2;t\x1b\\", "\x1b[?25l", "\x1b(0", "\x1b(B", "\x0e", "\x0f", "\x1b[4h", "\x1b[4l",
      "\x1b" "c", "\x1b[!p", "\x1b[3\r1m", "\x1b[1", "\x1b", "\x1b[?7l", "\x1b[?7h", "\x1bM",
      "\x1b[5S", "\x1b[2T", "\x1b[L", "\x1b[P", "\x1b[10@", "\x1bP1$r\x1b\\", "\x18", "\x7f",
      "\xc2\x85", "\xc2", "0123456789012345678901234567890", "\x1b[3;9m", "\x1b[5;21m",
      "\x1b[11m", "\x1b[23;24;25;29m", "\x1b[38;2;1;2;3m", "\x1b[48:5:17m", "\x1b#6"};
  std::mt19937 random(7);
  const size_t count = sizeof tokens / sizeof tokens[0];
  for (int round = 0; round < 1000; ++round) {
    std::string stream;
    int length = 50 + static_cast<int>(random() % 400);
    for (int i = 0; i < length; ++i) {
      // Runs of lines, so that the plan has text to leave out.
      if (random() % 6 == 0) {
        for (int k = static_cast<int>(random() % 30); k > 0; --k) stream += "text line\r\n";
      }
      stream += tokens[random() % count];
    }
    std::vector<size_t> cuts;
    for (int k = static_cast<int>(random() % 5); k > 0; --k) cuts.push_back(random() % stream.size());
    std::sort(cuts.begin(), cuts.end());
    Screen all(4, 12), planned(4, 12);
    all.Feed(stream);
    FeedPlanned(planned, stream, cuts, 4);
    // The same text afterwards shows the same pen and modes.
    all.Feed("\x1b[Hprobe\r\nXY");
    planned.Feed("\x1b[Hprobe\r\nXY");
    ASSERT_EQ(all.Dump(4, 12), planned.Dump(4, 12)) << "round " << round;
  }
}

// What libvterm is given for character c.
std::string Sent(uint32_t c) {
  std::string out;
  AppendForLibvterm(c, out);
  return out;
}

TEST(Utf8Sanitizer, WellFormedOutEvenWhenCut) {
  const std::string bad = "\xef\xbf\xbd";
  struct Case {
    std::vector<std::string> Pieces;
    std::string Passed;
  } cases[] = {
      {{"a\xc2\x85" "b"}, "ab"},                     // C1 dropped
      {{"a\xc2", "\x9b" "b"}, "ab"},
      {{"\xc2\xa9\xc2"}, "\xc2\xa9"},               // the cut character is held
      {{"\xc2", "", "\xa9"}, "\xc2\xa9"},
      {{"\xe6\xbc", "\xa2x"}, "\xe6\xbc\xa2x"},
      {{"\xc2\txy"}, bad + "\txy"},                 // broken off by a control
      {{"\xe6\xbc\x1b[m"}, bad + "\x1b[m"},
      {{"\x80\xff" "a"}, bad + bad + "a"},           // stray and impossible bytes
      {{"\xc2\xc2\x80"}, bad},
      // Marks libvterm takes for wide: only their stand-ins reach it.
      {{"A\xe3\x80\xad" "B"}, "A" + Sent(0x302D) + "B"},
      {{"\xe3\x80", "\xaa\xe3\x82\x99\xe3\x82\x9a"}, Sent(0x302A) + Sent(0x3099) + Sent(0x309A)},
      {{"\xe3\x80\xa9\xe3\x80\xb0\xe3\x82\x9b"}, "\xe3\x80\xa9\xe3\x80\xb0\xe3\x82\x9b"},  // their neighbours pass
  };
  for (const Case& c : cases) {
    Utf8Sanitizer f;
    std::string all, part;
    for (const std::string& p : c.Pieces) {
      f.Apply(p.data(), p.size(), part);
      all += part;
    }
    EXPECT_EQ(all, c.Passed);
  }
  // The stream that made libvterm write outside its buffers.
  Screen s(4, 12);
  s.Feed("\x1b[4h\xc2\x85o");
  // And the one that made it write through a null pointer on two columns.
  Screen narrow(1, 2);
  narrow.Feed("A\xe3\x80\xad");
}

}  // namespace
