// Key decoding: terminal input bytes to KeyCodes. One constexpr table of byte
// sequences (one row per byte form), read by a decoder that never touches a
// descriptor and never sleeps. It is fed what has arrived so far and the time
// since the last byte came; it answers with a key and the bytes it used,
// "need more", or bytes to swallow (an unknown sequence, or a terminal reply
// the console asked for). The caller owns the Esc wait.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "screen/console.h"

// A lone ESC is the Esc key once this long has passed with nothing behind it.
constexpr int kEscWaitMs = 50;

struct KeyRow {
  const char* Bytes;  // NUL-terminated
  KeyCode Key;
};

// The built-in rows: xterm's CSI and SS3 forms and the single bytes.
extern const KeyRow kKeyTable[];
extern const size_t kKeyTableSize;

enum class KeyDecodeKind : uint8_t {
  Key,           // Key holds the KeyCode
  NeedMore,      // a prefix of a sequence: read more (or wait out the Esc time)
  Swallowed,     // an unknown sequence or stray byte: drop Length bytes
  NoCp895,       // a typed character with no CP895 form: drop it with a bell
  CursorReport,  // CSI row ; col R, or CSI ? row ; col [; page] R: Row and Col, 0-based
  ModeReport,    // CSI ? mode ; value $ y (DECRPM): Mode and ModeValue
  DeviceReport,  // CSI ? ... c: the answer to DA1, which every terminal gives
};

struct KeyDecode {
  KeyDecodeKind Kind = KeyDecodeKind::NeedMore;
  size_t Length = 0;       // bytes used (0 for NeedMore)
  KeyCode Key = 0;
  int Row = 0, Col = 0;    // CursorReport
  bool Marked = false;     // CursorReport in the DECXCPR form (CSI ? ...), which no
                           // key sends; the plain form is also Ctrl-F3 (CSI 1 ; 5 R)
  int Mode = 0, ModeValue = 0;  // ModeReport
};

class KeyDecoder {
 public:
  // Adds a further byte form for a key (from the terminal's terminfo entry).
  // Forms that do not start with ESC, or that the table already has, are
  // ignored. Returns whether the row was added.
  bool AddSequence(const uint8_t* bytes, size_t n, KeyCode key);

  // Decodes the start of bytes[0..n). elapsedMs is the time since the last
  // of these bytes arrived; once it reaches escWaitMs a prefix is decided as
  // it stands (a lone ESC is Esc, ESC + one byte is Alt+key, a cut sequence
  // is swallowed).
  KeyDecode Decode(const uint8_t* bytes, size_t n, int elapsedMs, int escWaitMs = kEscWaitMs) const;

 private:
  std::vector<std::vector<uint8_t>> Extra;
  std::vector<KeyCode> ExtraKeys;
};
