#include "screen_copy/copy_guard.h"

namespace {

constexpr char kEsc = 0x1B;
constexpr char kCan = 0x18;
constexpr char kSub = 0x1A;
constexpr char kBel = 0x07;
constexpr unsigned kNoValue = 0xFFFFFFFFu;  // a parameter given empty

bool IsText(uint8_t c) { return c >= 0x20 && c != 0x7F; }
bool IsIntermediate(uint8_t c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinal(uint8_t c) { return c >= 0x40 && c <= 0x7E; }

// Appends v in decimal at buffer[len], moving len on.
void AppendNumber(unsigned v, char* buffer, size_t& len) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) buffer[len++] = digits[--n];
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
  // A CSI sequence begins: nothing read of it yet.
  auto beginCsi = [&] {
    Marker = 0;
    ParamLen = 0;
    ParamCount = 1;
    Value = 0;
    Digits = false;
    InterLen = 0;
    Malformed = false;
    Cut = false;
    At = State::Csi;
  };
  // The parameter being read ends; the first kGuardMaxParams are kept.
  auto endParam = [&] {
    const int index = ParamCount - 1;
    if (index < kGuardMaxParams) {
      if (Digits) AppendNumber(Value, Params, ParamLen);
      Values[index] = Digits ? Value : kNoValue;
    }
    Value = 0;
    Digits = false;
  };
  auto beginString = [&](char kind) {
    StringKind = kind;
    OscNumber = -1;
    OscField = 0;
    Value = 0;
    FieldLen = 0;
    FieldQuery = false;
    FieldDigits = true;
    At = State::String;
  };

  size_t i = 0;
  while (i < n) {
    const uint8_t c = static_cast<uint8_t>(in[i]);
    switch (At) {
      case State::Ground: {
        // Runs of text go out in one piece.
        size_t j = i;
        while (j < n && IsText(static_cast<uint8_t>(in[j]))) ++j;
        if (j > i) {
          KeepLastCharacter(in + i, j - i, Last, LastLen);
          out.append(in + i, j - i);
          i = j;
          continue;
        }
        ++i;
        if (c == kEsc) {
          At = State::Esc;
        } else if (c != kCan && c != kSub && c != 0 && c != 0x7F) {
          out += static_cast<char>(c);
        }
        continue;
      }

      case State::Esc:
        ++i;
        if (c == '[') {
          beginCsi();
        } else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
          beginString(static_cast<char>(c));
        } else if (IsIntermediate(c)) {
          Inter[0] = static_cast<char>(c);
          InterLen = 1;
          Malformed = false;
          At = State::EscInter;
        } else if (c == kEsc) {
          // ESC ESC: the second one begins the sequence
        } else if (c == kCan || c == kSub) {
          At = State::Ground;
        } else if (c < 0x20) {
          out += static_cast<char>(c);  // a control inside a sequence is done at once
        } else if (c >= 0x30 && c <= 0x7E) {
          if (c == 'c') {  // RIS: the terminal starts afresh
            ForgetModes();
            LastLen = 0;
          }
          out += kEsc;
          out += static_cast<char>(c);
          At = State::Ground;
        } else {
          // DEL, or a character: the sequence is abandoned, the character printed.
          At = State::Ground;
          if (c != 0x7F) --i;
        }
        continue;

      case State::EscInter:
        ++i;
        if (IsIntermediate(c)) {
          if (InterLen < 2) {
            Inter[InterLen++] = static_cast<char>(c);
          } else {
            Malformed = true;
          }
        } else if (c >= 0x30 && c <= 0x7E) {
          if (Inter[0] == '%') {
            Diverged = true;  // another character set: the copy reads UTF-8 only
          } else if (c == '[' || c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
            // libvterm would begin a sequence or a string here, unbounded.
          } else if (!Malformed) {
            out += kEsc;
            out.append(Inter, static_cast<size_t>(InterLen));
            out += static_cast<char>(c);
          }
          At = State::Ground;
        } else if (c == kEsc) {
          At = State::Esc;
        } else if (c == kCan || c == kSub) {
          At = State::Ground;
        } else if (c < 0x20) {
          out += static_cast<char>(c);
        } else {
          At = State::Ground;
          if (c != 0x7F) --i;
        }
        continue;

      case State::Csi:
        ++i;
        if (c >= 0x30 && c <= 0x3F) {
          if (InterLen > 0) {
            Malformed = true;  // a parameter after an intermediate
          } else if (c >= '<') {
            // A private marker: only as the first byte.
            if (Marker == 0 && ParamLen == 0 && ParamCount == 1 && !Digits) {
              Marker = static_cast<char>(c);
            } else {
              Malformed = true;
            }
          } else if (c <= '9') {
            Value = Value * 10 + (c - '0');
            if (Value > kGuardMaxValue) Value = kGuardMaxValue;
            Digits = true;
          } else {  // ';' or ':'
            endParam();
            if (ParamCount < kGuardMaxParams) {
              Params[ParamLen++] = static_cast<char>(c);
            } else {
              Cut = true;
            }
            if (ParamCount < 1000000) ++ParamCount;
          }
        } else if (IsIntermediate(c)) {
          if (InterLen < 2) {
            Inter[InterLen++] = static_cast<char>(c);
          } else {
            Malformed = true;
          }
        } else if (IsFinal(c)) {
          endParam();
          At = State::Ground;
          EndCsi(static_cast<char>(c), cols, out);
        } else if (c == kEsc) {
          At = State::Esc;
        } else if (c == kCan || c == kSub) {
          At = State::Ground;
        } else if (c < 0x20) {
          out += static_cast<char>(c);
        } else if (c != 0x7F) {
          // A character cuts the sequence short and is printed.
          At = State::Ground;
          --i;
        }
        continue;

      case State::String:
        ++i;
        if (c == kBel && StringKind == ']') {
          EndString();
          At = State::Ground;
        } else if (c == kCan || c == kSub) {
          EndString();
          At = State::Ground;
        } else if (c == kEsc) {
          At = State::StringEsc;
        } else if (StringKind == ']') {
          OscByte(static_cast<char>(c));
        }
        continue;

      case State::StringEsc:
        // ST ends the string; an ESC before anything else ends it too and
        // begins a sequence of its own with that byte.
        EndString();
        if (c == '\\') {
          ++i;
          At = State::Ground;
        } else {
          At = State::Esc;
        }
        continue;
    }
  }
}

