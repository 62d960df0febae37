#include "terminal/escape_tokenizer.h"

#include <cstring>

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kCan = 0x18;
constexpr uint8_t kSub = 0x1A;
constexpr uint8_t kBel = 0x07;
constexpr uint8_t kDel = 0x7F;
constexpr int kMaxCount = 1000000;  // parameters counted, at most

bool IsText(uint8_t c) { return c >= 0x20 && c != kDel; }
bool IsIntermediate(uint8_t c) { return c >= 0x20 && c <= 0x2F; }
bool IsStringKind(uint8_t c) { return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_'; }

// The first of bytes[i..n) that is no text (a C0 control or DEL), or n.
// Eight bytes at a time: bulk output is almost all text, and a run ends at
// any of 33 byte values (memchr looks for one).
size_t SkipText(const uint8_t* bytes, size_t i, size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  while (i + 8 <= n) {
    uint64_t w;
    std::memcpy(&w, bytes + i, 8);
    const uint64_t del = w ^ (kOnes * kDel);
    // A byte below 20h, or a 7Fh: exact as a yes or no.
    if ((((w - kOnes * 0x20) & ~w) | ((del - kOnes) & ~del)) & kHighs) break;
    i += 8;
  }
  while (i < n && IsText(bytes[i])) ++i;
  return i;
}

// A number with one more digit, stopping at kTokenMaxValue.
uint32_t AddDigit(uint32_t v, uint32_t d) { return v < kTokenMaxValue / 10 ? v * 10 + d : kTokenMaxValue; }

// The first of bytes[i..n) that may end a string's body, or n.
size_t SkipStringBody(const uint8_t* bytes, size_t i, size_t n, bool osc) {
  for (; i < n; ++i) {
    const uint8_t c = bytes[i];
    if (c == kEsc || c == kCan || c == kSub || (osc && c == kBel)) break;
  }
  return i;
}

}  // namespace

// ---- Feeding ----

void EscapeTokenizer::Feed(const char* bytes, size_t n) {
  Bytes = reinterpret_cast<const uint8_t*>(bytes);
  Size = n;
  Pos = 0;
  SeqStart = 0;
  SeqEarlier = At != State::Ground;
}

size_t EscapeTokenizer::OpenFrom() const {
  if (At == State::String) return Pos;  // its body so far was given out
  return SeqEarlier ? 0 : SeqStart;
}

// ---- Reading ----

void EscapeTokenizer::Begin(size_t at) {
  At = State::Esc;
  SeqStart = at;
  SeqEarlier = false;
  Seq.Marker = 0;
  Seq.Count = 1;
  Seq.Values[0] = 0;
  Seq.Given = 0;
  Seq.InterCount = 0;
  Seq.Malformed = false;
  Seq.Digits = false;
}

void EscapeTokenizer::AddIntermediate(uint8_t c) {
  if (Seq.InterCount < 2) {
    Seq.Inter[Seq.InterCount] = static_cast<char>(c);
  } else {
    Seq.Malformed = true;
  }
  if (Seq.InterCount < 3) ++Seq.InterCount;
}

void EscapeTokenizer::AddParameterByte(uint8_t c) {
  if (Seq.InterCount > 0) {
    Seq.Malformed = true;  // a parameter after an intermediate
    return;
  }
  const int k = Seq.Count - 1;
  if (c >= '<') {
    // A marker: only as the first byte.
    if (Seq.Marker == 0 && k == 0 && !Seq.Digits) {
      Seq.Marker = static_cast<char>(c);
    } else {
      Seq.Malformed = true;
    }
    return;
  }
  if (c <= '9') {
    Seq.Digits = true;
    if (k >= kTokenMaxParams) return;
    Seq.Values[k] = AddDigit(Seq.Values[k], c - '0');
    Seq.Given |= 1u << k;
    return;
  }
  // ';' or ':': the next parameter begins.
  if (k < kTokenMaxParams) Seq.Separators[k] = static_cast<char>(c);
  if (Seq.Count < kMaxCount) ++Seq.Count;
  if (Seq.Count - 1 < kTokenMaxParams) Seq.Values[Seq.Count - 1] = 0;
  Seq.Digits = false;
}

// The open sequence ends at `end` as a token of `kind`.
bool EscapeTokenizer::Make(EscapeToken& token, TokenKind kind, uint8_t byte, size_t end) {
  token.Kind = kind;
  token.Byte = byte;
  token.Inside = false;
  token.Earlier = SeqEarlier;
  token.Start = SeqEarlier ? 0 : SeqStart;
  token.End = end;
  return true;
}

// A byte that is not part of the open escape or CSI sequence's shape.
bool EscapeTokenizer::Interrupt(EscapeToken& token, uint8_t c) {
  if (c == kEsc) {
    // The ESC cancels the sequence and begins the next.
    Make(token, TokenKind::Cancelled, c, Pos);
    Begin(Pos);
    ++Pos;
    return true;
  }
  if (c == kCan || c == kSub || (c == kDel && At != State::Csi)) {
    ++Pos;
    At = State::Ground;
    return Make(token, TokenKind::Cancelled, c, Pos);
  }
  if (c == kDel) {
    ++Pos;  // ignored inside a CSI sequence
    return false;
  }
  if (c < 0x20) {
    // Done at once; the sequence goes on.
    token.Kind = TokenKind::Control;
    token.Byte = c;
    token.Inside = true;
    token.Earlier = false;
    token.Start = Pos;
    token.End = ++Pos;
    return true;
  }
  // From 80h: the sequence ends before it; it is read again as text.
  At = State::Ground;
  return Make(token, TokenKind::Cancelled, c, Pos);
}

