// What libvterm does not keep, carried through it: faint, conceal, overline,
// the dotted and dashed underlines and the underline colour, the pen
// followed across SGR forms, cursor saves, resets and strings; bytes passed
// through unchanged and cut anywhere; a tenth pen at once says so.
#include "screen_copy/rendition_carrier.h"

#include <gtest/gtest.h>
#include <string>

#include "common/original_cell.h"
#include "screen_copy/screen_model.h"
#include "tests/terminal/vterm_screen.h"

namespace {

constexpr uint8_t F = kStyleFaint, H = kStyleConceal, O = kStyleOverline;

// What the carrier gives back for a cell: the carried style, the underline
// as the copy reads it (libvterm's, unless the carrier knows better) and the
// underline colour.
struct Carried {
  uint8_t Style = 0;
  int Underline = 0;
  CellColour Colour;
};

CellColour Indexed(uint8_t n) {
  CellColour c;
  c.Kind = kColourIndexed;
  c.Value[0] = n;
  return c;
}

CellColour Rgb(uint8_t r, uint8_t g, uint8_t b) {
  CellColour c;
  c.Kind = kColourRgb;
  c.Value[0] = r;
  c.Value[1] = g;
  c.Value[2] = b;
  return c;
}

Carried ReadCell(const VtScreen& vt, const VTermScreenCell& cell) {
  const CarriedPen& pen = vt.Carried(cell);
  Carried out;
  out.Style = pen.Style;
  out.Underline = cell.attrs.underline == kUnderlineSingle && pen.Underline != 0 ? pen.Underline : cell.attrs.underline;
  out.Colour = pen.UnderlineColour;
  return out;
}

// What the cell printed as 'A' carries, with the output fed through the
// carrier in pieces of `piece` bytes (0: whole).
Carried CarriedAtA(const std::string& output, size_t piece) {
  VtScreen vt(2, 20);
  if (piece == 0) piece = output.size();
  for (size_t at = 0; at < output.size(); at += piece) vt.Feed(output.substr(at, piece));
  for (int c = 0; c < 20; ++c) {
    VTermScreenCell cell = vt.CellAt(0, c);
    if (cell.chars[0] == 'A') return ReadCell(vt, cell);
  }
  ADD_FAILURE() << "no A in the output";
  return Carried{};
}

TEST(RenditionCarrier, FollowsThePenAsATerminalDoes) {
  struct Case {
    const char* Output;
    uint8_t Style;
    int Underline = 0;
    CellColour Colour = CellColour{};
  } cases[] = {
      {"A", 0},
      {"\x1b[2mA", F},
      {"\x1b[8mA", H},
      {"\x1b[1;2;8;4mA", F | H, 1},
      {"\x1b[2;8m\x1b[22mA", H},
      {"\x1b[2;8m\x1b[28mA", F},
      {"\x1b[2;8m\x1b[mA", 0},
      {"\x1b[2;8m\x1b[0;31mA", 0},
      {"\x1b[2m\x1b[1mA", F},                      // bold leaves faint on
      {"\x1b[38;5;2mA", 0},                        // 2 and 8 as colour numbers
      {"\x1b[48;5;8mA", 0},
      {"\x1b[38;2;2;8;2;2mA", F},                  // r g b, then SGR 2
      {"\x1b[38:5:2;8mA", H},                      // sub-parameters: one token
      {"\x1b[2m\x1b[12mA", F},                     // a program's font is replaced
      {"\x1b[13m\x1b[0mA", 0},
      {"\x1b[2m\x1b" "7\x1b[0m\x1b" "8A", F},      // DECSC / DECRC keep the pen
      {"\x1b[8m\x1b[s\x1b[0m\x1b[uA", H},          // SCOSC / SCORC
      {"\x1b[2m\x1b[?1049h\x1b[0m\x1b[?1049lA", F},
      {"\x1b[2m\x1b[?1048h\x1b[22m\x1b[?1048lA", F},
      {"\x1b[2m\x1b" "cA", 0},                     // RIS
      {"\x1b[2;8m\x1b[!pA", 0},                    // DECSTR
      {"\x1b[2m\x1b]0;8m title\x07" "A", F},     // an OSC string is no SGR
      {"\x1b[2m\x1bP0;8m\x1b\\A", F},             // nor is a DCS string
      {"\x1b[2m\x1b[?0mA", F},                     // a private sequence is no SGR
      {"\x1b[2?9mA", 0},                           // nor a malformed one (the guard drops it)
      {"\x1b[2\x18mA", 0},                         // CAN cancels the sequence
      // Overline, the underline styles libvterm makes single.
      {"\x1b[53mA", O},
      {"\x1b[53;2m\x1b[55mA", F},
      {"\x1b[4:4mA", 0, kUnderlineDotted},
      {"\x1b[4:5mA", 0, kUnderlineDashed},
      {"\x1b[4:3mA", 0, kUnderlineCurly},
      {"\x1b[4:4m\x1b[4mA", 0, kUnderlineSingle},
      {"\x1b[4:5m\x1b[21mA", 0, kUnderlineDouble},
      {"\x1b[4:4m\x1b[24mA", 0},
      {"\x1b[4:5m\x1b[4:0mA", 0},
      {"\x1b[4:4m\x1b[mA", 0},
      // The underline colour in every form; 59 and SGR 0 put it back.
      {"\x1b[58:5:196mA", 0, 0, Indexed(196)},
      {"\x1b[58;5;196mA", 0, 0, Indexed(196)},
      {"\x1b[58:2::10:20:30mA", 0, 0, Rgb(10, 20, 30)},
      {"\x1b[58:2:0:10:20:30mA", 0, 0, Rgb(10, 20, 30)},
      {"\x1b[58:2:10:20:30mA", 0, 0, Rgb(10, 20, 30)},
      {"\x1b[58;2;10;20;30;2mA", F, 0, Rgb(10, 20, 30)},  // r g b, then SGR 2
      {"\x1b[4;58;5;2;53mA", O, kUnderlineSingle, Indexed(2)},
      {"\x1b[58;5;300mA", 0},                     // no such colour
      {"\x1b[58:5:9m\x1b[59mA", 0},
      {"\x1b[58:5:9m\x1b[0mA", 0},
      {"\x1b[58:5:9m\x1b" "7\x1b[m\x1b" "8A", 0, 0, Indexed(9)},
  };
  for (const Case& c : cases) {
    std::string output = c.Output;
    for (size_t piece : {size_t{0}, size_t{1}, size_t{2}, size_t{3}}) {
      const Carried got = CarriedAtA(output, piece);
      const std::string what = testing::PrintToString(output) + " in pieces of " + std::to_string(piece);
      EXPECT_EQ(got.Style, c.Style) << what;
      EXPECT_EQ(got.Underline, c.Underline) << what;
      EXPECT_TRUE(got.Colour == c.Colour) << what;
    }
  }
}

TEST(RenditionCarrier, PassesEveryByteThroughAndAddsOnlyWholeSequences) {
  const std::string output = "x\x1b[2;31mfaint\x1b[0m\x1b[8mhid\x1b[28m\xc3\xa9\x1b]0;t\x07\x1b[0m";
  RenditionCarrier carrier;
  std::string out;
  carrier.Apply(output.data(), output.size(), out);
  EXPECT_EQ(out, "x\x1b[2;31m\x1b[11mfaint\x1b[0m\x1b[8m\x1b[12mhid\x1b[28m\x1b[10m\xc3\xa9\x1b]0;t\x07\x1b[0m");
  // Nothing is added while the pen holds nothing libvterm does not keep.
  const std::string plain = "a\x1b[1;4;31mb\x1b[0m\x1b[38;5;2mc\x1b[4:3;21md\r\n";
  carrier.Apply(plain.data(), plain.size(), out);
  EXPECT_EQ(out, plain);
}

// Nine pens at a time: the cells of each keep theirs; a tenth takes the
// entry of the one given out longest ago, whose cells then read as the
// tenth: the copy says it may differ from the screen.
TEST(RenditionCarrier, ATenthPenSaysTheCopyMayDiffer) {
  ScreenModel model;
  model.Start(2, 20);
  std::string output;
  for (int i = 0; i < 9; ++i) output += "\x1b[58;5;" + std::to_string(i) + "m" + std::string(1, static_cast<char>('a' + i));
  output += "\x1b[58:5:0mA";  // the first pen again: no new entry
  model.Feed(output.data(), output.size());
  EXPECT_FALSE(model.TakeDiverged());
  HandoverScreen s;
  model.Snapshot(s);
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(s.Originals[static_cast<size_t>(i)].Pen.UnderlineColour == Indexed(static_cast<uint8_t>(i % 9))) << i;
    EXPECT_EQ(s.Originals[static_cast<size_t>(i)].Pen.Style & kStyleBlink, 0) << "58;5;n read as blink";
  }
  const std::string tenth = "\x1b[4:4mB\x1b[m";
  model.Feed(tenth.data(), tenth.size());
  EXPECT_TRUE(model.TakeDiverged());
  model.Snapshot(s);
  EXPECT_EQ(s.Originals[10].Pen.Underline, kUnderlineDotted);
  EXPECT_TRUE(s.Originals[10].Pen.UnderlineColour == Indexed(0));
  EXPECT_TRUE(s.Originals[1].Pen.UnderlineColour == Indexed(0)) << "b's entry, the oldest, went to B";
}

}  // namespace
