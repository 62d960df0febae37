#include "terminal/key_decoder.h"

#include <cstring>
#include <strings.h>

#include "common/cp895.h"
#include "screen/key_codes.h"
#include "terminal/escape_tokenizer.h"

namespace {

constexpr uint8_t kEsc = 0x1B;

}  // namespace

// One row per byte form. Single bytes first, then the CSI and SS3 forms.
const KeyRow kKeyTable[] = {
    {"\r", kKeyEnter},
    {"\n", kKeyPadEnter},  // keypad Enter as tmux sends it
    {"\x7f", kKeyBackspace},
    {"\x08", kKeyBackspace},
    {"\t", kKeyTab},
    {"\x1b[A", kKeyUp},
    {"\x1b[B", kKeyDown},
    {"\x1b[C", kKeyRight},
    {"\x1b[D", kKeyLeft},
    {"\x1bOA", kKeyUp},
    {"\x1bOB", kKeyDown},
    {"\x1bOC", kKeyRight},
    {"\x1bOD", kKeyLeft},
    {"\x1b[H", kKeyHome},
    {"\x1b[F", kKeyEnd},
    {"\x1bOH", kKeyHome},
    {"\x1bOF", kKeyEnd},
    {"\x1b[1~", kKeyHome},
    {"\x1b[4~", kKeyEnd},
    {"\x1b[7~", kKeyHome},
    {"\x1b[8~", kKeyEnd},
    {"\x1b[2~", kKeyInsert},
    {"\x1b[3~", kKeyDelete},
    {"\x1b[5~", kKeyPgUp},
    {"\x1b[6~", kKeyPgDn},
    {"\x1b[1;5A", kKeyCtrlUp},
    {"\x1b[1;5B", kKeyCtrlDown},
    {"\x1b[1;5D", kKeyCtrlLeft},
    {"\x1b[1;5C", kKeyCtrlRight},
    {"\x1b[1;5H", kKeyCtrlHome},
    {"\x1b[1;5F", kKeyCtrlEnd},
    {"\x1b[2;5~", kKeyCtrlInsert},
    {"\x1b[2;3~", kKeyAltInsert},
    {"\x1b[1;3H", kKeyAltHome},
    {"\x1b[1;3F", kKeyAltEnd},
    {"\x1bOP", kKeyF1},
    {"\x1bOQ", kKeyF2},
    {"\x1bOR", kKeyF3},
    {"\x1bOS", kKeyF4},
    {"\x1b[11~", kKeyF1},
    {"\x1b[12~", kKeyF2},
    {"\x1b[13~", kKeyF3},
    {"\x1b[14~", kKeyF4},
    {"\x1b[15~", kKeyF5},
    {"\x1b[17~", kKeyF6},
    {"\x1b[18~", kKeyF7},
    {"\x1b[19~", kKeyF8},
    {"\x1b[20~", kKeyF9},
    {"\x1b[21~", kKeyF10},
    {"\x1b[24~", kKeyF12},
    {"\x1b[1;2P", kKeyShiftF1},
    {"\x1b[15;5~", kKeyCtrlF5},
    {"\x1bOM", kKeyPadEnter},
    // The second keys (see the header): Alt with the keypad digit of the grey key.
    {"\x1b" "4", kKeyCtrlLeft},
    {"\x1b" "6", kKeyCtrlRight},
    {"\x1b" "8", kKeyCtrlUp},
    {"\x1b" "2", kKeyCtrlDown},
    {"\x1b" "7", kKeyCtrlHome},
    {"\x1b" "1", kKeyCtrlEnd},
    {"\x1b" "0", kKeyCtrlInsert},
    {"\x1b" "5", kKeyCtrlF5},
    {"\x1b" "-", kKeyAltInsert},
    {"\x1b" ",", kKeyAltHome},
    {"\x1b" ".", kKeyAltEnd},
    {"\x1b" "/", kKeyShiftF1},  // the "?" key: the help screen's editor
};
const size_t kKeyTableSize = sizeof kKeyTable / sizeof kKeyTable[0];

