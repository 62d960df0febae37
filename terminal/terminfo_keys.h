// The terminal's own terminfo entry, read from the compiled entry files: the
// key forms it names (kf1, khome, kLFT5 ...), added to a key decoder, and
// what drawing needs of it (the number of colours, the cursor colour's
// strings).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "terminal/key_decoder.h"

// Finds the compiled entry of term ($TERMINFO, ~/.terminfo, $TERMINFO_DIRS,
// /etc/terminfo, /lib/terminfo, /usr/share/terminfo) and adds the key forms
// it names. Returns the number of forms added; 0 when there is no entry.
int LoadTerminfoKeys(const char* term, KeyDecoder& decoder);

// The same over an entry's bytes.
int AddTerminfoKeys(const uint8_t* entry, size_t n, KeyDecoder& decoder);

// What drawing needs of an entry: `colors`, and the extended strings that
// set the cursor's colour (Cs, with one string parameter) and put the
// terminal's own back (Cr); empty where the entry has none.
struct TerminfoDrawing {
  long Colours = -1;  // -1: not given
  std::string SetCursorColour;
  std::string ResetCursorColour;
};

// Reads them from term's entry, or from an entry's bytes; false (and
// nothing set) when there is no entry.
bool LoadTerminfoDrawing(const char* term, TerminfoDrawing& out);
bool ReadTerminfoDrawing(const uint8_t* entry, size_t n, TerminfoDrawing& out);
