#include "screen_copy/copy_guard.h"

namespace {

constexpr char kEsc = 0x1B;
constexpr uint8_t kCan = 0x18;
constexpr uint8_t kSub = 0x1A;
constexpr uint8_t kDel = 0x7F;
constexpr unsigned kNoValue = 0xFFFFFFFFu;  // a parameter given empty

// Parameter k of a CSI sequence as libvterm is given it (the first
// kGuardMaxParams, each number kept to kGuardMaxValue), or fallback.
unsigned Param(const EscapeSequence& seq, int k, unsigned fallback) {
  if (k >= kGuardMaxParams || !seq.Has(k)) return fallback;
  return seq.Values[k] < kGuardMaxValue ? seq.Values[k] : kGuardMaxValue;
}

// Appends v in decimal.
void AppendNumber(unsigned v, std::string& out) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) out += digits[--n];
}

// The last character of a run of text. A run that begins inside a
// character (cut at the end of the call before) goes on with it.
void KeepLastCharacter(const char* run, size_t n, char* last, uint8_t& lastLen) {
  size_t k = n;
  while (k > 0 && (static_cast<uint8_t>(run[k - 1]) & 0xC0) == 0x80) --k;
  if (k == 0) {
    for (size_t i = 0; i < n && lastLen < 4; ++i) last[lastLen++] = run[i];
    return;
  }
  --k;  // the lead byte
  lastLen = static_cast<uint8_t>(n - k < 4 ? n - k : 4);
  for (size_t i = 0; i < lastLen; ++i) last[i] = run[k + i];
}

}  // namespace

// ---- Applying ----

void CopyGuard::Apply(const char* in, size_t n, int cols, std::string& out) {
  Reader.Feed(in, n);
  EscapeToken t;
  while (Reader.Next(t)) {
    switch (t.Kind) {
      case TokenKind::Text:
        // Runs of text go out in one piece.
        KeepLastCharacter(in + t.Start, t.End - t.Start, Last, LastLen);
        out.append(in + t.Start, t.End - t.Start);
        break;
      case TokenKind::Control:
        // CAN, SUB, NUL and DEL on their own are dropped; a control inside
        // a sequence is done at once.
        if (t.Inside || (t.Byte != kCan && t.Byte != kSub && t.Byte != 0 && t.Byte != kDel)) {
          out += static_cast<char>(t.Byte);
        }
        break;
      case TokenKind::Escape:
        EndEscape(static_cast<char>(t.Byte), out);
        break;
      case TokenKind::Csi:
        EndCsi(static_cast<char>(t.Byte), cols, out);
        break;
      case TokenKind::StringStart:
        BeginString(static_cast<char>(t.Byte));
        break;
      case TokenKind::StringData:
        if (StringKind == ']') {
          for (size_t i = t.Start; i < t.End; ++i) OscByte(in[i]);
        }
        break;
      case TokenKind::StringEnd:
        // A string other than OSC ended by CAN, SUB or an ESC that begins
        // something else: some terminals (tmux) read on to its ST.
        if (StringKind != ']' && t.Byte != '\\') Diverged = true;
        EndString();
        break;
      case TokenKind::Cancelled:
        break;  // terminals drop what was read of it
    }
  }
}

// ---- Escape sequences ----

void CopyGuard::EndEscape(char final, std::string& out) {
  const EscapeSequence& seq = Reader.Sequence();
  if (seq.InterCount == 0) {
    if (final == 'c') {  // RIS: the terminal starts afresh
      ForgetModes();
      LastLen = 0;
      if (AltMode != 0) {
        // Terminals differ here: some leave the alternate screen, some
        // stay on it. The copy leaves it; the tidy-up leaves it too.
        Diverged = true;
        Modes |= kGuardAltUnsure;
        out += "\x1b[?1047l";
        AltMode = 0;
      }
      out += "\x1b" "c\x1b[?5l";  // and DECSCNM off, which libvterm's RIS keeps
      return;
    }
    out += kEsc;
    out += final;
    return;
  }
  if (seq.Inter[0] == '%') {
    Diverged = true;  // another character set: the copy reads UTF-8 only
  } else if (final == '[' || final == ']' || final == 'P' || final == 'X' || final == '^' || final == '_') {
    // libvterm would begin a sequence or a string here, unbounded.
  } else if (!seq.Malformed) {
    out += kEsc;
    out.append(seq.Inter, static_cast<size_t>(seq.InterCount));
    out += final;
  }
}

// ---- CSI sequences ----