// ---- CSI sequences ----

void CopyGuard::EndCsi(char final, int cols, std::string& out) {
  if (Malformed) return;  // terminals ignore such sequences too
  if (Cut) Diverged = true;
  const int count = ParamCount < kGuardMaxParams ? ParamCount : kGuardMaxParams;
  auto number = [&](int k, unsigned fallback) {
    return k < count && Values[k] != kNoValue ? Values[k] : fallback;
  };
  const bool plain = Marker == 0 && InterLen == 0;

  if (plain && final == 'b') {
    // REP: the last character again, as text, at most one row of it.
    if (LastLen == 0) {
      Diverged = true;
      return;
    }
    unsigned times = number(0, 1);
    if (times == 0) times = 1;
    const unsigned row = cols > 0 ? static_cast<unsigned>(cols) : 1u;
    if (times > row) times = row;
    for (unsigned k = 0; k < times; ++k) out.append(Last, LastLen);
    return;
  }

  if ((final == 'h' || final == 'l') && InterLen == 0) {
    const bool set = final == 'h';
    auto note = [&](uint32_t bit) { Modes = set ? (Modes | bit) : (Modes & ~bit); };
    for (int k = 0; k < count; ++k) {
      const unsigned mode = number(k, 0);
      if (Marker == '?') {
        if (mode == 3) {
          note(kGuardColumns);
          Diverged = true;  // the terminal may clear or resize its screen
        }
        if (mode == 5) note(kGuardReverse);
        if (mode == 1004) note(kGuardFocus);
        if (mode == 2004) note(kGuardPaste);
      } else if (Marker == 0 && mode == 20) {
        note(kGuardNewline);
      }
    }
  }

  if (Marker == '>' && InterLen == 0 && final == 'm') {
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

  if (InterLen == 0 && final == 'u' && Marker != 0 && Marker != '?') {
    // The kitty keyboard flags: > pushes, < pops, = sets them.
    if (Marker == '>' && KittyDepth < 1000) ++KittyDepth;
    if (Marker == '<') {
      const unsigned pops = number(0, 1);
      KittyDepth = pops >= static_cast<unsigned>(KittyDepth) ? 0 : KittyDepth - static_cast<int>(pops);
      if (KittyDepth == 0) Modes &= ~kGuardKitty;
    }
    if (Marker == '=') {
      // CSI = flags ; how u: how 1 sets them, 2 adds to them, 3 takes away.
      const unsigned flags = number(0, 0), how = number(1, 1);
      if (how == 1) Modes = flags != 0 ? (Modes | kGuardKitty) : (Modes & ~kGuardKitty);
      if (how == 2 && flags != 0) Modes |= kGuardKitty;
    }
    if (KittyDepth > 0) Modes |= kGuardKitty;
  }

  out += kEsc;
  out += '[';
  if (Marker != 0) out += Marker;
  out.append(Params, ParamLen);
  out.append(Inter, static_cast<size_t>(InterLen));
  out += final;
}

// ---- Modes ----

void CopyGuard::ForgetModes() {
  Modes = 0;
  Dynamic = 0;
  ModifyKeys = 0;
  KittyDepth = 0;
}

// ---- Strings ----

void CopyGuard::OscByte(char c) {
  if (OscNumber < 0) {
    // Its number, up to the first ';'.
    if (c >= '0' && c <= '9') {
      if (Value < 100000) Value = Value * 10 + static_cast<unsigned>(c - '0');
    } else if (c == ';') {
      OscNumber = static_cast<int>(Value);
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
  if (OscNumber < 0) OscNumber = static_cast<int>(Value);
  EndOscField();
  // The resets, given without colour numbers, put all of theirs back.
  const bool whole = OscField == 0;
  if (OscNumber == 104 && whole) Modes &= ~kGuardPalette;
  if (OscNumber == 105 && whole) Modes &= ~kGuardSpecial;
  if (OscNumber >= 110 && OscNumber <= 119) Dynamic = static_cast<uint16_t>(Dynamic & ~(1u << (OscNumber - 110)));
  StringKind = 0;
}