// rxvt's own forms of the keys the menu uses (its Home and End, ESC [ 7 ~
// and ESC [ 8 ~, are built-in rows).
const KeyRow kRxvtKeyTable[] = {
    {"\x1bOa", kKeyCtrlUp},
    {"\x1bOb", kKeyCtrlDown},
    {"\x1bOc", kKeyCtrlRight},
    {"\x1bOd", kKeyCtrlLeft},
    {"\x1b[7^", kKeyCtrlHome},
    {"\x1b[8^", kKeyCtrlEnd},
    {"\x1b[2^", kKeyCtrlInsert},
    {"\x1b[15^", kKeyCtrlF5},
    {"\x1b[23~", kKeyShiftF1},  // F11, which rxvt also sends for Shift-F1
};
const size_t kRxvtKeyTableSize = sizeof kRxvtKeyTable / sizeof kRxvtKeyTable[0];

int EscWaitOf(const char* escDelay) {
  if (escDelay == nullptr || escDelay[0] == 0) return kEscWaitMs;
  long ms = 0;
  for (const char* p = escDelay; *p != 0; ++p) {
    if (*p < '0' || *p > '9') return kEscWaitMs;
    if (ms <= kEscWaitMaxMs) ms = ms * 10 + (*p - '0');
  }
  return ms > kEscWaitMaxMs ? kEscWaitMaxMs : static_cast<int>(ms);
}

KeyFamily KeyFamilyOf(const char* term) {
  if (term == nullptr) return KeyFamily::kXterm;
  if (std::strncmp(term, "rxvt", 4) == 0 || std::strncmp(term, "urxvt", 5) == 0) return KeyFamily::kRxvt;
  if (std::strncmp(term, "linux", 5) == 0) return KeyFamily::kLinux;
  return KeyFamily::kXterm;
}

namespace {

// US scan codes by ASCII code (shifted characters share their key's code;
// control codes are the Ctrl+key of their letter).
struct ScanTable {
  uint8_t Code[128] = {};
  constexpr ScanTable() {
    const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    const char* shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    const uint8_t first[] = {0x02, 0x10, 0x1E, 0x2B};
    for (int r = 0; r < 4; ++r) {
      for (int i = 0; rows[r][i] != 0; ++i) {
        Code[static_cast<uint8_t>(rows[r][i])] = static_cast<uint8_t>(first[r] + i);
        Code[static_cast<uint8_t>(shifted[r][i])] = static_cast<uint8_t>(first[r] + i);
      }
    }
    Code[static_cast<uint8_t>(' ')] = 0x39;
    for (int c = 1; c <= 26; ++c) Code[c] = Code['a' + c - 1];  // Ctrl+letter
    Code[0x00] = 0x03;                                          // Ctrl+2
    Code[0x08] = 0x0E;                                          // Backspace
    Code[0x09] = 0x0F;                                          // Tab
    Code[0x0D] = 0x1C;                                          // Enter
    Code[0x1B] = 0x01;                                          // Esc
    Code[0x1C] = 0x2B;
    Code[0x1D] = 0x1B;
    Code[0x1E] = 0x07;
    Code[0x1F] = 0x0C;
    Code[0x7F] = 0x0E;
  }
};
constexpr ScanTable kScan;

// Alt + a key: the key's scan code; the digit row gives the PC's Alt codes
// 78h-83h. 0 when the key has no Alt code.
uint8_t AltScanOf(uint8_t c) {
  if (c >= 0x80) return 0;
  uint8_t scan = kScan.Code[c];
  if (c < 0x20 || c == 0x7F) return 0;  // Alt + a control key: not a letter key
  if (scan >= 0x02 && scan <= 0x0D) return static_cast<uint8_t>(scan - 0x02 + 0x78);
  return scan;
}

bool InRange(uint8_t b, uint8_t lo, uint8_t hi) { return b >= lo && b <= hi; }

KeyDecode Make(KeyDecodeKind kind, size_t length, KeyCode key = 0) {
  KeyDecode d;
  d.Kind = kind;
  d.Length = length;
  d.Key = key;
  return d;
}

// Parses up to `most` (at most 3) ";"-separated numbers from p[0..n) into
// values; the count, or 0 when anything else is there or a number is
// missing.
int Numbers(const uint8_t* p, size_t n, int* values, int most) {
  int count = 1;
  bool digits = false;
  values[0] = 0;
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == ';') {
      if (!digits || count == most) return 0;
      values[count++] = 0;
      digits = false;
    } else if (InRange(p[i], '0', '9')) {
      int& v = values[count - 1];
      if (v < 100000) v = v * 10 + (p[i] - '0');
      digits = true;
    } else {
      return 0;
    }
  }
  return digits ? count : 0;
}