void CopyGuard::EndCsi(char final, int cols, std::string& out) {
  const EscapeSequence& seq = Reader.Sequence();
  if (seq.Malformed) return;  // terminals ignore such sequences too
  if (seq.Count > kGuardMaxParams) Diverged = true;  // parameters left out
  const int count = seq.Count < kGuardMaxParams ? seq.Count : kGuardMaxParams;
  for (int k = 0; k < count; ++k) {
    // A number kept to 65535 here: some terminals ignore the sequence
    // from 2^31 on, some apply it as given.
    if (seq.Has(k) && seq.Values[k] > kGuardMaxValue) Diverged = true;
  }
  if (seq.Marker == 0 && seq.InterCount == 0 && final == 'b') {
    // REP: the last character again, as text, at most one row of it.
    if (LastLen == 0) {
      Diverged = true;
      return;
    }
    unsigned times = Param(seq, 0, 1);
    if (times == 0) times = 1;
    const unsigned row = cols > 0 ? static_cast<unsigned>(cols) : 1u;
    if (times > row) times = row;
    for (unsigned k = 0; k < times; ++k) out.append(Last, LastLen);
    return;
  }
  NoteModes(final);
  // SGR 58 (the underline colour, which the carrier keeps) is left out:
  // libvterm reads "58;5;1" as blink and bold.
  bool skip[kGuardMaxParams] = {};
  const bool sgr = seq.Marker == 0 && seq.InterCount == 0 && final == 'm';
  if (sgr && !SkipUnderlineColour(seq, count, skip)) return;
  out += kEsc;
  out += '[';
  if (seq.Marker != 0) out += seq.Marker;
  const bool decMode = seq.Marker == '?' && seq.InterCount == 0 && (final == 'h' || final == 'l');
  bool first = true;
  for (int k = 0; k < count; ++k) {
    if (skip[k]) continue;
    if (!first) out += seq.Separators[k - 1];
    first = false;
    if (!seq.Has(k)) continue;
    const unsigned v = Param(seq, k, 0);
    AppendNumber(decMode && v == 47 ? 1047 : v, out);  // libvterm knows 1047, not 47
  }
  out.append(seq.Inter, static_cast<size_t>(seq.InterCount));
  out += final;
}

// Marks in skip[0..count) the parameters of every SGR 58 (58:..., 58;5;n,
// 58;2;r;g;b). False when nothing else is left: the SGR is dropped then
// (given empty, it would reset the pen).
bool CopyGuard::SkipUnderlineColour(const EscapeSequence& seq, int count, bool* skip) {
  bool any = false, left = false;
  for (int k = 0; k < count;) {
    int end = k + 1;  // the group: k and its ':' sub-parameters
    while (end < count && seq.Separators[end - 1] == ':') ++end;
    if (Param(seq, k, 0) == 58) {
      if (end == k + 1 && end < count) {
        // The ';' form: 5 ; n or 2 ; r ; g ; b follow as groups of their own.
        const unsigned form = Param(seq, end, 0);
        end += form == 5 ? 2 : form == 2 ? 4 : 0;
        if (end > count) end = count;
      }
      for (int i = k; i < end; ++i) skip[i] = true;
      any = true;
    } else {
      left = true;
    }
    k = end;
  }
  return !any || left;
}

// ---- Modes ----

