/*
 * Builds, appends to, inserts into and compares length-counted strings. The Make and Append
 * functions all end in AppendBytes, which cuts to the room left; InsertText does its own cutting.
 */
#include "common/text.h"

#include <cstring>

Text MakeText(const char* bytes) {
  Text t;
  AppendString(t, bytes);
  return t;
}

Text MakeText(const uint8_t* bytes, size_t n) {
  Text t;
  AppendBytes(t, bytes, n);
  return t;
}

void AppendBytes(Text& t, const uint8_t* bytes, size_t n) {
  size_t room = kTextMax - t.Len;
  if (n > room) n = room;
  if (n == 0) return;
  std::memcpy(t.Chars + t.Len, bytes, n);
  t.Len = static_cast<uint8_t>(t.Len + n);
}

void AppendText(Text& t, const Text& more) { AppendBytes(t, more.Chars, more.Len); }

void AppendString(Text& t, const char* bytes) {
  AppendBytes(t, reinterpret_cast<const uint8_t*>(bytes), std::strlen(bytes));
}

void AppendChar(Text& t, uint8_t c) { AppendBytes(t, &c, 1); }

void InsertText(Text& t, size_t at, const Text& more) {
  if (at > t.Len) at = t.Len;
  size_t n = more.Len;
  size_t room = kTextMax - at;
  if (n > room) n = room;
  size_t tail = t.Len - at;                  // bytes behind the insertion point
  // New bytes win over the old tail: with Len 250, at 100 and 20 bytes inserted, 255 - 100 - 20 =
  // 135 fit behind them, so the 150-byte tail loses its last 15.
  if (tail > kTextMax - at - n) tail = kTextMax - at - n;  // what still fits behind it
  // The ranges can overlap, and the tail must move before the next copy overwrites it.
  std::memmove(t.Chars + at + n, t.Chars + at, tail);
  std::memcpy(t.Chars + at, more.Chars, n);
  t.Len = static_cast<uint8_t>(at + n + tail);
}

bool SameText(const Text& a, const Text& b) {
  return a.Len == b.Len && std::memcmp(a.Chars, b.Chars, a.Len) == 0;
}

bool SameText(const Text& a, const char* bytes) {
  size_t n = std::strlen(bytes);
  return a.Len == n && std::memcmp(a.Chars, bytes, n) == 0;
}
