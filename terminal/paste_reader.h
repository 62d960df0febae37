// A bracketed paste read as its bytes come, after its start (CSI 200 ~,
// which the key decoder reads) up to its end (CSI 201 ~) or a bound,
// whichever comes first. Like the key decoder it never touches a
// descriptor and never sleeps: the console feeds it the bytes that have
// arrived and the time since the last of them came.
//
// The bounds, so that a paste whose end never comes cannot hold the keys:
//   - no byte for kPasteIdleMs: the paste ends as if its end had come, and
//     what follows is keys again;
//   - kPasteMaxBytes taken: its text goes to the menu at once, and the rest
//     is read on and dropped up to its end (or a pause of kPasteIdleMs), so
//     that the tail of a huge paste is never typed as keys (a CR in it
//     would be an Enter).
// Only the first line is kept (its bytes up to kPasteRawMax), so a paste of
// any size takes little memory. Control characters are no text of an Item:
// each is dropped, an ESC together with the key or sequence it begins (as
// the key decoder reads it), and the paste says so (Cut: one bell).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "screen/console.h"
#include "terminal/key_decoder.h"

// A paste with no byte for this long has ended.
constexpr int kPasteIdleMs = 1000;
// A paste this long goes to the menu; the rest of it is dropped.
constexpr size_t kPasteMaxBytes = 65536;
// Bytes of a paste's first line kept to turn into its 255 characters.
constexpr size_t kPasteRawMax = 1024;

class PasteReader {
 public:
  // A paste begins: its start has been taken.
  void Begin();
  // Between Begin and the paste's end (its end marker or a bound).
  bool Open() const { return IsOpen; }

  // Takes what of bytes[0..n) belongs to the paste; elapsedMs is the time
  // since the last of them arrived. Takes up to and with the end marker;
  // without it, all but a tail that may be the marker's start, and once
  // elapsedMs reaches kPasteIdleMs everything, the paste then ended.
  // Returns the number of bytes taken.
  size_t Take(const uint8_t* bytes, size_t n, int elapsedMs);

  // Once a paste, true when its text is to go to the menu: the paste has
  // ended, or has reached kPasteMaxBytes (it stays open, dropping the rest).
  bool TakeTextDue();

  // The first line (up to a CR or LF, or a NUL, which no Item can hold) in
  // CP895: control characters dropped (keys' sequences whole, by keys),
  // then the UTF-8 turned into at most 255 characters ("?" for one without
  // a CP895 form). Cut when anything of the paste was left out.
  PasteText Text(const KeyDecoder& keys) const;

 private:
  bool IsOpen = false;
  bool TextGiven = false;
  bool LineEnded = false;
  bool More = false;          // bytes after the first line, or past kPasteRawMax
  size_t Taken = 0;           // bytes of the paste so far
  std::vector<uint8_t> Line;  // the first line's bytes
};