void CopyGuard::NoteModes(char final) {
  const EscapeSequence& seq = Reader.Sequence();
  const int count = seq.Count < kGuardMaxParams ? seq.Count : kGuardMaxParams;
  const char marker = seq.Marker;
  const int inters = seq.InterCount;
  auto number = [&](int k, unsigned fallback) { return Param(seq, k, fallback); };
  if ((final == 'h' || final == 'l') && inters == 0) {
    const bool set = final == 'h';
    auto note = [&](uint32_t bit) { Modes = set ? (Modes | bit) : (Modes & ~bit); };
    for (int k = 0; k < count; ++k) {
      const unsigned mode = number(k, 0);
      if (marker == '?') {
        if (mode == 3) {
          note(kGuardColumns);
          Diverged = true;  // the terminal may clear or resize its screen
        }
        if (mode == 5) note(kGuardReverse);
        if (mode == 47 || mode == 1047 || mode == 1049) {
          AltMode = set ? mode : 0;
          if (!set) Modes &= ~kGuardAltUnsure;
        }
        if (mode == 1004) note(kGuardFocus);
        if (mode == 2004) note(kGuardPaste);
        if (mode == 69) note(kGuardSideMargins);
        if (mode == 2026) note(kGuardSynchronized);
        if (mode == 8) Modes = set ? (Modes & ~kGuardNoRepeat) : (Modes | kGuardNoRepeat);
        if (mode == 1006) note(kGuardMouseSgr);
      } else if (marker == 0 && mode == 20) {
        note(kGuardNewline);
      }
    }
  }

  if (marker == '>' && inters == 0 && final == 'm') {
    // XTMODKEYS: CSI > Pp ; Pv m sets a key modifier resource, CSI > Pp m
    // puts it back, CSI > m puts all back.
    const unsigned resource = number(0, kNoValue);
    if (resource == kNoValue) {
      ModifyKeys = 0;
    } else if (resource <= 4) {
      const uint8_t bit = static_cast<uint8_t>(1u << resource);
      ModifyKeys = number(1, 0) != 0 ? (ModifyKeys | bit) : (ModifyKeys & ~bit);
    }
  }

  // DECSCUSR: the cursor style.
  if (final == 'q' && marker == 0 && inters == 1 && seq.Inter[0] == ' ') CursorStyle = static_cast<int>(number(0, 0));

  if (inters == 0 && final == 'u' && marker != 0 && marker != '?') {
    // The kitty keyboard flags: > pushes, < pops, = sets them.
    if (marker == '>' && KittyDepth < 1000) ++KittyDepth;
    if (marker == '<') {
      const unsigned pops = number(0, 1);
      KittyDepth = pops >= static_cast<unsigned>(KittyDepth) ? 0 : KittyDepth - static_cast<int>(pops);
      if (KittyDepth == 0) Modes &= ~kGuardKitty;
    }
    if (marker == '=') {
      // CSI = flags ; how u: how 1 sets them, 2 adds to them, 3 takes away.
      const unsigned flags = number(0, 0), how = number(1, 1);
      if (how == 1) Modes = flags != 0 ? (Modes | kGuardKitty) : (Modes & ~kGuardKitty);
      if (how == 2 && flags != 0) Modes |= kGuardKitty;
    }
    if (KittyDepth > 0) Modes |= kGuardKitty;
  }
}

void CopyGuard::ForgetModes() {
  Modes &= kGuardAltUnsure;
  Dynamic = 0;
  ModifyKeys = 0;
  KittyDepth = 0;
  CursorStyle = -1;
}

// ---- Strings ----

void CopyGuard::BeginString(char kind) {
  StringKind = kind;
  OscValue = 0;
  OscNumber = -1;
  OscField = 0;
  FieldLen = 0;
  FieldQuery = false;
  FieldDigits = true;
}

void CopyGuard::OscByte(char c) {
  if (OscNumber < 0) {
    // Its number, up to the first ';'.
    if (c >= '0' && c <= '9') {
      if (OscValue < 100000) OscValue = OscValue * 10 + static_cast<unsigned>(c - '0');
    } else if (c == ';') {
      OscNumber = static_cast<int>(OscValue);
      OscField = 1;
    } else {
      OscNumber = 1000000;  // not one the guard follows
    }
    return;
  }
  if (c == ';') {
    EndOscField();
    ++OscField;
    FieldLen = 0;
    FieldQuery = false;
    FieldDigits = true;
    return;
  }
  FieldQuery = FieldLen == 0 && c == '?';
  if (c < '0' || c > '9') FieldDigits = false;
  if (FieldLen < 1000) ++FieldLen;
}

void CopyGuard::EndOscField() {
  if (OscField < 1 || FieldLen == 0 || FieldQuery) return;
  // OSC 4 / OSC 5: colour numbers and colour values in turn; a value
  // (never only digits) changes the palette.
  if (OscNumber == 4 && !FieldDigits) Modes |= kGuardPalette;
  if (OscNumber == 5 && !FieldDigits) Modes |= kGuardSpecial;
  // OSC 10 .. 19: one colour value after another, from that colour on.
  if (OscNumber >= 10 && OscNumber <= 19) {
    const int colour = OscNumber + OscField - 1;
    if (colour <= 19) Dynamic = static_cast<uint16_t>(Dynamic | (1u << (colour - 10)));
  }
}

void CopyGuard::EndString() {
  if (StringKind != ']') return;
  if (OscNumber < 0) OscNumber = static_cast<int>(OscValue);
  EndOscField();
  // The resets, given without colour numbers, put all of theirs back.
  const bool whole = OscField == 0;
  if (OscNumber == 104 && whole) Modes &= ~kGuardPalette;
  if (OscNumber == 105 && whole) Modes &= ~kGuardSpecial;
  if (OscNumber >= 110 && OscNumber <= 119) Dynamic = static_cast<uint16_t>(Dynamic & ~(1u << (OscNumber - 110)));
  StringKind = 0;
}
