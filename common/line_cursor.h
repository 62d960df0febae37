// Text in memory read as DOS reads a text file: a line ends at CR, at CR LF
// or at LF alone, and Ctrl-Z (1Ah) ends the text. The cursor counts the line
// ends it takes, so it always knows the file's line of the next byte.
#pragma once
#include <cstddef>
#include <cstdint>

// The bytes at hand are Bytes[Pos..Len); they belong to the caller and must
// outlive the reading.
struct LineCursor {
  const uint8_t* Bytes = nullptr;
  size_t Pos = 0;
  size_t Len = 0;
  uint32_t Line = 1;  // the line of Bytes[Pos], from 1
};

// Starts a cursor on bytes[0..n), on line 1.
LineCursor MakeLineCursor(const uint8_t* bytes, size_t n);

// Tells whether no byte is left or the next byte is Ctrl-Z.
bool AtEnd(const LineCursor& c);
// Gives the next byte without taking it; -1 at the end (Ctrl-Z counts as a byte here).
int PeekByte(const LineCursor& c);
// Takes the next byte; -1 when none is left.
int NextByte(LineCursor& c);
// Reads the rest of the line into out (at most max bytes kept, the rest of a
// longer line skipped) and takes the line end. Stops at Ctrl-Z without taking
// it. Returns the number of bytes kept.
size_t ReadLine(LineCursor& c, uint8_t* out, size_t max);
// Skips the rest of the line with its line end.
void SkipLine(LineCursor& c);
