// The questions the programs ask the terminal, and what its answers tell.
// One value for the console (grallo) and the Controller (wendix) alike: it
// gives the bytes to send and takes the decoded replies (key_decoder.h)
// with the time from its caller; it reads no clock and does no I/O.
//
// The rules:
// - DA1 (CSI c) goes behind every set of questions: every terminal answers
//   it, after the answers to what was asked before it. Once its answer is
//   in, nothing asked before can still come; the answers are also due only
//   until the time the caller gave (none: until DA1's answer).
// - The cursor is asked with DECXCPR (CSI ? 6 n), answered CSI ? row ; col
//   R, which no key sends. The plain report CSI row ; col R (also the bytes
//   of Ctrl-F3, CSI 1 ; 5 R) is taken for it only while DA1's answer is
//   still due. When DA1 is answered with no report, the plain question (DSR,
//   CSI 6 n) is wanted, again with DA1 behind it; the caller sends it
//   (AskPlainCursor) or gives the cursor up. A report after that second DA1
//   is no answer.
// - DSR 5 (CSI 5 n), asked before DA1, is answered CSI 0 n by most
//   terminals; one that did can be fenced with it (StatusAnswers).
// - DECRQM for one private mode: its DECRPM answer, once.
// - The strings, asked before DA1 like the rest: the cursor style with
//   DECRQSS (DCS $ q SP q ST, answered DCS 1 $ r Ps SP q ST), the
//   background and the cursor colour with OSC 11 and OSC 12 "?" (answered
//   OSC 11 ; rgb:... and OSC 12 ; rgb:...). Their answers are StringReports,
//   which only DecodeReply reads: while they are due, callers decode the
//   terminal's input with it first (to the key decoder ESC P is Alt+P and
//   ESC ] Alt+]). Each is taken once; a terminal that answers none of them
//   answers DA1, and nothing is waited for then.
// - The fence, after a command: DSR 5 where the terminal answered it, else
//   DA1. Every reply that comes before its answer answers what the command
//   asked and did not stay to read; the fence's own answer ends it.
// A reply nobody is waiting for is not taken (the caller keeps it).
#pragma once
#include <cstdint>
#include <string>

#include "terminal/key_decoder.h"

// What to ask (Ask's `which`).
constexpr uint32_t kAskCursor = 0x01;  // DECXCPR, then the plain DSR
constexpr uint32_t kAskStatus = 0x02;  // DSR 5
constexpr uint32_t kAskMode = 0x04;    // DECRQM for the private mode given
constexpr uint32_t kAskCursorStyle = 0x08;   // DECRQSS for DECSCUSR
constexpr uint32_t kAskBackground = 0x10;    // OSC 11 "?"
constexpr uint32_t kAskCursorColour = 0x20;  // OSC 12 "?"

// Whether the terminal TERM names reads OSC and DCS strings as strings, so
// that the string questions may go to it: every terminal but the Linux
// console, which would print part of them.
bool TakesStringQuestions(const char* term);

// A colour as a terminal gives it (rgb:R/G/B, 1 to 4 hex digits each),
// in 16 bits a component.
struct TerminalColour {
  uint16_t R = 0, G = 0, B = 0;
};

class TerminalQuestions {
 public:
  // The bytes that ask `which` (mode: the private mode for kAskMode), DA1
  // behind them; the answers are due until nowMs + lateMs (lateMs < 0:
  // until DA1's answer, however late).
  std::string Ask(uint32_t which, long long nowMs, int lateMs, int mode = 0);
  // The fence after a command (see above), due until nowMs + lateMs.
  std::string AskFence(long long nowMs, int lateMs);
  // The fence could not be sent: nothing is awaited for it.
  void DropFence() { FenceAwaited = false; }

  // Takes a decoded reply at nowMs; true when it was an answer awaited (the
  // caller drops it), false for anything else. bytes: the reply's own bytes,
  // from which a StringReport's body is read (without them, no string
  // reply is an answer).
  bool Take(const KeyDecode& reply, long long nowMs, const uint8_t* bytes = nullptr);

  // DA1 came without the cursor's report: the plain question should follow.
  bool PlainCursorWanted() const { return Cursor == CursorState::PlainWanted; }
  // Its bytes (DSR 6, DA1 behind), now asked; or the cursor given up.
  std::string AskPlainCursor();
  void GiveUpCursor();

  // Whether an answer to the last Ask is still due at nowMs (DA1's).
  bool Due(long long nowMs) const;
  // Whether the cursor's report may still come.
  bool CursorDue(long long nowMs) const;
  // Whether an answer to a string question may still come: the input is
  // read with DecodeReply first meanwhile.
  bool StringsDue(long long nowMs) const { return StringsAwaited != 0 && Due(nowMs); }
  // Whether the fence's answer is still due.
  bool FenceDue(long long nowMs) const { return FenceAwaited && nowMs <= FenceUntil; }
  // Whether anything at all is awaited: replies may come that are taken.
  bool Awaiting(long long nowMs) const { return Due(nowMs) || FenceDue(nowMs); }

  // What the answers told.
  bool CursorKnown() const { return Cursor == CursorState::Reported; }
  int CursorRow() const { return Row; }  // 0-based, as reported
  int CursorCol() const { return Col; }
  bool StatusAnswers() const { return StatusAnswered; }  // DSR 5 can fence
  bool ModeKnown() const { return ModeAnswered; }
  int ModeValue() const { return ModeSetting; }  // DECRPM: 1 set, 2 reset, 3, 4 permanently, 0 unknown
  bool CursorStyleKnown() const { return StyleAnswered; }
  int CursorStyle() const { return Style; }  // DECSCUSR's Ps, 0..6
  bool BackgroundKnown() const { return BackgroundAnswered; }
  TerminalColour Background() const { return BackgroundColour; }
  bool CursorColourKnown() const { return CursorColourAnswered; }
  TerminalColour CursorColour() const { return CursorColourValue; }

 private:
  enum class CursorState : uint8_t { NotAsked, Marked, PlainWanted, Plain, Reported, Unanswered };

  // Past the time given, every answer still due is given up.
  void Expire(long long nowMs);
  // A string reply's body (body[0..n)) taken as an answer awaited.
  bool TakeString(char kind, const uint8_t* body, size_t n);

  CursorState Cursor = CursorState::NotAsked;
  int Row = 0, Col = 0;
  bool AttributesDue = false;   // DA1's answer
  bool StatusAsked = false;
  bool StatusAnswered = false;
  int Mode = 0;                 // the private mode asked, 0: none
  bool ModeAnswered = false;
  int ModeSetting = 0;
  uint32_t StringsAwaited = 0;  // the string questions (kAsk* bits) not answered yet
  bool StyleAnswered = false;
  int Style = 0;
  bool BackgroundAnswered = false;
  TerminalColour BackgroundColour;
  bool CursorColourAnswered = false;
  TerminalColour CursorColourValue;
  long long DueUntil = 0;       // < 0: no limit
  bool FenceAwaited = false;
  bool FenceByStatus = false;   // the fence is DSR 5, else DA1
  long long FenceUntil = 0;
};
