// The paste reader as a table of reads, each with the time since its bytes
// came: the end marker whole or cut between reads, the end that never
// comes (a second without a byte), the size bound (the rest dropped, never
// keys), the first line kept, control characters and key sequences left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/paste_reader.h"

namespace {

struct Read {
  std::string Bytes;  // what this read brings, behind what was left
  int ElapsedMs;      // since the last byte came, when the reader is asked
};

struct Outcome {
  bool Open = true;       // the paste still open after the last read
  int TextAt = -1;        // the read after which the text went to the menu
  std::string Text;       // CP895
  bool Cut = false;
  std::string Rest;       // bytes not taken: keys again
};

// Feeds the reads as the console does: each read's bytes behind what the
// reader left, then asks it once.
Outcome Feed(const std::vector<Read>& reads) {
  PasteReader reader;
  KeyDecoder keys;
  reader.Begin();
  Outcome o;
  std::string pending;
  for (size_t i = 0; i < reads.size(); ++i) {
    pending += reads[i].Bytes;
    const size_t used =
        reader.Take(reinterpret_cast<const uint8_t*>(pending.data()), pending.size(), reads[i].ElapsedMs);
    EXPECT_LE(used, pending.size());
    pending.erase(0, used);
    if (reader.TakeTextDue()) {
      EXPECT_EQ(o.TextAt, -1) << "the text went to the menu twice";
      o.TextAt = static_cast<int>(i);
      const PasteText p = reader.Text(keys);
      o.Text.assign(reinterpret_cast<const char*>(p.Chars), p.Len);
      o.Cut = p.Cut;
    }
  }
  o.Open = reader.Open();
  o.Rest = pending;
  return o;
}

const std::string kEnd = "\x1b[201~";

TEST(PasteReader, EndsAtItsEndMarkerOrAfterASecondWithoutAByte) {
  struct Case {
    const char* Name;
    std::vector<Read> Reads;
    Outcome Expected;
  } cases[] = {
      {"marker", {{"ab" + kEnd + "z", 0}}, {false, 0, "ab", false, "z"}},
      {"marker cut between reads", {{"ab\x1b[20", 0}, {"1~z", 0}}, {false, 1, "ab", false, "z"}},
      {"marker cut, a pause short of the bound", {{"ab\x1b[2", 0}, {"", 999}, {"01~", 0}},
       {false, 2, "ab", false, ""}},
      {"no end: still open short of the bound", {{"ab", 0}, {"", 999}}, {true, -1, "", false, ""}},
      {"no end: a second without a byte ends it", {{"ab", 0}, {"", 999}, {"", 1000}},
       {false, 2, "ab", false, ""}},
      // What looked like the marker's start is text after all, and dropped
      // as the sequence it begins.
      {"no end, a cut marker left", {{"ab\x1b[20", 0}, {"", 1000}}, {false, 1, "ab", true, ""}},
      {"an empty paste", {{kEnd, 0}}, {false, 0, "", false, ""}},
      // A start inside a paste is its text (dropped as a sequence), not a
      // second paste.
      {"a start inside", {{"a\x1b[200~b" + kEnd, 0}}, {false, 0, "ab", true, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Outcome o = Feed(c.Reads);
    EXPECT_EQ(o.Open, c.Expected.Open);
    EXPECT_EQ(o.TextAt, c.Expected.TextAt);
    EXPECT_EQ(o.Text, c.Expected.Text);
    EXPECT_EQ(o.Cut, c.Expected.Cut);
    EXPECT_EQ(o.Rest, c.Expected.Rest);
  }
}

// At kPasteMaxBytes the text goes to the menu at once; the rest is taken
// and dropped up to the end marker (or a pause), so none of it is keys.
TEST(PasteReader, APasteTooLongGoesToTheMenuAndItsRestIsDropped) {
  const std::string big = "first\r" + std::string(kPasteMaxBytes, 'x');
  Outcome o = Feed({{big, 0}, {"\r\nrm -rf x\r" + kEnd + "k", 0}});
  EXPECT_EQ(o.TextAt, 0) << "the text once the bound is reached";
  EXPECT_EQ(o.Text, "first");
  EXPECT_TRUE(o.Cut);
  EXPECT_FALSE(o.Open);
  EXPECT_EQ(o.Rest, "k") << "only what follows the end is keys";

  o = Feed({{std::string(kPasteMaxBytes + 10, 'y'), 0}, {"more\r", 0}, {"", 1000}});
  EXPECT_EQ(o.TextAt, 0);
  EXPECT_EQ(o.Text, std::string(255, 'y'));
  EXPECT_FALSE(o.Open) << "ended by the pause";
  EXPECT_EQ(o.Rest, "");
}

// Control characters are no text of an Item: each is dropped, an ESC with
// the key or sequence it begins, and the paste says so (one bell). The
// CP895 glyphs of the control codes (☺ is code 01h) are text like any
// other character; the line ends at CR, LF or NUL as before.
TEST(PasteReader, ControlCharactersAreLeftOut) {
  struct Case {
    const char* Name;
    std::string Bytes;
    std::string Text;
    bool Cut;
  } cases[] = {
      {"plain", "echo \xc3\xa1 ok", "echo \xa0 ok", false},
      {"glyphs of control codes", "\xe2\x98\xba\xe2\x86\x90x", "\x01\x1bx", false},
      {"ESC, ^C, ^R", "a\x1b" "b\x03" "c\x12" "d", "acd", true},  // ESC b: Alt+B, both bytes
      {"keys typed into an open paste", "ab\x1b[B\x1b[A\x1bOP\x1b[1;5D" "c", "abc", true},
      {"a mouse report", "a\x1b[<0;5;3M" "b", "ab", true},
      {"ESC before a letter outside ASCII", "a\x1b\xc3\xa1", "a\xa0", true},
      {"a lone ESC at the end", "ab\x1b", "ab", true},
      {"Tab, Backspace, DEL, BEL", "a\tb\bc\x7f" "d\x07", "abcd", true},
      {"C1 controls in UTF-8", "a\xc2\x9b" "1m\xc2\x85" "b\xc2\xa0", "a1mb\xff", true},
      {"an invalid byte is a ?", "a\xff" "b", "a?b", false},
      {"the first line only", "one\r\ntwo", "one", true},
      {"up to a NUL", std::string("ef\0gh", 5), "ef", true},
      {"a colour sequence", "\x1b[31mred\x1b[m", "red", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Outcome o = Feed({{c.Bytes + kEnd, 0}});
    EXPECT_EQ(o.Text, c.Text);
    EXPECT_EQ(o.Cut, c.Cut);
  }
}

}  // namespace
