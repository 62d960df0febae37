// The widths today's terminals give characters, in front of libvterm, whose
// own table is older (Unicode 9 or so). The C library's wcwidth in a UTF-8
// locale is the reference: a table of where libvterm differs from it is
// made from both when the program is built (char_widths_gen_main.cpp: the
// build machine's C library, in C.UTF-8, and the libvterm it links), so it
// holds whatever the user's locale is, and costs nothing at run time but a
// look-up of the characters that are not ASCII.
//
// A character libvterm would give another width is given to libvterm as a
// stand-in of the right width that it keeps in the cell, and the snapshot
// reads it back (TakeStandIns):
// - wide (🥲 U+1F972, 🫠 U+1FAE0, …): U+3F000 + its number among them, in a
//   stretch of plane 3 that libvterm counts as wide and Unicode has not given
//   out (a real character there becomes U+FFFD);
// - narrow (U+0600, …): U+110000 + the character, beyond Unicode, which
//   libvterm takes as narrow;
// - a mark of no width (U+D7B0, U+2066, U+1AB0, U+302A, …): the three marks
//   U+E0001 (the language tag, long deprecated) and U+E0100 + its number
//   divided by 240 and by 240's rest, which libvterm adds to the cell before
//   as it does every mark; U+E0001 itself is sent the same way.
// Terminals differ on a character the C library has no width for (not given
// out, or newer than the library): some drop it, some show it narrow, some
// by a newer table. The copy shows U+FFFD, which all show alike, and says it
// may differ: the whole screen is drawn from the copy before the next menu.
//
// Not followed: a sequence joined by U+200D (ZWJ), such as 👨‍👩‍👧, or an
// emoji with a skin-tone modifier (👍🏽) is one glyph of two columns in some
// terminals (kitty, WezTerm, foot) and the C library's widths one by one
// (here six and four columns) in others (tmux, xterm, VTE); the copy keeps
// the latter. Marking the copy untrusted would not help: the screen drawn
// from it prints the same sequence again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// How a character's width in libvterm stands to the C library's.
enum class WidthClass : uint8_t {
  kSame,     // as libvterm has it
  kWide,     // two columns; libvterm gives it one or none
  kNarrow,   // one column; libvterm gives it two or none
  kZero,     // a mark of no width; libvterm gives it columns
  kUnknown,  // no width in the C library: terminals differ
};

// A stretch of characters of one class; Offset: the number of the first
// among the kWide or kZero characters.
struct WidthRange {
  uint32_t First, Last;
  WidthClass Class;
  uint32_t Offset;
};

// The first stand-in of the wide characters, and of those beyond Unicode.
constexpr uint32_t kWideStandIn = 0x3F000;
constexpr uint32_t kWideStandInEnd = 0x3FFFE;  // past the last one plane 3 allows
constexpr uint32_t kNarrowStandIn = 0x110000;
constexpr uint32_t kMarkStandIn = 0xE0001;     // begins the three of a mark
constexpr uint32_t kMarkDigit = 0xE0100;       // the next two: U+E0100 + 0..239
constexpr uint32_t kMarkBase = 240;

// Appends the UTF-8 of any value up to 0x1FFFFF (the stand-ins beyond
// Unicode too).
inline void AppendCodeUtf8(uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Tells whether the table was made (false when the build machine had no
// UTF-8 locale: the copy keeps libvterm's widths then).
bool WidthTableMade();

// Gives the class of character c (Unicode, not ASCII).
WidthClass WidthClassOf(uint32_t c);

// Appends the UTF-8 of what libvterm is given for character c: c itself or
// its stand-in. True when terminals may show c otherwise than the copy.
bool AppendForLibvterm(uint32_t c, std::string& out);

// Replaces the stand-ins among a cell's characters as libvterm keeps them
// (chars[0..n), 0 ending them early) by what they stand for, in place; the
// rest of the n slots become 0. A mark cut short is left out.
void TakeStandIns(uint32_t* chars, int n);
