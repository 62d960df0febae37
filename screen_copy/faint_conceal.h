// Faint (SGR 2) and conceal (SGR 8) for a libvterm screen, which keeps
// neither in its cells. On the way into libvterm, whenever the pen's faint
// or conceal changes, an SGR of our own follows that sets libvterm's font
// number (SGR 10-13) to faint + 2 x conceal; every cell written then keeps
// both in attrs.font, and FaintConcealOfFont reads them back. The terminals
// we serve draw no alternate fonts (SGR 11-19), so a program's own font
// choice, which this replaces, is nothing anyone sees.
//
// The carrier follows the pen as a terminal does: SGR 0, 2, 8, 22, 28, the
// extended colours (38/48/58 ; 5 ; n and ; 2 ; r ; g ; b, whose numbers are
// no renditions), the cursor save and restore (DECSC/DECRC, CSI s/u,
// CSI ? 1048/1049 h/l, which save the pen with the cursor), RIS and DECSTR.
// Strings (OSC, DCS, APC, PM, SOS) are passed over, and so is a malformed
// CSI sequence, which the guard drops: the output is read by the escape
// tokenizer's rules, as the guard reads it. Bytes go through unchanged, in
// order; only whole sequences are added, after a sequence.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "terminal/escape_tokenizer.h"

struct FaintConcealCarrier {
  EscapeTokenizer Reader;
  uint8_t Pen = 0;         // kStyleFaint | kStyleConceal as the terminal has them
  uint8_t Saved = 0;       // the same saved with the cursor
  uint8_t Font = 0;        // libvterm's font number as it stands

  // Replaces `out` by in[0..n) with the carrying sequences added.
  void Apply(const char* in, size_t n, std::string& out);
  // The pen as an SGR sequence leaves it.
  void FollowSgr(const EscapeSequence& seq);
};

// The kStyleFaint and kStyleConceal bits a libvterm cell's font number
// carries (0 for a font the carrier never sets).
uint8_t FaintConcealOfFont(unsigned font);
