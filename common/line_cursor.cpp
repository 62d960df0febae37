#include "common/line_cursor.h"

#include <cstring>

#include "common/config_format.h"

namespace {

// Takes the line end that starts at c.Pos (CR LF, CR or LF) and counts it.
void TakeLineEnd(LineCursor& c) {
  const uint8_t b = c.Bytes[c.Pos++];
  if (b == '\r' && c.Pos < c.Len && c.Bytes[c.Pos] == '\n') ++c.Pos;
  ++c.Line;
}

}  // namespace

LineCursor MakeLineCursor(const uint8_t* bytes, size_t n) {
  LineCursor c;
  c.Bytes = bytes;
  c.Len = bytes != nullptr ? n : 0;
  return c;
}

bool AtEnd(const LineCursor& c) { return c.Pos >= c.Len || c.Bytes[c.Pos] == kCtrlZ; }

int PeekByte(const LineCursor& c) { return c.Pos < c.Len ? c.Bytes[c.Pos] : -1; }

int NextByte(LineCursor& c) {
  if (c.Pos >= c.Len) return -1;
  const uint8_t b = c.Bytes[c.Pos++];
  // A CR followed by its LF ends the line when the LF is taken.
  if (b == '\n' || (b == '\r' && (c.Pos >= c.Len || c.Bytes[c.Pos] != '\n'))) ++c.Line;
  return b;
}

size_t ReadLine(LineCursor& c, uint8_t* out, size_t max) {
  const uint8_t* p = c.Bytes + c.Pos;
  const uint8_t* end = c.Bytes + c.Len;
  const uint8_t* q = p;
  while (q < end && *q != '\r' && *q != '\n' && *q != kCtrlZ) ++q;
  const size_t run = static_cast<size_t>(q - p);
  const size_t kept = run < max ? run : max;
  if (kept > 0) std::memcpy(out, p, kept);
  c.Pos += run;
  if (q < end && *q != kCtrlZ) TakeLineEnd(c);
  return kept;
}

void SkipLine(LineCursor& c) { ReadLine(c, nullptr, 0); }
