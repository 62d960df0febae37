// Which output bytes the screen copy must see. libvterm takes about 50 ns a
// byte, far slower than a pseudo-terminal passes output, so bulk output
// would leave the copy (and the menu, which waits for it) far behind. Most
// of such output is text that scrolls off the screen before anyone can see
// it, and leaving it out gives exactly the same screen:
//
// In a stretch of output that holds only text, CR, LF, TAB, BS, BEL and SGR
// sequences, with the scroll margins at the full screen, a CR followed by at
// least 2 x rows LFs within the stretch brings the cursor to column 0, then
// to the bottom row, then scrolls every row of the screen away. Whatever the
// stretch wrote before that CR cannot be seen any more, and the cursor ends
// where it would have ended. Only its SGR sequences still matter (the pen),
// so those are kept. (The bytes come from Utf8Sanitizer, so what is left out
// ends between two whole characters.)
// Everything else (cursor moves, modes, margins, the alternate screen, saved
// cursors, strings, other controls) is kept as it is and ends such a stretch.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "terminal/escape_tokenizer.h"

// What the plan remembers between calls: where the reader of the output
// stands and whether the scroll margins are the full screen.
struct FeedTracker {
  EscapeTokenizer Reader;
  bool MarginsFull = true;   // false once margins may be set (until reset)
};

struct FeedRange {
  size_t Start;
  size_t Length;
};

// Appends to `out` the ranges of bytes[0..n) to feed, in order, for a
// screen of `rows` rows; the tracker carries the parser's state to the
// next call.
void PlanFeed(FeedTracker& tracker, const char* bytes, size_t n, int rows,
              std::vector<FeedRange>& out);
