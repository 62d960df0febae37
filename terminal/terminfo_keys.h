// Key forms from the terminal's own terminfo entry (kf1, khome, kLFT5 ...),
// read from the compiled entry files, added to a key decoder.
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
