/*
 * Converts between CP895 and Unicode in both directions, with UTF-8 as the outer form. Text coming
 * in is split into characters by the decoder, and each is then looked up in a reverse table that
 * is derived from kCp895Glyph on first use and only read afterwards. Text going out indexes the
 * glyph table directly and encodes the result, so that direction needs no search.
 */
#include "common/cp895.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Reverse of the glyph table, sorted by Unicode value, built once. Where two
// codes share a glyph (§ at 15h and ADh), the letter code wins.
struct ReverseTable {
  std::array<std::pair<char32_t, uint8_t>, 256> Entries;
  size_t Count = 0;
  ReverseTable() {
    // Counting down makes the higher code the one kept: ADh is entered before 15h, whose equal
    // glyph is then skipped. Code 0 gets no entry.
    for (int code = 255; code >= 1; --code) {
      char32_t u = kCp895Glyph[code];
      bool seen = false;
      for (size_t i = 0; i < Count; ++i) seen = seen || Entries[i].first == u;
      if (!seen) Entries[Count++] = {u, static_cast<uint8_t>(code)};
    }
    // Only the first Count entries are filled; sorting the unused tail in would break the binary
    // search.
    std::sort(Entries.begin(), Entries.begin() + Count);
  }
};

const ReverseTable& Reverse() {
  static const ReverseTable table;
  return table;
}

}  // namespace

bool UnicodeToCp895(char32_t u, uint8_t& code) {
  if (u < 0x80) {
    code = static_cast<uint8_t>(u);
    return true;
  }
  const ReverseTable& t = Reverse();
  auto end = t.Entries.begin() + t.Count;
  // Entries hold codes from 1 up, so pairing u with 0 lands on the entry for u itself, if there is
  // one.
  auto it = std::lower_bound(t.Entries.begin(), end, std::make_pair(u, uint8_t{0}));
  if (it == end || it->first != u) return false;
  code = it->second;
  return true;
}

void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

size_t DecodeUtf8(const uint8_t* s, size_t n, char32_t& u) {
  if (n == 0) return 0;
  uint8_t b = s[0];
  size_t len;
  char32_t value;
  if (b < 0x80) {
    u = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    len = 2;
    value = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3;
    value = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4;
    value = b & 0x07;
  } else {
    u = 0xFFFD;
    return 1;
  }
  for (size_t i = 1; i < len; ++i) {
    // u is not set on this path, so a caller that gets 0 must supply its own character.
    if (i >= n) return 0;  // the rest has not arrived yet
    if ((s[i] & 0xC0) != 0x80) {
      u = 0xFFFD;
      // Only the lead byte is used up, so the byte that broke the sequence is decoded afresh: E2
      // 41 gives U+FFFD, then "A".
      return 1;
    }
    value = (value << 6) | (s[i] & 0x3F);
  }
  // Overlong forms (one of them spells a zero byte), surrogates and values
  // beyond Unicode are malformed too.
  static const char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  // C0 80 yields 0, below the 80h that two bytes must reach, so it is refused.
  if (value < kLeast[len] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    u = 0xFFFD;
    return 1;
  }
  u = value;
  return len;
}

Text Utf8ToCp895(const char* utf8) {
  const std::string bytes = Utf8ToCp895String(utf8, kTextMax);
  return MakeText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string Utf8ToCp895String(const std::string& utf8, size_t max) {
  std::string out;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(utf8.data());
  // Up to a NUL, as a C string ends.
  size_t n = 0;
  while (n < utf8.size() && s[n] != 0) ++n;
  size_t i = 0;
  while (i < n && out.size() < max) {
    char32_t u;
    size_t used = DecodeUtf8(s + i, n - i, u);
    if (used == 0) {  // a character cut off at the end
      u = 0xFFFD;
      // Taking all remaining bytes ends the loop with a single replacement; adding 0 would repeat
      // forever.
      used = n - i;
    }
    uint8_t code;
    out += static_cast<char>(UnicodeToCp895(u, code) ? code : static_cast<uint8_t>('?'));
    i += used;
  }
  return out;
}

std::string Cp895ToUtf8(const uint8_t* bytes, size_t n, bool glyphs) {
  std::string out;
  out.reserve(n + n / 2);
  for (size_t i = 0; i < n; ++i) {
    uint8_t c = bytes[i];
    if (!glyphs && (c < 0x20 || c == 0x7F)) {
      out += static_cast<char>(c);
    } else {
      AppendUtf8(out, kCp895Glyph[c]);
    }
  }
  return out;
}
