// The terminal's questions as a table: what is asked, the replies as they
// come (with the time), which are taken as answers, and what they told.
#include "terminal/terminal_questions.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// One step: a reply (decoded as the callers decode it) at a time, and
// whether it is taken; or "plain" (the plain cursor question is wanted and
// sent), or "fence" (asked, with Bytes the bytes it sends).
struct Step {
  const char* Do;
  long long At;
  bool Taken;            // a reply: taken; "plain": wanted
  const char* Bytes = nullptr;  // "fence": what is sent
};

struct Case {
  const char* What;
  uint32_t Asked;
  int LateMs;
  std::vector<Step> Steps;
  // At the end (at the last step's time):
  bool CursorKnown;
  int Row, Col;
  bool StatusAnswers;
  bool Awaiting;
};

const Case kCases[] = {
    {"a marked report, then DA1", kAskCursor, 5000,
     {{"\x1b[?7;12;1R", 10, true}, {"\x1b[?62;22c", 11, true}}, true, 6, 11, false, false},
    {"a plain report before DA1 (the \"?\" read as none)", kAskCursor, 5000,
     {{"\x1b[7;12R", 10, true}, {"\x1b[?62;22c", 11, true}}, true, 6, 11, false, false},
    {"DA1 first: the plain question, then its report", kAskCursor, 5000,
     {{"\x1b[?62;22c", 10, true}, {"plain", 10, true}, {"\x1b[7;12R", 12, true}, {"\x1b[?62;22c", 13, true}},
     true, 6, 11, false, false},
    {"DA1 twice with no report: the cursor is given up", kAskCursor, 5000,
     {{"\x1b[?62;22c", 10, true}, {"plain", 10, true}, {"\x1b[?62;22c", 12, true}, {"plain", 12, false},
      {"\x1b[?7;12R", 13, false}},
     false, 0, 0, false, false},
    {"a plain report after DA1 is Ctrl-F3", kAskCursor, 5000,
     {{"\x1b[?3;4R", 10, true}, {"\x1b[?62;22c", 11, true}, {"\x1b[1;5R", 12, false}}, true, 2, 3, false, false},
    {"a second report is no answer", kAskCursor, -1,
     {{"\x1b[7;12R", 10, true}, {"\x1b[3;3R", 11, false}}, true, 6, 11, false, true},
    {"DSR 5 answered before DA1: it can fence", kAskCursor | kAskStatus, 5000,
     {{"\x1b[?1;1R", 10, true}, {"\x1b[0n", 11, true}, {"\x1b[?62;22c", 12, true}, {"\x1b[0n", 13, false}},
     true, 0, 0, true, false},
    {"DSR 5 not answered: DA1 fences", kAskCursor | kAskStatus, 5000,
     {{"\x1b[?1;1R", 10, true}, {"\x1b[?62;22c", 12, true}, {"fence", 20, true, "\x1b[c"},
      {"\x1b[?4;4R", 21, true}, {"\x1b[1;5R", 22, false}, {"\x1b]11;rgb:0/0/0\x07", 23, true},
      {"\x1b[?62;22c", 24, true}, {"\x1b[?62;22c", 25, false}},
     true, 0, 0, false, false},
    {"DSR 5 answered: DSR 5 fences, what comes before it is taken", kAskCursor | kAskStatus, 5000,
     {{"\x1b[?1;1R", 10, true}, {"\x1b[0n", 11, true}, {"\x1b[?62;22c", 12, true}, {"fence", 20, true, "\x1b[5n"},
      {"\x1b[?62;22c", 21, true}, {"\x1b[8;25;80t", 22, true}, {"\x1b[0n", 23, true}, {"\x1b[0n", 24, false}},
     true, 0, 0, true, false},
    {"a fence's answers are due only so long", kAskCursor, 5000,
     {{"\x1b[?1;1R", 10, true}, {"\x1b[?62;22c", 12, true}, {"fence", 20, true, "\x1b[c"},
      {"\x1b[?62;22c", 20 + 2001, false}},
     true, 0, 0, false, false},
    {"the start's answers are due only so long", kAskCursor | kAskStatus, 5000,
     {{"\x1b[0n", 5001, false}, {"\x1b[?7;12R", 5002, false}, {"\x1b[?62;22c", 5003, false}},
     false, 0, 0, false, false},
    {"without a limit, however late", kAskCursor, -1,
     {{"\x1b[?7;12R", 100000, true}, {"\x1b[?62;22c", 100001, true}}, true, 6, 11, false, false},
    {"nothing asked, nothing taken", 0, 5000,
     {{"\x1b[?7;12R", 10, false}, {"\x1b[?62;22c", 11, false}, {"\x1b[0n", 12, false}}, false, 0, 0, false, false},
    {"keys are no answers", kAskCursor, 5000, {{"\x1b[A", 10, false}, {"\x1b[24~", 11, false}}, false, 0, 0, false,
     true},
};