// "digits ; digits", and with most = 3 perhaps a third "; digits"
// (ignored): the first two numbers, or false.
bool TwoNumbers(const uint8_t* p, size_t n, int& a, int& b, int most = 2) {
  int values[3] = {0, 0, 0};
  if (Numbers(p, n, values, most) < 2) return false;
  a = values[0];
  b = values[1];
  return true;
}

// A mouse report's button byte (xterm's encoding, less 32 in the X10 form)
// as the menu sees it: presses, releases, drags with a button down and the
// wheel; anything else (horizontal wheel, further buttons, motion with no
// button) is Kind None.
MouseEvent MouseOf(int b, bool release, int x, int y) {
  MouseEvent m;
  m.Row = y > 0 ? y - 1 : 0;
  m.Col = x > 0 ? x - 1 : 0;
  m.Modified = (b & (4 | 8 | 16)) != 0;  // Shift, Meta, Ctrl
  const int button = b & 3;
  if (b & 128) return m;
  if (b & 64) {
    if (button == 0) m.Kind = MouseKind::kWheelUp;
    if (button == 1) m.Kind = MouseKind::kWheelDown;
    return m;
  }
  if (b & 32) {
    if (button != 3) {
      m.Kind = MouseKind::kDrag;
      m.Button = static_cast<uint8_t>(button);
    }
    return m;
  }
  // X10 says a release by button 3; SGR by its final byte.
  if (release || button == 3) {
    m.Kind = MouseKind::kRelease;
  } else {
    m.Kind = MouseKind::kPress;
  }
  m.Button = static_cast<uint8_t>(button == 3 ? 0 : button);
  return m;
}

KeyDecode MakeMouse(size_t length, const MouseEvent& m) {
  KeyDecode d = Make(KeyDecodeKind::kMouseReport, length);
  d.Mouse = m;
  return d;
}

