// Text: the system's string, a length byte and up to 255 CP895 bytes.
// Every operation cuts at 255; none writes past Chars.
#pragma once
#include <cstddef>
#include <cstdint>

struct Text {
  uint8_t Len = 0;
  uint8_t Chars[255] = {};
};

constexpr size_t kTextMax = 255;

// Makes a Text of a NUL-terminated byte string (CP895 bytes, cut at 255).
Text MakeText(const char* bytes);
Text MakeText(const uint8_t* bytes, size_t n);

// Appends, cutting the result at 255.
void AppendBytes(Text& t, const uint8_t* bytes, size_t n);
void AppendText(Text& t, const Text& more);
void AppendString(Text& t, const char* bytes);
void AppendChar(Text& t, uint8_t c);

// Inserts `more` before position `at` (0-based, clamped to Len), cutting at 255.
void InsertText(Text& t, size_t at, const Text& more);

bool SameText(const Text& a, const Text& b);
bool SameText(const Text& a, const char* bytes);
