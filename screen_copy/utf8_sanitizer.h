// What reaches libvterm is well-formed UTF-8. A half-read character that
// something else interrupts stays pending in libvterm's decoder across
// controls, sequences and ASCII text, and comes out as U+FFFD somewhere
// later; here it becomes U+FFFD where it broke off, as terminals show it.
// C1 controls written in UTF-8 (C2 80 .. C2 9F) are dropped: libvterm
// takes them for characters of width -1, and one in insert mode at column
// 0 makes it write outside its buffers. Terminals do not show them either.
// So are the few combining marks that libvterm takes for wide characters
// (U+302A..U+302F, U+3099, U+309A), which crash it on narrow screens.
// Every character goes to libvterm with the width terminals give it, as a
// stand-in where libvterm's own differs (char_widths.h); the crashing marks
// among them so, too.
// A character cut at the end of a call is held until its rest comes.
// `Diverged` is set where terminals may show otherwise than the copy: bytes
// that are no UTF-8 (U+FFFD here, nothing in some terminals), C1 controls,
// characters with no width in the C library.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct Utf8Sanitizer {
  uint8_t Held[4] = {};
  uint8_t HeldLen = 0;  // bytes of a character begun but not ended
  uint8_t Need = 0;     // its bytes still to come
  bool Diverged = false;
  // Replaces `out` by the well-formed form of in[0..n).
  void Apply(const char* in, size_t n, std::string& out);
  // Appends the whole character held, as libvterm is to see it.
  void Put(std::string& out);
};
