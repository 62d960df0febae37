#include "screen_copy/faint_conceal.h"

#include <cstring>

#include "common/original_cell.h"

namespace {

constexpr char kEsc = 0x1B;
constexpr char kCan = 0x18;
constexpr char kSub = 0x1A;

uint8_t FontOf(uint8_t pen) {
  return static_cast<uint8_t>(((pen & kStyleFaint) ? 1 : 0) | ((pen & kStyleConceal) ? 2 : 0));
}

// The numbers of a parameter list "a;b:c;d": each ';'-separated token's
// first number (empty is 0), and whether the token has ':' sub-parameters.
struct Token {
  unsigned Value;
  bool Sub;
};

size_t Tokens(const char* p, size_t n, Token* out, size_t max) {
  size_t count = 0;
  size_t i = 0;
  for (;;) {
    unsigned v = 0;
    bool sub = false;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
      if (v < 100000) v = v * 10 + static_cast<unsigned>(p[i] - '0');
    }
    for (; i < n && p[i] != ';'; ++i) sub = sub || p[i] == ':';
    if (count < max) out[count++] = {v, sub};
    if (i >= n) return count;
    ++i;  // the ';'
  }
}

}  // namespace

// ---- Applying ----

void FaintConcealCarrier::Apply(const char* in, size_t n, std::string& out) {
  out.clear();
  out.reserve(n);
  // Whole sequences that change the pen end here; what libvterm's font must
  // become is sent right behind them.
  auto settle = [&](bool unknown) {
    uint8_t want = FontOf(Pen);
    if (!unknown && Font == want) return;
    out += "\x1b[1";  // SGR 10-13: the font that carries faint and conceal
    out += static_cast<char>('0' + want);
    out += 'm';
    Font = want;
  };
  auto save = [&] { Saved = Pen; };
  auto restore = [&] {
    // What libvterm puts back differs by sequence (DECRC its saved pen,
    // SCORC none at all): its font is set again whatever it did.
    Pen = Saved;
    settle(true);
  };

  size_t i = 0;
  while (i < n) {
    if (At == State::Ground) {
      const void* esc = std::memchr(in + i, kEsc, n - i);
      size_t end = esc == nullptr ? n : static_cast<size_t>(static_cast<const char*>(esc) - in);
      out.append(in + i, end - i);
      i = end;
      if (i == n) break;
      out += kEsc;
      ++i;
      At = State::Esc;
      continue;
    }
    const char b = in[i++];
    out += b;
    if (b == kCan || b == kSub) {
      At = State::Ground;  // cancels any sequence
      continue;
    }
    switch (At) {
      case State::Esc:
      case State::StringEsc:
        if (At == State::StringEsc && b == '\\') {
          At = State::Ground;  // ST: the string ends
        } else if (b == '[') {
          At = State::Csi;
          ParamLen = 0;
          ParamsOverflow = false;
          Private = 0;
          Intermediate = 0;
        } else if (b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X') {
          At = State::String;
        } else if (b == '7') {
          save();  // DECSC
          At = State::Ground;
        } else if (b == '8') {
          restore();  // DECRC
          At = State::Ground;
        } else if (b == 'c') {
          Pen = 0;  // RIS: libvterm's pen is reset too
          Font = 0;
          At = State::Ground;
        } else if (b >= 0x20 && b <= 0x2F) {
          At = State::EscInter;
        } else if (b == kEsc) {
          At = State::Esc;
        } else if (static_cast<unsigned char>(b) >= 0x20) {
          At = State::Ground;
        }  // a C0 control inside is done on its own; the sequence goes on
        break;
      case State::EscInter:
        if (b == kEsc) {
          At = State::Esc;
        } else if (static_cast<unsigned char>(b) >= 0x30) {
          At = State::Ground;
        }
        break;
      case State::String:
        if (b == kEsc) At = State::StringEsc;
        if (b == 0x07) At = State::Ground;  // BEL ends an OSC string
        break;
      case State::Csi: {
        const unsigned char u = static_cast<unsigned char>(b);
        if (b == kEsc) {
          At = State::Esc;
        } else if (u >= 0x30 && u <= 0x3F) {
          if (ParamLen == 0 && Private == 0 && Intermediate == 0 && (b == '<' || b == '=' || b == '>' || b == '?')) {
            Private = b;
          } else if (ParamLen < sizeof Params) {
            Params[ParamLen++] = b;
          } else {
            ParamsOverflow = true;
          }
        } else if (u >= 0x20 && u <= 0x2F) {
          if (Intermediate == 0) Intermediate = b;
        } else if (u >= 0x40 && u <= 0x7E) {
          At = State::Ground;
          Token tokens[32];
          size_t count = Tokens(Params, ParamLen, tokens, 32);
          if (b == 'm' && Private == 0 && Intermediate == 0) {
            // SGR
            bool unknown = ParamsOverflow || count == 32;
            for (size_t t = 0; t < count; ++t) {
              unsigned v = tokens[t].Value;
              if (v == 0) {
                Pen = 0;
                Font = 0;
              } else if (v == 2) {
                Pen |= kStyleFaint;
              } else if (v == 8) {
                Pen |= kStyleConceal;
              } else if (v == 22) {
                Pen &= static_cast<uint8_t>(~kStyleFaint);
              } else if (v == 28) {
                Pen &= static_cast<uint8_t>(~kStyleConceal);
              } else if (v >= 10 && v <= 19) {
                Font = static_cast<uint8_t>(v - 10);
              } else if ((v == 38 || v == 48 || v == 58) && !tokens[t].Sub && t + 1 < count) {
                // ; 5 ; n and ; 2 ; r ; g ; b: numbers, not renditions.
                if (tokens[t + 1].Value == 5) t += 2;
                else if (tokens[t + 1].Value == 2) t += 4;
              }
            }
            settle(unknown);
          } else if ((b == 's' || b == 'u') && Private == 0 && Intermediate == 0 && ParamLen == 0) {
            if (b == 's') save();  // SCOSC
            else restore();        // SCORC
          } else if ((b == 'h' || b == 'l') && Private == '?' && Intermediate == 0) {
            for (size_t t = 0; t < count; ++t) {
              if (tokens[t].Value != 1048 && tokens[t].Value != 1049) continue;
              if (b == 'h') save();  // the cursor saved (and the alternate screen)
              else restore();
              break;
            }
          } else if (b == 'p' && Intermediate == '!' && Private == 0) {
            Pen = 0;  // DECSTR: a terminal resets the pen; libvterm keeps its font
            settle(false);
          }
        } else if (u >= 0x80) {
          At = State::Ground;  // not a CSI after all
        }  // C0 controls are done on their own and DEL is ignored: the sequence goes on
        break;
      }
      case State::Ground:
        break;
    }
  }
}

uint8_t FaintConcealOfFont(unsigned font) {
  if (font > 3) return 0;
  return static_cast<uint8_t>(((font & 1) ? kStyleFaint : 0) | ((font & 2) ? kStyleConceal : 0));
}
