#include "screen_copy/utf8_sanitizer.h"

#include <cstring>

#include "screen_copy/char_widths.h"

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Bytes a lead byte announces after itself; -1 for bytes that cannot lead.
int Following(uint8_t c) {
  if (c >= 0xC2 && c <= 0xDF) return 1;
  if (c >= 0xE0 && c <= 0xEF) return 2;
  if (c >= 0xF0 && c <= 0xF4) return 3;
  return -1;
}

// Characters libvterm must never see. C2 80 .. C2 9F are C1 controls.
// U+302A..U+302F and U+3099, U+309A are combining marks that libvterm's
// tables also count as wide: after any character on a screen of a few
// columns they make it write through a null pointer. Terminals draw them
// on the cell before, taking no column, so the row keeps its layout
// without them (the mark itself is not kept in the copy).
bool Dropped(const uint8_t* c, uint8_t len) {
  if (len == 2) return c[0] == 0xC2 && c[1] <= 0x9F;
  if (len == 3 && c[0] == 0xE3) {
    return (c[1] == 0x80 && c[2] >= 0xAA && c[2] <= 0xAF) || (c[1] == 0x82 && (c[2] == 0x99 || c[2] == 0x9A));
  }
  return false;
}

// The code point of a whole, well-formed character of len bytes.
uint32_t CodeOf(const uint8_t* c, uint8_t len) {
  if (len == 2) return (c[0] & 0x1Fu) << 6 | (c[1] & 0x3Fu);
  if (len == 3) return (c[0] & 0x0Fu) << 12 | (c[1] & 0x3Fu) << 6 | (c[2] & 0x3Fu);
  return (c[0] & 0x07u) << 18 | (c[1] & 0x3Fu) << 12 | (c[2] & 0x3Fu) << 6 | (c[3] & 0x3Fu);
}

// The first of bytes[i..n) that does not begin a whole, well-formed
// character that libvterm may see as it is (see Dropped, and the widths of
// char_widths.h), or n: ASCII eight bytes at a time, the rest a character
// at a time.
size_t SkipWellFormed(const char* in, size_t i, size_t n) {
  for (;;) {
    while (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, in + i, 8);
      if (w & 0x8080808080808080ull) break;
      i += 8;
    }
    while (i < n && static_cast<uint8_t>(in[i]) < 0x80) ++i;
    if (i == n) return n;
    const uint8_t lead = static_cast<uint8_t>(in[i]);
    const int follow = Following(lead);
    if (follow < 0 || n - i <= static_cast<size_t>(follow)) return i;
    for (int k = 1; k <= follow; ++k) {
      const uint8_t c = static_cast<uint8_t>(in[i + k]);
      if (c < 0x80 || c > 0xBF) return i;
    }
    const uint8_t* c = reinterpret_cast<const uint8_t*>(in + i);
    const uint8_t len = static_cast<uint8_t>(follow + 1);
    if (Dropped(c, len) || WidthClassOf(CodeOf(c, len)) != WidthClass::kSame) return i;
    i += len;
  }
}

}  // namespace

void Utf8Sanitizer::Apply(const char* in, size_t n, std::string& out) {
  out.clear();
  out.reserve(n + HeldLen);
  size_t i = 0;
  while (i < n) {
    uint8_t c = static_cast<uint8_t>(in[i]);
    if (Need > 0) {
      if (c >= 0x80 && c <= 0xBF) {
        Held[HeldLen++] = c;
        ++i;
        if (--Need == 0) {
          Put(out);
          HeldLen = 0;
        }
        continue;
      }
      out += kReplacement;  // cut short: the byte c is taken afresh below
      Diverged = true;
      HeldLen = 0;
      Need = 0;
    }
    // Runs of whole characters go out in one piece: the copy's every byte
    // passes here.
    const size_t j = SkipWellFormed(in, i, n);
    if (j > i) {
      out.append(in + i, j - i);
      i = j;
      continue;
    }
    int follow = Following(c);
    if (follow < 0) {
      out += kReplacement;
      Diverged = true;  // terminals differ: some drop the byte
    } else {
      Held[0] = c;
      HeldLen = 1;
      Need = static_cast<uint8_t>(follow);
    }
    ++i;
  }
}

void Utf8Sanitizer::Put(std::string& out) {
  const uint32_t c = CodeOf(Held, HeldLen);
  if (WidthClassOf(c) != WidthClass::kSame) {
    if (AppendForLibvterm(c, out)) Diverged = true;
  } else if (Dropped(Held, HeldLen)) {
    if (c < 0xA0) Diverged = true;  // a C1 control: terminals differ on it
  } else {
    out.append(reinterpret_cast<const char*>(Held), HeldLen);
  }
}