// Whether bytes[0..finalAt], ESC [ with parameters up to paramEnd, then
// intermediates, then the final byte at finalAt, is one of the terminal's
// replies; d is that reply then.
bool CsiReply(const uint8_t* bytes, size_t paramEnd, size_t finalAt, KeyDecode& d) {
  const uint8_t* params = bytes + 2;
  const size_t paramCount = paramEnd - 2;
  const size_t inters = finalAt - paramEnd;
  const uint8_t lead = paramCount > 0 ? params[0] : 0;
  const size_t length = finalAt + 1;
  int a = 0, b = 0;
  switch (bytes[finalAt]) {
    case 'R': {
      // CSI row ; col R: the cursor position report; CSI ? row ; col R,
      // perhaps with the page behind, the answer to DECXCPR.
      const bool marked = lead == '?';
      if (inters == 0 &&
          (marked ? TwoNumbers(params + 1, paramCount - 1, a, b, 3) : TwoNumbers(params, paramCount, a, b)) &&
          a >= 1 && b >= 1) {
        d = Make(KeyDecodeKind::kCursorReport, length);
        d.Row = a - 1;
        d.Col = b - 1;
        d.Marked = marked;
        return true;
      }
      return false;
    }
    case 'y':
      // CSI ? mode ; value $ y (CSI mode ; value $ y for an ANSI mode):
      // DECRPM, the answer to DECRQM.
      if (inters != 1 || bytes[paramEnd] != '$') return false;
      d = Make(KeyDecodeKind::kModeReport, length);
      d.Marked = lead == '?';
      if (d.Marked ? TwoNumbers(params + 1, paramCount - 1, a, b) : TwoNumbers(params, paramCount, a, b)) {
        d.Mode = a;
        d.ModeValue = b;
      } else {
        d.Mode = -1;
      }
      return true;
    case 'c':
      // CSI ? ... c: primary device attributes; CSI > ... c: secondary.
      if (inters != 0 || (lead != '?' && lead != '>')) return false;
      d = Make(lead == '?' ? KeyDecodeKind::kDeviceReport : KeyDecodeKind::kSecondaryDeviceReport, length);
      return true;
    case 'n': {
      // CSI ... n: an answer to DSR.
      d = Make(KeyDecodeKind::kStatusReport, length);
      int v[1] = {0};
      if (inters == 0 && Numbers(params, paramCount, v, 1) == 1) d.Status = v[0];
      return true;
    }
    case 't':
    case 'x':
      // XTWINOPS answers, DECREPTPARM.
      if (paramCount == 0) return false;
      d = Make(bytes[finalAt] == 't' ? KeyDecodeKind::kWindowReport : KeyDecodeKind::kParameterReport, length);
      return true;
    case 'u':
      // CSI ? flags u: the kitty keyboard flags.
      if (lead != '?') return false;
      d = Make(KeyDecodeKind::kKeyboardReport, length);
      return true;
    case 'I':
    case 'O':
      // Focus in and out.
      if (paramCount != 0 || inters != 0) return false;
      d = Make(KeyDecodeKind::kFocusReport, length);
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsReplyKind(KeyDecodeKind kind) {
  switch (kind) {
    case KeyDecodeKind::kCursorReport:
    case KeyDecodeKind::kModeReport:
    case KeyDecodeKind::kDeviceReport:
    case KeyDecodeKind::kSecondaryDeviceReport:
    case KeyDecodeKind::kStatusReport:
    case KeyDecodeKind::kWindowReport:
    case KeyDecodeKind::kParameterReport:
    case KeyDecodeKind::kKeyboardReport:
    case KeyDecodeKind::kFocusReport:
    case KeyDecodeKind::kStringReport:
      return true;
    default:
      return false;
  }
}

bool IsSurelyReply(const KeyDecode& d) {
  if (!IsReplyKind(d.Kind)) return false;
  return !(d.Kind == KeyDecodeKind::kCursorReport && !d.Marked && d.Row == 0 && d.Col >= 1 && d.Col <= 15);
}

KeyDecode DecodeReply(const uint8_t* bytes, size_t n) {
  if (n == 0) return Make(KeyDecodeKind::kNeedMore, 0);
  if (bytes[0] != kEsc) return Make(KeyDecodeKind::kNoReply, 0);
  if (n < 2) return Make(KeyDecodeKind::kNeedMore, 0);
  const uint8_t kind = bytes[1];
  if (kind != '[' && kind != ']' && kind != 'P' && kind != '_') return Make(KeyDecodeKind::kNoReply, 0);
  // The reply's end, by the rules every reader of terminal bytes follows.
  EscapeTokenizer reader;
  reader.Feed(reinterpret_cast<const char*>(bytes), n < kMaxStringReply ? n : kMaxStringReply);
  EscapeToken t;
  while (reader.Next(t)) {
    if (t.Kind == TokenKind::StringStart || t.Kind == TokenKind::StringData) continue;
    if (t.Kind == TokenKind::StringEnd && (t.Byte == '\\' || t.Byte == 0x07)) {
      KeyDecode d = Make(KeyDecodeKind::kStringReport, t.End);
      d.StringKind = static_cast<char>(kind);
      d.BodyStart = 2;
      d.BodyLength = t.Start - 2;
      return d;
    }
    if (t.Kind == TokenKind::Csi) {
      size_t paramEnd = 2;
      while (InRange(bytes[paramEnd], 0x30, 0x3F)) ++paramEnd;
      size_t finalAt = paramEnd;
      while (InRange(bytes[finalAt], 0x20, 0x2F)) ++finalAt;
      KeyDecode d;
      if (finalAt + 1 == t.End && CsiReply(bytes, paramEnd, finalAt, d)) return d;
    }
    // A control inside, a string cancelled or cut short, anything else.
    return Make(KeyDecodeKind::kNoReply, 0);
  }
  return Make(n >= kMaxStringReply ? KeyDecodeKind::kNoReply : KeyDecodeKind::kNeedMore, 0);
}

bool KeyDecoder::AddSequence(const uint8_t* bytes, size_t n, KeyCode key) {
  if (n < 2 || bytes[0] != kEsc) return false;
  for (size_t r = 0; r < kKeyTableSize; ++r) {
    const char* row = kKeyTable[r].Bytes;
    if (std::strlen(row) == n && std::memcmp(row, bytes, n) == 0) return false;
  }
  if (Family == KeyFamily::kRxvt) {
    for (size_t r = 0; r < kRxvtKeyTableSize; ++r) {
      const char* row = kRxvtKeyTable[r].Bytes;
      if (std::strlen(row) == n && std::memcmp(row, bytes, n) == 0) return false;
    }
  }
  for (const auto& row : Extra) {
    if (row.size() == n && std::memcmp(row.data(), bytes, n) == 0) return false;
  }
  Extra.emplace_back(bytes, bytes + n);
  ExtraKeys.push_back(key);
  return true;
}

KeyDecode KeyDecoder::Decode(const uint8_t* bytes, size_t n, int elapsedMs, int escWaitMs) const {
  if (n == 0) return Make(KeyDecodeKind::kNeedMore, 0);
  const bool timedOut = elapsedMs >= escWaitMs;
  if (Family == KeyFamily::kRxvt && n >= 2 && bytes[0] == kEsc && bytes[1] == kEsc) {
    return DecodeAltPrefix(bytes, n, timedOut);
  }
  return DecodeOne(bytes, n, timedOut);
}

// rxvt sends Alt with a key that has a sequence as ESC before the sequence:
// Alt+Insert, Alt+Home and Alt+End are keys of the menu, any other is
// swallowed whole. ESC ESC before anything else is Esc, and the rest decodes
// on its own.
KeyDecode KeyDecoder::DecodeAltPrefix(const uint8_t* bytes, size_t n, bool timedOut) const {
  KeyDecode inner = DecodeOne(bytes + 1, n - 1, timedOut);
  const bool sequence = n >= 3 && (bytes[2] == '[' || bytes[2] == 'O');
  if (inner.Kind == KeyDecodeKind::kNeedMore) return inner;
  if (!sequence || inner.Length < 2 || (inner.Kind != KeyDecodeKind::kKey && inner.Kind != KeyDecodeKind::kSwallowed)) {
    return Make(KeyDecodeKind::kKey, 1, kKeyEsc);
  }
  const size_t length = inner.Length + 1;
  if (inner.Kind == KeyDecodeKind::kKey) {
    switch (inner.Key) {
      case kKeyInsert: return Make(KeyDecodeKind::kKey, length, kKeyAltInsert);
      case kKeyHome: return Make(KeyDecodeKind::kKey, length, kKeyAltHome);
      case kKeyEnd: return Make(KeyDecodeKind::kKey, length, kKeyAltEnd);
      default: break;
    }
  }
  return Make(KeyDecodeKind::kSwallowed, length);
}

KeyDecode KeyDecoder::DecodeOne(const uint8_t* bytes, size_t n, bool timedOut) const {
  // The table, built-in rows and terminfo rows alike: a whole row, or the
  // start of one.
  bool prefix = false;
  size_t bestLength = 0;
  KeyCode bestKey = 0;
  auto consider = [&](const uint8_t* row, size_t len, KeyCode key) {
    if (len <= n) {
      if (len > bestLength && std::memcmp(row, bytes, len) == 0) {
        bestLength = len;
        bestKey = key;
      }
    } else if (std::memcmp(row, bytes, n) == 0) {
      prefix = true;
    }
  };
  for (size_t r = 0; r < kKeyTableSize; ++r) {
    const char* row = kKeyTable[r].Bytes;
    consider(reinterpret_cast<const uint8_t*>(row), std::strlen(row), kKeyTable[r].Key);
  }
  if (Family == KeyFamily::kRxvt) {
    for (size_t r = 0; r < kRxvtKeyTableSize; ++r) {
      const char* row = kRxvtKeyTable[r].Bytes;
      consider(reinterpret_cast<const uint8_t*>(row), std::strlen(row), kRxvtKeyTable[r].Key);
    }
  }
  for (size_t r = 0; r < Extra.size(); ++r) consider(Extra[r].data(), Extra[r].size(), ExtraKeys[r]);
  // A longer row may still come (ESC [ 1 ~ against ESC [ 1 ; 5 A never
  // clash, but a terminfo row may extend a built-in one).
  if (prefix && !timedOut) return Make(KeyDecodeKind::kNeedMore, 0);
  if (bestLength > 0) return Make(KeyDecodeKind::kKey, bestLength, bestKey);

  const uint8_t b0 = bytes[0];
  if (b0 != kEsc) {
    if (b0 < 0x80) return Make(KeyDecodeKind::kKey, 1, static_cast<KeyCode>(b0 << 8 | kScan.Code[b0]));
    // A typed character in UTF-8, split across reads perhaps.
    char32_t u = 0;
    size_t used = DecodeUtf8(bytes, n, u);
    if (used == 0) {
      if (!timedOut) return Make(KeyDecodeKind::kNeedMore, 0);
      return Make(KeyDecodeKind::kSwallowed, n);
    }
    if (u == 0xFFFD) return Make(KeyDecodeKind::kSwallowed, used);
    uint8_t code = 0;
    if (!UnicodeToCp895(u, code)) return Make(KeyDecodeKind::kNoCp895, used);
    // A character typed outside ASCII has no US key: scan code 0 (a typed
    // ► is code 16 but not Ctrl+P).
    return Make(KeyDecodeKind::kKey, used, static_cast<KeyCode>(code << 8));
  }

  if (n == 1) return timedOut ? Make(KeyDecodeKind::kKey, 1, kKeyEsc) : Make(KeyDecodeKind::kNeedMore, 0);
  const uint8_t b1 = bytes[1];

  if (b1 == '[' || b1 == 'O') {
    if (n == 2) {
      if (!timedOut) return Make(KeyDecodeKind::kNeedMore, 0);
      return Make(KeyDecodeKind::kKey, 2, AltScanOf(b1));  // Alt+[ or Alt+O after all
    }
    // CSI M and three raw bytes: a mouse report in the X10 form, from a
    // terminal without the SGR form; its bytes are never typed.
    if (b1 == '[' && bytes[2] == 'M') {
      if (n < 6) return timedOut ? Make(KeyDecodeKind::kSwallowed, n) : Make(KeyDecodeKind::kNeedMore, 0);
      return MakeMouse(6, MouseOf(bytes[3] - 32, false, bytes[4] - 32, bytes[5] - 32));
    }
    // CSI: parameters 30h-3Fh, intermediates 20h-2Fh, one final byte
    // 40h-7Eh. SS3 takes the same shape here (ESC O 1 ; 5 P from old xterms).
    size_t i = 2;
    while (i < n && InRange(bytes[i], 0x30, 0x3F)) ++i;
    size_t paramEnd = i;
    // rxvt's Shift forms end in "$", which is an intermediate byte elsewhere:
    // ESC [ digits $ is a whole key (none the menu uses).
    if (Family == KeyFamily::kRxvt && b1 == '[' && paramEnd < n && bytes[paramEnd] == '$' && paramEnd > 2) {
      bool digits = true;
      for (size_t k = 2; k < paramEnd; ++k) digits = digits && InRange(bytes[k], '0', '9');
      if (digits) return Make(KeyDecodeKind::kSwallowed, paramEnd + 1);
    }
    while (i < n && InRange(bytes[i], 0x20, 0x2F)) ++i;
    if (i == n) return timedOut ? Make(KeyDecodeKind::kSwallowed, n) : Make(KeyDecodeKind::kNeedMore, 0);
    uint8_t final = bytes[i];
    if (!InRange(final, 0x40, 0x7E)) return Make(KeyDecodeKind::kSwallowed, i);  // cut short
    size_t length = i + 1;
    if (b1 == '[') {
      const uint8_t* params = bytes + 2;
      size_t paramCount = paramEnd - 2;
      KeyDecode reply;
      if (CsiReply(bytes, paramEnd, i, reply)) return reply;
      // CSI < b ; x ; y M (press, drag, wheel) or m (release): SGR mouse.
      int v[3] = {0, 0, 0};
      if ((final == 'M' || final == 'm') && paramEnd == i && paramCount > 1 && params[0] == '<' &&
          Numbers(params + 1, paramCount - 1, v, 3) == 3) {
        return MakeMouse(length, MouseOf(v[0], final == 'm', v[1], v[2]));
      }
      // CSI 200 ~: bracketed paste begins.
      if (final == '~' && paramEnd == i && paramCount == 3 && std::memcmp(params, "200", 3) == 0) {
        return Make(KeyDecodeKind::kPasteStart, length);
      }
    }
    return Make(KeyDecodeKind::kSwallowed, length);
  }

  // ESC + a printable character: Alt + that key.
  if (InRange(b1, 0x20, 0x7E)) {
    uint8_t scan = AltScanOf(b1);
    return scan != 0 ? Make(KeyDecodeKind::kKey, 2, scan) : Make(KeyDecodeKind::kSwallowed, 2);
  }
  // ESC before anything else (another ESC, a control code, a non-ASCII
  // character): the Esc key, and the rest decodes on its own.
  return Make(KeyDecodeKind::kKey, 1, kKeyEsc);
}

// ---- Keys by name ----

bool KeyOfName(const char* name, KeyCode& key) {
  if (name == nullptr) return false;
  const size_t n = std::strlen(name);
  if ((name[0] == 'F' || name[0] == 'f') && (n == 2 || n == 3)) {
    int number = 0;
    for (size_t i = 1; i < n; ++i) {
      if (name[i] < '0' || name[i] > '9') return false;
      number = number * 10 + (name[i] - '0');
    }
    if (name[1] == '0') return false;
    if (number >= 3 && number <= 10) {
      key = static_cast<KeyCode>(kKeyF3 + (number - 3));
      return true;
    }
    if (number != 12) return false;
    key = kKeyF12;
    return true;
  }
  // Ctrl-X, C-x, ^X: the character's control code.
  size_t prefix = 0;
  if (n == 2 && name[0] == '^') {
    prefix = 1;
  } else if (n == 3 && (name[0] == 'C' || name[0] == 'c') && name[1] == '-') {
    prefix = 2;
  } else if (n == 6 && strncasecmp(name, "ctrl-", 5) == 0) {
    prefix = 5;
  } else {
    return false;
  }
  char c = name[prefix];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (!((c >= 'A' && c <= 'Z') || c == ']' || c == '\\' || c == '^' || c == '_')) return false;
  const uint8_t code = static_cast<uint8_t>(c & 0x1F);
  if (code == 0x08 || code == 0x09 || code == 0x0A || code == 0x0D) return false;
  const KeyDecode d = KeyDecoder().Decode(&code, 1, 0);
  if (d.Kind != KeyDecodeKind::kKey) return false;
  key = d.Key;
  return true;
}
