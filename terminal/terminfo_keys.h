// The terminal's own terminfo entry, read from its compiled file: the key
// forms it names (kf1, khome, kLFT5 ...), added to a key decoder, and the
// facts the menu needs of it: whether it can place the cursor (cup), how
// many colours it has (colors), the strings that set the cursor's colour
// and put the terminal's own back (Cs, Cr) and the one that puts its own
// cursor style back (Se).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "terminal/key_decoder.h"

struct TerminfoFacts {
  bool Found = false;             // an entry was read
  bool CursorAddressing = false;  // cup
  long Colours = -1;              // colors; -1 when the entry gives none
  std::string SetCursorColour;    // Cs, with one string parameter; empty: none
  std::string ResetCursorColour;  // Cr; empty: none
  std::string ResetCursorStyle;   // Se; empty: none
};

// Finds the compiled entry of term ($TERMINFO, ~/.terminfo, $TERMINFO_DIRS,
// /etc/terminfo, /lib/terminfo, /usr/share/terminfo), adds the key forms it
// names to decoder (when given; by the decoder's family, which tells what
// its kf11, kf13, kf27 and kf29 stand for) and fills facts. Returns the
// number of forms added; 0 when there is no entry.
int LoadTerminfo(const char* term, KeyDecoder* decoder, TerminfoFacts& facts);
int LoadTerminfoKeys(const char* term, KeyDecoder& decoder);

// Does the same over an entry's bytes.
int AddTerminfoKeys(const uint8_t* entry, size_t n, KeyDecoder* decoder, TerminfoFacts& facts);
int AddTerminfoKeys(const uint8_t* entry, size_t n, KeyDecoder& decoder);
