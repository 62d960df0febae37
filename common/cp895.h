// The Kamenický code page (CP895) against Unicode, and UTF-8 at the edges.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/text.h"

// The glyph the PC screen shows for each code: 00h-1Fh and 7Fh are the
// graphic glyphs (☺ ☻ ♥ … ⌂), 80h-AFh the Czech letters, B0h-FFh the box
// pieces and symbols of the PC character set.
extern const char32_t kCp895Glyph[256];

// Finds the CP895 code of a Unicode character: ASCII (controls included)
// stays itself, every other character is looked up among the glyphs. Returns
// false when it has no CP895 form.
bool UnicodeToCp895(char32_t u, uint8_t& code);

// Appends the UTF-8 form of u to out.
void AppendUtf8(std::string& out, char32_t u);

// Decodes one UTF-8 character from s[0..n). Returns the number of bytes used
// (0 when more bytes are needed, which only happens at the end of s); a
// malformed byte is taken alone and gives U+FFFD.
size_t DecodeUtf8(const uint8_t* s, size_t n, char32_t& u);

// Converts UTF-8 text (a command-line word, an environment value) to CP895,
// cut at 255; a character with no CP895 form becomes "?".
Text Utf8ToCp895(const char* utf8);
// Converts the same to CP895 bytes of any length (up to max), for lines
// longer than a Text; up to the first NUL.
std::string Utf8ToCp895String(const std::string& utf8, size_t max = static_cast<size_t>(-1));

// Converts CP895 bytes to UTF-8. With glyphs, every code is its screen glyph;
// without, the codes below 20h and 7Fh stay control bytes (text sent to a
// terminal).
std::string Cp895ToUtf8(const uint8_t* bytes, size_t n, bool glyphs);
