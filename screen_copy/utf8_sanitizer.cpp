#include "screen_copy/utf8_sanitizer.h"

#include <cstring>

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Bytes a lead byte announces after itself; -1 for bytes that cannot lead.
int Following(uint8_t c) {
  if (c >= 0xC2 && c <= 0xDF) return 1;
  if (c >= 0xE0 && c <= 0xEF) return 2;
  if (c >= 0xF0 && c <= 0xF4) return 3;
  return -1;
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
          // C2 80 .. C2 9F: a C1 control, dropped.
          bool c1 = HeldLen == 2 && Held[0] == 0xC2 && Held[1] <= 0x9F;
          if (!c1) out.append(reinterpret_cast<const char*>(Held), HeldLen);
          HeldLen = 0;
        }
        continue;
      }
      out += kReplacement;  // cut short: the byte c is taken afresh below
      HeldLen = 0;
      Need = 0;
    }
    if (c < 0x80) {
      // Runs of ASCII go out in one piece, found eight bytes at a time: the
      // copy's every byte passes here.
      size_t j = i + 1;
      while (j + 8 <= n) {
        uint64_t w;
        std::memcpy(&w, in + j, 8);
        if (w & 0x8080808080808080ull) break;
        j += 8;
      }
      while (j < n && static_cast<uint8_t>(in[j]) < 0x80) ++j;
      out.append(in + i, j - i);
      i = j;
      continue;
    }
    int follow = Following(c);
    if (follow < 0) {
      out += kReplacement;
    } else {
      Held[0] = c;
      HeldLen = 1;
      Need = static_cast<uint8_t>(follow);
    }
    ++i;
  }
}