TEST(TerminalQuestions, RulesAsATable) {
  for (const Case& c : kCases) {
    TerminalQuestions q;
    const std::string asked = q.Ask(c.Asked, 0, c.LateMs);
    EXPECT_EQ(asked.empty(), c.Asked == 0) << c.What;
    if (c.Asked != 0) {
      EXPECT_EQ(asked.substr(asked.size() - 3), "\x1b[c") << c.What << ": DA1 last";
    }
    long long now = 0;
    for (const Step& s : c.Steps) {
      now = s.At;
      const std::string what = std::string(c.What) + ", at " + std::to_string(s.At) + ": " + (s.Do + 1);
      if (std::strcmp(s.Do, "plain") == 0) {
        EXPECT_EQ(q.PlainCursorWanted(), s.Taken) << what;
        if (q.PlainCursorWanted()) {
          EXPECT_EQ(q.AskPlainCursor(), "\x1b[6n\x1b[c") << what;
        }
      } else if (std::strcmp(s.Do, "fence") == 0) {
        EXPECT_EQ(q.AskFence(s.At, 2000), s.Bytes) << what;
      } else {
        const KeyDecode d = DecodeReply(reinterpret_cast<const uint8_t*>(s.Do), std::strlen(s.Do));
        EXPECT_EQ(q.Take(d, s.At), s.Taken) << what;
      }
    }
    EXPECT_EQ(q.CursorKnown(), c.CursorKnown) << c.What;
    if (c.CursorKnown) {
      EXPECT_EQ(q.CursorRow(), c.Row) << c.What;
      EXPECT_EQ(q.CursorCol(), c.Col) << c.What;
    }
    EXPECT_EQ(q.StatusAnswers(), c.StatusAnswers) << c.What;
    EXPECT_EQ(q.Awaiting(now), c.Awaiting) << c.What;
  }
}

// What is asked, in the order terminals answer: the mode, the cursor, the
// status, then DA1; the mode's answer once.
TEST(TerminalQuestions, AsksInOrderAndTakesTheModeOnce) {
  TerminalQuestions q;
  EXPECT_EQ(q.Ask(kAskMode | kAskCursor | kAskStatus, 0, -1, 1036), "\x1b[?1036$p\x1b[?6n\x1b[5n\x1b[c");
  EXPECT_TRUE(q.CursorDue(0));
  EXPECT_FALSE(q.Take(DecodeReply(reinterpret_cast<const uint8_t*>("\x1b[?1037;1$y"), 11), 1));  // another mode
  EXPECT_TRUE(q.Take(DecodeReply(reinterpret_cast<const uint8_t*>("\x1b[?1036;3$y"), 11), 1));
  EXPECT_TRUE(q.ModeKnown());
  EXPECT_EQ(q.ModeValue(), 3);
  EXPECT_FALSE(q.Take(DecodeReply(reinterpret_cast<const uint8_t*>("\x1b[?1036;2$y"), 11), 2));
  EXPECT_EQ(q.ModeValue(), 3);
  // The cursor given up (the caller will not ask again): no more due for it.
  EXPECT_TRUE(q.Take(DecodeReply(reinterpret_cast<const uint8_t*>("\x1b[?62c"), 6), 3));
  EXPECT_TRUE(q.PlainCursorWanted());
  q.GiveUpCursor();
  EXPECT_FALSE(q.CursorDue(3));
  EXPECT_FALSE(q.Due(3));
}

// The string questions (cursor style, background, cursor colour) as a
// table: the replies as they come, taken or not, and what they told.
struct StringCase {
  const char* What;
  uint32_t Asked;
  std::vector<Step> Steps;  // replies only
  // At the end:
  int Style;                // -1: not known
  long long Background;     // 0xRRRRGGGGBBBB, -1: not known
  long long CursorColour;   // the same
  bool StringsDue;
};

constexpr uint32_t kAllStrings = kAskCursorStyle | kAskBackground | kAskCursorColour;

long long Packed(const TerminalColour& c) {
  return static_cast<long long>(c.R) << 32 | static_cast<long long>(c.G) << 16 | c.B;
}

