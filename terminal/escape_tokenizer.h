// The one reader of the syntax of terminal bytes: output of programs (the
// screen copy's feed plan, guard and faint/conceal carrier read it through
// this) and the terminal's replies (the key decoder's string replies). It
// cuts bytes into tokens and does nothing with them: text, a C0 control, an
// escape sequence, a CSI sequence with its marker, parameters and
// intermediates, and the string controls (OSC, DCS, SOS, PM, APC) as their
// start, their body and their end. It is resumable (a sequence cut between
// two calls goes on in the next) and allocates nothing.
//
// The rules, for every reader alike (ECMA-48's shapes, with what terminals
// do where it is silent):
// - Text is every byte from 20h but DEL, those from 80h included (UTF-8 as
//   it comes; 8-bit C1 controls are not read).
// - CAN and SUB cancel the sequence or string being read (they are its last
//   byte); outside one they are controls.
// - BEL ends an OSC string (as xterm takes it); in any other string it is
//   part of the body, inside an escape or CSI sequence it is done at once.
// - ST (ESC \) ends every string. An ESC inside a string that is not
//   followed by "\" ends the string too and begins a sequence of its own;
//   an ESC inside a sequence cancels it and begins a new one.
// - Any other C0 control inside an escape or CSI sequence is done at once
//   (a Control token marked Inside) and the sequence goes on.
// - DEL is ignored inside a CSI sequence and cancels an escape sequence; a
//   byte from 80h cancels either and is read again as text.
// - A CSI sequence is well formed with at most one marker (< = > ?) as its
//   first byte, parameters (digits, ";" and ":"), then at most two
//   intermediates; any other shape is read to its final byte and marked
//   Malformed (terminals ignore such sequences).
#pragma once
#include <cstddef>
#include <cstdint>

// Parameters of a CSI sequence whose numbers are kept (more are counted).
constexpr int kTokenMaxParams = 32;
// A parameter's number stops growing here.
constexpr uint32_t kTokenMaxValue = 0xFFFFFFFFu;

enum class TokenKind : uint8_t {
  Text,         // printable bytes [Start, End)
  Control,      // one C0 control (not ESC) or DEL: Byte; Inside: within a sequence, which goes on
  Escape,       // ESC, intermediates, a final byte 30h-7Eh (Byte); Sequence() holds its intermediates
  Csi,          // ESC [ ... a final byte 40h-7Eh (Byte); Sequence() holds its marker, parameters, intermediates
  StringStart,  // ESC and the string's kind (Byte): ']' OSC, 'P' DCS, 'X' SOS, '^' PM, '_' APC
  StringData,   // bytes of the string's body [Start, End)
  StringEnd,    // the string ends, by Byte: '\\' (ST), BEL (OSC), CAN, SUB, or ESC (which begins the
                // next sequence and is not part of this token: Start == End)
  Cancelled,    // an escape or CSI sequence abandoned, by Byte: CAN, SUB or DEL (its last byte),
                // ESC (which begins the next, not part of it), or a byte from 80h (read again as text)
};

struct EscapeToken {
  TokenKind Kind = TokenKind::Text;
  uint8_t Byte = 0;
  bool Inside = false;   // Control: inside an escape or CSI sequence
  bool Earlier = false;  // began in the bytes of an earlier Feed (Start is 0 then)
  size_t Start = 0;      // where it begins in the bytes of the last Feed
  size_t End = 0;        // and where it ends (after its last byte)
};

// The escape or CSI sequence of the last Escape or Csi token.
struct EscapeSequence {
  char Marker = 0;        // CSI: a first byte < = > ?, or 0
  int Count = 0;          // CSI: parameters, empty ones too (the first begins with the sequence)
  uint32_t Values[kTokenMaxParams] = {};     // the first kTokenMaxParams numbers, 0 when empty
  uint32_t Given = 0;                        // bit k: parameter k has digits
  char Separators[kTokenMaxParams] = {};     // Separators[k]: ';' or ':' after parameter k
  char Inter[2] = {};     // the first two intermediates
  int InterCount = 0;     // intermediates in all
  bool Malformed = false;
  bool Digits = false;    // (while reading) the parameter being read has digits

  // Whether parameter k has digits (a kept one).
  bool Has(int k) const { return k < Count && k < kTokenMaxParams && (Given >> k & 1u) != 0; }
  // Parameter k's number, or fallback when it is empty or not kept.
  uint32_t Number(int k, uint32_t fallback) const { return Has(k) ? Values[k] : fallback; }
};

class EscapeTokenizer {
 public:
  // Gives the bytes that follow those of the last Feed; Next reads them.
  void Feed(const char* bytes, size_t n);
  // The next token of the bytes fed; false when they are used up (a
  // sequence or string still open goes on in the next Feed).
  bool Next(EscapeToken& token);

  // Whether a sequence or string is open, and where in the last Feed's
  // bytes its bytes not yet given out as tokens begin (0: they began
  // before). A string's body so far has been given out as StringData.
  bool Open() const { return At != State::Ground; }
  size_t OpenFrom() const;
  const EscapeSequence& Sequence() const { return Seq; }

 private:
  enum class State : uint8_t { Ground, Esc, EscInter, Csi, String, StringEsc };

  // One step of Next in each state but Ground; true when a token was made.
  bool StepEscape(EscapeToken& token);
  bool StepCsi(EscapeToken& token);
  bool StepString(EscapeToken& token);
  bool StepStringEsc(EscapeToken& token);
  void Begin(size_t at);
  void AddIntermediate(uint8_t c);
  void AddParameterByte(uint8_t c);
  bool Make(EscapeToken& token, TokenKind kind, uint8_t byte, size_t end);
  bool Interrupt(EscapeToken& token, uint8_t c);

  State At = State::Ground;
  EscapeSequence Seq;
  uint8_t StringKind = 0;
  size_t SeqStart = 0;       // where the open sequence began in the bytes fed
  bool SeqEarlier = false;   // it began before them
  const uint8_t* Bytes = nullptr;
  size_t Size = 0;
  size_t Pos = 0;
};
