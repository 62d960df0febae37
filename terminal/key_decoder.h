// Key decoding: terminal input bytes to KeyCodes. One constexpr table of byte
// sequences (one row per byte form), read by a decoder that never touches a
// descriptor and never sleeps. It is fed what has arrived so far and the time
// since the last byte came; it answers with a key and the bytes it used,
// "need more", or bytes to swallow (an unknown sequence, or a terminal reply
// the console asked for), a mouse report or the start of a paste. The caller
// owns the Esc wait.
//
// Second keys: keys that every terminal sends, for the keys some terminals
// cannot send (the Linux console sends Ctrl and Alt with the grey keys, and
// Ctrl-F5, as the plain keys or not at all), and for Shift-F1, whose forms
// differ most from one terminal to the next. Alt with the digit a grey key
// bears on the numeric keypad stands for Ctrl with that key; the rest
// follow it:
//   Alt+4 Ctrl+Left    Alt+6 Ctrl+Right   Alt+8 Ctrl+Up      Alt+2 Ctrl+Down
//   Alt+7 Ctrl+Home    Alt+1 Ctrl+End     Alt+0 Ctrl+Insert  Alt+5 Ctrl-F5
//   Alt+- Alt+Insert   Alt+, Alt+Home     Alt+. Alt+End      Alt+/ Shift-F1
// They decode as the keys they stand for, so every key table of the menu
// gives them the same action.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "screen/console.h"

// A lone ESC is the Esc key once this long has passed with nothing behind it.
constexpr int kEscWaitMs = 50;
constexpr int kEscWaitMaxMs = 10000;

// The Esc wait ESCDELAY asks for (milliseconds, as curses programs read it):
// kEscWaitMs when it is unset or not a whole number, else kept to
// 0..kEscWaitMaxMs.
int EscWaitOf(const char* escDelay);

// How a family of terminals sends its keys, told by TERM.
enum class KeyFamily : uint8_t {
  kXterm,  // xterm's forms: xterm, VTE terminals, kitty, tmux, screen and most others
  kRxvt,   // rxvt and urxvt: ESC [ n ^ (Ctrl), ESC [ n $ (Shift), ESC [ n @ (both),
          // ESC O a-d (Ctrl + arrows), Alt as a doubled ESC, Shift-F1 = F11
  kLinux,  // the Linux console: ESC [ [ A-E for F1-F5, Shift-F1 as F13 (or F11)
};
KeyFamily KeyFamilyOf(const char* term);

struct KeyRow {
  const char* Bytes;  // NUL-terminated
  KeyCode Key;
};

// The built-in rows: xterm's CSI and SS3 forms, the single bytes and the
// second keys.
extern const KeyRow kKeyTable[];
extern const size_t kKeyTableSize;
// The rows rxvt adds, read only where TERM says rxvt.
extern const KeyRow kRxvtKeyTable[];
extern const size_t kRxvtKeyTableSize;

enum class KeyDecodeKind : uint8_t {
  kKey,           // Key holds the KeyCode
  kNeedMore,      // a prefix of a sequence: read more (or wait out the Esc time)
  kSwallowed,     // an unknown sequence or stray byte: drop Length bytes
  kNoCp895,       // a typed character with no CP895 form: drop it with a bell
  kCursorReport,  // CSI row ; col R, or CSI ? row ; col [; page] R: Row and Col, 0-based
  kModeReport,    // CSI [?] mode ; value $ y (DECRPM): Mode and ModeValue (Mode -1: not two numbers)
  kDeviceReport,  // CSI ? ... c: the answer to DA1, which every terminal gives
  kMouseReport,   // CSI < b ; x ; y M/m (SGR), or CSI M and three bytes (X10): Mouse
  kPasteStart,    // CSI 200 ~: the pasted text follows, up to CSI 201 ~
  // The terminal's other replies; with the three above, IsReplyKind.
  kSecondaryDeviceReport,  // CSI > ... c: the answer to DA2
  kStatusReport,  // CSI ... n: an answer to DSR (CSI 0 n to DSR 5): Status
  kWindowReport,  // CSI Ps ; ... t: an answer to a window question (XTWINOPS)
  kParameterReport,  // CSI Ps ; ... x: DECREPTPARM
  kKeyboardReport,   // CSI ? flags u: the kitty keyboard flags
  kFocusReport,   // CSI I, CSI O: focus in and out
  kStringReport,  // OSC, DCS or APC up to ST (OSC also BEL), from DecodeReply only: StringKind
                 // (']', 'P', '_'); its body is bytes [BodyStart, BodyStart + BodyLength)
  kNoReply,       // DecodeReply: the bytes do not start a reply
};

// Whether a decoded kind is one of the terminal's replies.
bool IsReplyKind(KeyDecodeKind kind);

struct KeyDecode {
  KeyDecodeKind Kind = KeyDecodeKind::kNeedMore;
  size_t Length = 0;       // bytes used (0 for NeedMore)
  KeyCode Key = 0;
  int Row = 0, Col = 0;    // CursorReport
  bool Marked = false;     // CursorReport in the DECXCPR form (CSI ? ...), which no
                           // key sends; the plain form is also Ctrl-F3 (CSI 1 ; 5 R)
  int Mode = 0, ModeValue = 0;  // ModeReport (Marked: the private form, CSI ? ...)
  int Status = -1;         // StatusReport: its one number (0: CSI 0 n), -1 when not one number
  char StringKind = 0;     // StringReport
  size_t BodyStart = 0, BodyLength = 0;  // StringReport
  MouseEvent Mouse;        // MouseReport; Kind None for a report the menu has no use for
};

// The longest string reply read; a longer string is no reply.
constexpr size_t kMaxStringReply = 4096;

// Whether bytes[0..n), which start a reply of the terminal's if anything,
// start one: the reply (Length bytes), NeedMore when its end has not come,
// or NoReply. Unlike Decode it reads the string replies (ESC ] is Alt+] and
// ESC P is Alt+P to Decode), so callers use it where an answer is awaited.
KeyDecode DecodeReply(const uint8_t* bytes, size_t n);
// Whether a decoded reply is certainly no key: a plain cursor report on row
// 1 at columns 2 to 16 is also F3 with modifiers (CSI 1 ; 5 R is Ctrl-F3).
bool IsSurelyReply(const KeyDecode& d);

// ---- Keys by name ----

// The key a name gives, as the decoder reads it: "F3" to "F10" and "F12",
// or Ctrl with a letter or one of ] \ ^ _ (written "Ctrl-X", "C-x" or
// "^X", in either case). The keys the menu itself needs are no such name:
// F1 (help), F2 (save), Ctrl-H (Backspace), Ctrl-I (Tab), Ctrl-J and Ctrl-M
// (Enter), Ctrl-[ (Esc). False for any other name.
bool KeyOfName(const char* name, KeyCode& key);

class KeyDecoder {
 public:
  // The family's forms are read besides the built-in ones (Xterm: none).
  void SetFamily(KeyFamily family) { Family = family; }
  KeyFamily GetFamily() const { return Family; }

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
  KeyDecode DecodeOne(const uint8_t* bytes, size_t n, bool timedOut) const;
  KeyDecode DecodeAltPrefix(const uint8_t* bytes, size_t n, bool timedOut) const;

  KeyFamily Family = KeyFamily::kXterm;
  std::vector<std::vector<uint8_t>> Extra;
  std::vector<KeyCode> ExtraKeys;
};