const StringCase kStringCases[] = {
    {"xterm's answers, ST and BEL", kAllStrings,
     {{"\x1bP1$r2 q\x1b\\", 10, true}, {"\x1b]11;rgb:ffff/ffff/ffff\x1b\\", 10, true},
      {"\x1b]12;rgb:0000/0000/0000\x07", 10, true}, {"\x1b[?64;1;2c", 11, true}},
     2, 0xFFFFFFFFFFFFLL, 0, false},
    {"a terminal that answers none: DA1 ends it, a late one is no answer", kAllStrings,
     {{"\x1b[?1;2c", 10, true}, {"\x1bP1$r2 q\x1b\\", 11, false}, {"\x1b]11;rgb:0/0/0\x07", 12, false}},
     -1, -1, -1, false},
    {"the style asked alone, still due", kAskCursorStyle, {{"\x1b]12;rgb:0/0/0\x07", 10, false}}, -1, -1, -1, true},
    {"DECRQSS answered invalid, and a setting of another form", kAskCursorStyle,
     {{"\x1bP0$r\x1b\\", 10, true}, {"\x1bP1$r2 q\x1b\\", 11, false}}, -1, -1, -1, false},
    {"a steady bar; the DEC form of valid", kAskCursorStyle, {{"\x1bP0$r6 q\x1b\\", 10, true}}, 6, -1, -1, false},
    {"no style beyond 6, nor an SGR report", kAskCursorStyle,
     {{"\x1bP1$r0;1m\x1b\\", 10, true}}, -1, -1, -1, false},
    {"another DCS is no answer", kAskCursorStyle,
     {{"\x1bP1+r436f=38\x1b\\", 10, false}, {"\x1bP1$r1 q\x1b\\", 11, true}}, 1, -1, -1, false},
    {"two and one hex digits a component, each answer once", kAskBackground | kAskCursorColour,
     {{"\x1b]11;rgb:ff/aa/00\x07", 10, true}, {"\x1b]11;rgb:00/00/00\x07", 11, false},
      {"\x1b]12;rgb:f/0/8\x1b\\", 12, true}},
     -1, 0xFFFFAAAA0000LL, 0xFFFF00008888LL, false},
    {"colours in forms not read: answered, not known", kAskBackground | kAskCursorColour,
     {{"\x1b]11;rgba:ffff/ffff/ffff/ffff\x07", 10, true}, {"\x1b]12;rgb:fffff/0/0\x07", 11, true}},
     -1, -1, -1, false},
    {"the answers are due only so long", kAllStrings,
     {{"\x1bP1$r2 q\x1b\\", 5001, false}, {"\x1b]11;rgb:ff/ff/ff\x07", 5002, false}}, -1, -1, -1, false},
};

TEST(TerminalQuestions, StringAnswersAsATable) {
  for (const StringCase& c : kStringCases) {
    TerminalQuestions q;
    q.Ask(c.Asked, 0, 5000);
    long long now = 0;
    for (const Step& s : c.Steps) {
      now = s.At;
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(s.Do);
      const KeyDecode d = DecodeReply(bytes, std::strlen(s.Do));
      EXPECT_EQ(q.Take(d, s.At, bytes), s.Taken) << c.What << ", at " << s.At << ": " << (s.Do + 1);
    }
    EXPECT_EQ(q.CursorStyleKnown() ? q.CursorStyle() : -1, c.Style) << c.What;
    EXPECT_EQ(q.BackgroundKnown() ? Packed(q.Background()) : -1, c.Background) << c.What;
    EXPECT_EQ(q.CursorColourKnown() ? Packed(q.CursorColour()) : -1, c.CursorColour) << c.What;
    EXPECT_EQ(q.StringsDue(now), c.StringsDue) << c.What;
  }
  // Without its bytes a string reply tells nothing, and is no answer.
  TerminalQuestions q;
  q.Ask(kAskCursorStyle, 0, -1);
  const char* reply = "\x1bP1$r2 q\x1b\\";
  EXPECT_FALSE(q.Take(DecodeReply(reinterpret_cast<const uint8_t*>(reply), std::strlen(reply)), 1));
  EXPECT_TRUE(q.StringsDue(1));
}

// Every question in the order it goes out, DA1 last; the Linux console
// alone is not asked the strings.
TEST(TerminalQuestions, AllTheQuestionsInOrder) {
  TerminalQuestions q;
  EXPECT_EQ(q.Ask(kAskMode | kAskCursor | kAskStatus | kAllStrings, 0, -1, 1036),
            "\x1b[?1036$p\x1b[?6n\x1b[5n\x1bP$q q\x1b\\\x1b]11;?\x1b\\\x1b]12;?\x1b\\\x1b[c");
  for (const char* term : {"xterm-256color", "rxvt-unicode-256color", "tmux-256color", "xterm-kitty", "vte"}) {
    EXPECT_TRUE(TakesStringQuestions(term)) << term;
  }
  EXPECT_FALSE(TakesStringQuestions("linux"));
  EXPECT_FALSE(TakesStringQuestions("linux-16color"));
}

}  // namespace
