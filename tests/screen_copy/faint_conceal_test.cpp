// Faint and conceal carried through libvterm: the pen followed across SGR
// forms, cursor saves, resets and strings; bytes passed through unchanged
// and cut anywhere.
#include "screen_copy/faint_conceal.h"

#include <gtest/gtest.h>
#include <string>

#include "common/original_cell.h"
#include "tests/terminal/vterm_screen.h"

namespace {

constexpr uint8_t F = kStyleFaint, H = kStyleConceal;

// What the cell printed as 'A' carries, with the output fed through the
// carrier in pieces of `piece` bytes (0: whole).
uint8_t CarriedAtA(const std::string& output, size_t piece) {
  VtScreen vt(2, 20);
  if (piece == 0) piece = output.size();
  for (size_t at = 0; at < output.size(); at += piece) vt.Feed(output.substr(at, piece));
  for (int c = 0; c < 20; ++c) {
    VTermScreenCell cell = vt.CellAt(0, c);
    if (cell.chars[0] == 'A') return FaintConcealOfFont(cell.attrs.font);
  }
  ADD_FAILURE() << "no A in the output";
  return 0xFF;
}

TEST(FaintConceal, FollowsThePenAsATerminalDoes) {
  struct Case {
    const char* Output;
    uint8_t Carried;
  } cases[] = {
      {"A", 0},
      {"\x1b[2mA", F},
      {"\x1b[8mA", H},
      {"\x1b[1;2;8;4mA", F | H},
      {"\x1b[2;8m\x1b[22mA", H},
      {"\x1b[2;8m\x1b[28mA", F},
      {"\x1b[2;8m\x1b[mA", 0},
      {"\x1b[2;8m\x1b[0;31mA", 0},
      {"\x1b[2m\x1b[1mA", F},                      // bold leaves faint on
      {"\x1b[38;5;2mA", 0},                        // 2 and 8 as colour numbers
      {"\x1b[48;5;8mA", 0},
      {"\x1b[38;2;2;8;2;2mA", F},                  // r g b, then SGR 2
      {"\x1b[38:5:2;8mA", H},                      // sub-parameters: one token
      {"\x1b[58;5;8mA", 0},                        // underline colour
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
  };
  for (const Case& c : cases) {
    std::string output = c.Output;
    for (size_t piece : {size_t{0}, size_t{1}, size_t{2}, size_t{3}}) {
      EXPECT_EQ(CarriedAtA(output, piece), c.Carried) << testing::PrintToString(output) << " in pieces of " << piece;
    }
  }
}

TEST(FaintConceal, PassesEveryByteThroughAndAddsOnlyWholeSequences) {
  const std::string output = "x\x1b[2;31mfaint\x1b[0m\x1b[8mhid\x1b[28m\xc3\xa9\x1b]0;t\x07\x1b[0m";
  FaintConcealCarrier carrier;
  std::string out;
  carrier.Apply(output.data(), output.size(), out);
  EXPECT_EQ(out, "x\x1b[2;31m\x1b[11mfaint\x1b[0m\x1b[8m\x1b[12mhid\x1b[28m\x1b[10m\xc3\xa9\x1b]0;t\x07\x1b[0m");
  // Nothing is added while faint and conceal stay off.
  const std::string plain = "a\x1b[1;4;31mb\x1b[0m\x1b[38;5;2mc\r\n";
  carrier.Apply(plain.data(), plain.size(), out);
  EXPECT_EQ(out, plain);
}

}  // namespace
