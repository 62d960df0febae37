// The one reader of terminal bytes as a table: bytes in, tokens out, the
// same wherever the bytes are cut between two feeds.
#include "terminal/escape_tokenizer.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string Hex(uint8_t b) {
  char s[8];
  std::snprintf(s, sizeof s, "%02x", b);
  return s;
}

// A CSI or escape sequence as it was read: marker, parameters (each
// number, "-" for an empty one, "..." for those not kept), intermediates.
std::string Described(const EscapeSequence& s, bool csi) {
  std::string out;
  if (csi) {
    if (s.Marker != 0) out += s.Marker;
    const int kept = s.Count < kTokenMaxParams ? s.Count : kTokenMaxParams;
    for (int k = 0; k < kept; ++k) {
      if (k > 0) out += s.Separators[k - 1];
      out += s.Has(k) ? std::to_string(s.Values[k]) : "-";
    }
    if (s.Count > kTokenMaxParams) out += "...(" + std::to_string(s.Count) + ")";
  }
  out.append(s.Inter, static_cast<size_t>(s.InterCount < 2 ? s.InterCount : 2));
  if (s.Malformed) out += "!";
  return out;
}

// The tokens of `bytes` fed in two pieces cut at `cut`, one per line; runs
// of text or string body cut in two are told as one.
std::string Tokens(const std::string& bytes, size_t cut) {
  EscapeTokenizer reader;
  std::string out, run;
  char runKind = 0;
  auto flush = [&] {
    if (runKind != 0) out += std::string(1, runKind) + "(" + run + ") ";
    runKind = 0;
    run.clear();
  };
  for (int piece = 0; piece < 2; ++piece) {
    const size_t from = piece == 0 ? 0 : cut, to = piece == 0 ? cut : bytes.size();
    reader.Feed(bytes.data() + from, to - from);
    EscapeToken t;
    while (reader.Next(t)) {
      const std::string body = bytes.substr(from + t.Start, t.End - t.Start);
      if (t.Kind == TokenKind::Text || t.Kind == TokenKind::StringData) {
        const char kind = t.Kind == TokenKind::Text ? 'T' : 'D';
        if (runKind != kind) flush();
        runKind = kind;
        run += body;
        continue;
      }
      flush();
      switch (t.Kind) {
        case TokenKind::Control: out += (t.Inside ? "c" : "C") + Hex(t.Byte) + " "; break;
        case TokenKind::Escape: out += "ESC(" + Described(reader.Sequence(), false) + std::string(1, t.Byte) + ") "; break;
        case TokenKind::Csi: out += "CSI(" + Described(reader.Sequence(), true) + std::string(1, t.Byte) + ") "; break;
        case TokenKind::StringStart: out += std::string("S") + static_cast<char>(t.Byte) + " "; break;
        case TokenKind::StringEnd: out += "E" + Hex(t.Byte) + " "; break;
        case TokenKind::Cancelled: out += "X" + Hex(t.Byte) + " "; break;
        default: break;
      }
    }
  }
  flush();
  if (reader.Open()) out += "open";
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

TEST(EscapeTokenizer, OneRuleSetCutAnywhere) {
  struct Case {
    std::string Bytes, Tokens;
  } cases[] = {
      // Text, with UTF-8 as it comes, and C0 controls between.
      {"ab\xc3\xa9\r\n\x7f", "T(ab\xc3\xa9) C0d C0a C7f"},
      // CSI: marker, parameters with ';' and ':', empty ones, intermediates.
      {"\x1b[?25;1:2 q", "CSI(?25;1:2 q)"},
      {"\x1b[;5m\x1b[m", "CSI(-;5m) CSI(-m)"},
      {"\x1b[99999999999m", "CSI(4294967295m)"},
      {"\x1b" "7\x1b(B\x1b#8", "ESC(7) ESC((B) ESC(#8)"},
      // Malformed shapes are read to their final byte.
      {"\x1b[1?h\x1b[ 1h\x1b[1 !\"q", "CSI(1!h) CSI(- !h) CSI(1 !!q)"},
      // BEL ends an OSC string only; ST ends every string.
      {"\x1b]0;t\x07x", "S] D(0;t) E07 T(x)"},
      {"\x1bPq\x07x\x1b\\y", "SP D(q\x07x) E5c T(y)"},
      {"\x1b_a\x1b\\\x1b^b\x1b\\\x1bXc\x1b\\", "S_ D(a) E5c S^ D(b) E5c SX D(c) E5c"},
      // An ESC inside a string ends it and begins a sequence of its own.
      {"\x1b]0;t\x1b[1m", "S] D(0;t) E1b CSI(1m)"},
      // CAN and SUB cancel a sequence or a string.
      {"\x1b[1\x18m", "X18 T(m)"},
      {"\x1bPxy\x1az", "SP D(xy) E1a T(z)"},
      {"\x1b(\x18" "B", "X18 T(B)"},
      // Other controls inside a sequence are done at once.
      {"\x1b[1\n;2H", "c0a CSI(1;2H)"},
      {"\x1b\x07" "7", "c07 ESC(7)"},
      // DEL: ignored in a CSI, cancels an escape sequence.
      {"\x1b[1\x7f" "2m", "CSI(12m)"},
      {"\x1b\x7fx", "X7f T(x)"},
      // A byte from 80h cuts a sequence short and is text.
      {"\x1b[1\xc3\xa9", "Xc3 T(\xc3\xa9)"},
      // ESC inside a sequence cancels it and begins the next.
      {"\x1b\x1b[A", "X1b CSI(-A)"},
      {"\x1b[12\x1b[B", "X1b CSI(-B)"},
      // Cut at the end: open.
      {"\x1b[1;2", "open"},
      {"\x1b]0;title", "S] D(0;title) open"},
  };
  for (const Case& c : cases) {
    for (size_t cut = 0; cut <= c.Bytes.size(); ++cut) {
      EXPECT_EQ(Tokens(c.Bytes, cut), c.Tokens) << testing::PrintToString(c.Bytes) << " cut at " << cut;
    }
  }
}

// More parameters than are kept: all counted, the first ones' numbers kept.
TEST(EscapeTokenizer, ParametersBeyondTheKeptOnesAreCounted) {
  std::string bytes = "\x1b[";
  for (int k = 1; k <= 40; ++k) bytes += std::to_string(k) + (k < 40 ? ";" : "m");
  EscapeTokenizer reader;
  reader.Feed(bytes.data(), bytes.size());
  EscapeToken t;
  ASSERT_TRUE(reader.Next(t));
  EXPECT_EQ(t.Kind, TokenKind::Csi);
  EXPECT_EQ(t.End, bytes.size());
  const EscapeSequence& s = reader.Sequence();
  EXPECT_EQ(s.Count, 40);
  EXPECT_EQ(s.Number(0, 0), 1u);
  EXPECT_EQ(s.Number(kTokenMaxParams - 1, 0), static_cast<uint32_t>(kTokenMaxParams));
  EXPECT_EQ(s.Number(kTokenMaxParams, 7), 7u);  // not kept
  EXPECT_FALSE(reader.Next(t));
}

// Where the bytes of a token begun in an earlier feed are told to begin.
TEST(EscapeTokenizer, ATokenBegunEarlierSaysSo) {
  EscapeTokenizer reader;
  EscapeToken t;
  reader.Feed("ab\x1b[3", 5);
  ASSERT_TRUE(reader.Next(t));
  EXPECT_EQ(t.Kind, TokenKind::Text);
  EXPECT_FALSE(reader.Next(t));
  EXPECT_TRUE(reader.Open());
  EXPECT_EQ(reader.OpenFrom(), 2u);
  reader.Feed("1mz", 3);
  ASSERT_TRUE(reader.Next(t));
  EXPECT_EQ(t.Kind, TokenKind::Csi);
  EXPECT_TRUE(t.Earlier);
  EXPECT_EQ(t.Start, 0u);
  EXPECT_EQ(t.End, 2u);
  EXPECT_EQ(reader.Sequence().Number(0, 0), 31u);
  ASSERT_TRUE(reader.Next(t));
  EXPECT_EQ(t.Kind, TokenKind::Text);
  EXPECT_FALSE(t.Earlier);
}

}  // namespace