bool EscapeTokenizer::Next(EscapeToken& token) {
  while (Pos < Size) {
    bool made = false;
    switch (At) {
      case State::Ground: {
        // Text runs and controls, the bulk of any output, right here.
        const uint8_t c = Bytes[Pos];
        if (c == kEsc) {
          Begin(Pos++);
          continue;
        }
        token.Inside = false;
        token.Earlier = false;
        token.Start = Pos;
        if (IsText(c)) {
          token.Kind = TokenKind::Text;
          token.Byte = 0;
          Pos = SkipText(Bytes, Pos, Size);
        } else {
          token.Kind = TokenKind::Control;
          token.Byte = c;
          ++Pos;
        }
        token.End = Pos;
        return true;
      }
      case State::Esc:
      case State::EscInter: made = StepEscape(token); break;
      case State::Csi: made = StepCsi(token); break;
      case State::String: made = StepString(token); break;
      case State::StringEsc: made = StepStringEsc(token); break;
    }
    if (made) return true;
  }
  return false;
}

// After ESC, and among an escape sequence's intermediates.
bool EscapeTokenizer::StepEscape(EscapeToken& token) {
  const uint8_t c = Bytes[Pos];
  if (At == State::Esc && c == '[') {
    At = State::Csi;
    ++Pos;
    return false;
  }
  if (At == State::Esc && IsStringKind(c)) {
    At = State::String;
    StringKind = c;
    return Make(token, TokenKind::StringStart, c, ++Pos);
  }
  if (IsIntermediate(c)) {
    AddIntermediate(c);
    At = State::EscInter;
    ++Pos;
    return false;
  }
  if (c >= 0x30 && c <= 0x7E) {
    At = State::Ground;
    return Make(token, TokenKind::Escape, c, ++Pos);
  }
  return Interrupt(token, c);
}

// The bytes of a CSI sequence, as many as come: digits, the common case,
// straight into the parameter being read.
bool EscapeTokenizer::StepCsi(EscapeToken& token) {
  while (Pos < Size) {
    const uint8_t c = Bytes[Pos];
    if (c >= '0' && c <= '9' && Seq.InterCount == 0) {
      // A run of digits, kept in a register.
      const int k = Seq.Count - 1;
      uint32_t v = k < kTokenMaxParams ? Seq.Values[k] : 0;
      size_t at = Pos;
      do {
        v = AddDigit(v, Bytes[at] - '0');
      } while (++at < Size && static_cast<uint8_t>(Bytes[at] - '0') <= 9);
      if (k < kTokenMaxParams) {
        Seq.Values[k] = v;
        Seq.Given |= 1u << k;
      }
      Seq.Digits = true;
      Pos = at;
      continue;
    } else if (c >= 0x30 && c <= 0x3F) {
      AddParameterByte(c);
    } else if (IsIntermediate(c)) {
      AddIntermediate(c);
    } else if (c >= 0x40 && c <= 0x7E) {
      At = State::Ground;
      return Make(token, TokenKind::Csi, c, ++Pos);
    } else {
      if (Interrupt(token, c)) return true;
      continue;  // DEL, ignored
    }
    ++Pos;
  }
  return false;
}

// A string's body, up to what may end it.
bool EscapeTokenizer::StepString(EscapeToken& token) {
  const size_t end = SkipStringBody(Bytes, Pos, Size, StringKind == ']');
  if (end > Pos) {
    token.Kind = TokenKind::StringData;
    token.Byte = StringKind;
    token.Inside = false;
    token.Earlier = false;
    token.Start = Pos;
    token.End = end;
    Pos = end;
    return true;
  }
  const uint8_t c = Bytes[Pos];
  SeqStart = Pos++;
  SeqEarlier = false;
  if (c == kEsc) {
    // ST, or the start of something else: the next byte tells.
    At = State::StringEsc;
    return false;
  }
  // BEL (OSC), CAN or SUB.
  At = State::Ground;
  return Make(token, TokenKind::StringEnd, c, Pos);
}

// The byte after an ESC inside a string.
bool EscapeTokenizer::StepStringEsc(EscapeToken& token) {
  if (Bytes[Pos] == '\\') {
    At = State::Ground;
    return Make(token, TokenKind::StringEnd, '\\', ++Pos);
  }
  // The ESC ends the string and begins a sequence of its own; this byte is
  // read again as its second.
  Make(token, TokenKind::StringEnd, kEsc, SeqEarlier ? 0 : SeqStart);
  const size_t escAt = SeqStart;
  const bool earlier = SeqEarlier;
  Begin(escAt);
  SeqEarlier = earlier;
  return true;
}
