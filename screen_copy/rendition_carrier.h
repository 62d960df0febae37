// The renditions a libvterm screen does not keep in its cells: faint (SGR
// 2), conceal (SGR 8), overline (SGR 53), the dotted and dashed underlines
// (SGR 4:4, 4:5; libvterm makes them single) and the underline colour
// (SGR 58). On the way into libvterm the carrier follows the pen as a
// terminal does; whenever that part of it changes, an SGR of our own follows
// that sets libvterm's font number (SGR 10-19), which every cell written
// then keeps in attrs.font. The font number names an entry of the carrier's
// table: 0 the plain pen, 1-9 the last nine pens with anything libvterm
// does not keep, and OfFont reads a cell's entry back. The terminals we
// serve draw no alternate fonts (SGR 11-19), so a program's own font choice,
// which this replaces, is nothing anyone sees.
//
// A tenth such pen takes the entry given out longest ago: cells still on the
// screen in that entry would come back in the new pen, so the carrier says
// `Diverged` then (the whole screen is drawn from the copy before the next
// menu, and the user sees what the window gives back).
//
// The carrier follows SGR 0, 2, 8, 22, 28, 4 and its forms, 21, 24, 53, 55,
// 58 in its ':' and ';' forms, 59, the extended colours (38/48 ; 5 ; n and
// ; 2 ; r ; g ; b, whose numbers are no renditions), the cursor save and
// restore (DECSC/DECRC, CSI s/u, CSI ? 1048/1049 h/l, which save the pen
// with the cursor), RIS and DECSTR. Strings (OSC, DCS, APC, PM, SOS) are
// passed over, and so is a malformed CSI sequence, which the guard drops:
// the output is read by the escape tokenizer's rules, as the guard reads it.
// Bytes go through unchanged, in order; only whole sequences are added,
// after a sequence. (SGR 58 itself goes no further than the guard: libvterm
// reads its ';' form as other renditions.)
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/original_cell.h"
#include "terminal/escape_tokenizer.h"

// What a libvterm cell cannot keep of a pen.
struct CarriedPen {
  uint8_t Style = 0;      // kStyleFaint | kStyleConceal | kStyleOverline
  uint8_t Underline = 0;  // kUnderlineDotted or kUnderlineDashed; 0: as libvterm keeps it
  CellColour UnderlineColour;
};

inline bool operator==(const CarriedPen& a, const CarriedPen& b) {
  return a.Style == b.Style && a.Underline == b.Underline && a.UnderlineColour == b.UnderlineColour;
}
inline bool operator!=(const CarriedPen& a, const CarriedPen& b) { return !(a == b); }

constexpr int kCarriedFonts = 10;  // libvterm's font numbers, 0-9

struct RenditionCarrier {
  EscapeTokenizer Reader;
  CarriedPen Pen;                    // as the terminal has it
  CarriedPen Saved;                  // the same saved with the cursor
  uint8_t Font = 0;                  // libvterm's font number as it stands
  CarriedPen Table[kCarriedFonts];   // the pen each font number stands for; [0] the plain one
  uint64_t Given[kCarriedFonts] = {};  // when each entry was last given (0: never)
  uint64_t Clock = 0;
  bool Diverged = false;             // an entry was given to another pen

  // Replaces `out` by in[0..n) with the carrying sequences added.
  void Apply(const char* in, size_t n, std::string& out);
  // Sets the pen as an SGR sequence leaves it.
  void FollowSgr(const EscapeSequence& seq);
  // Gives the font number that stands for `pen`, taking an entry for it if
  // needs be.
  uint8_t FontFor(const CarriedPen& pen);
  // Gives what a cell of libvterm font number `font` carries (the plain pen
  // for a font the carrier never gave).
  const CarriedPen& OfFont(unsigned font) const;
};
