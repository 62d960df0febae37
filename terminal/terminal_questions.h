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
// - The fence, after a command: DSR 5 where the terminal answered it, else
//   DA1. Every reply that comes before its answer answers what the command
//   asked and did not stay to read; the fence's own answer ends it.
// A reply nobody is waiting for is not taken (the caller keeps it).
//
// Later questions (the background and cursor colours with OSC 11 and
// OSC 12 "?", the cursor style with DECRQSS) take their place before DA1
// the same way; their answers are StringReports.
#pragma once
#include <cstdint>
#include <string>

#include "terminal/key_decoder.h"

// What to ask (Ask's `which`).
constexpr uint32_t kAskCursor = 0x01;  // DECXCPR, then the plain DSR
constexpr uint32_t kAskStatus = 0x02;  // DSR 5
constexpr uint32_t kAskMode = 0x04;    // DECRQM for the private mode given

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
  // caller drops it), false for anything else.
  bool Take(const KeyDecode& reply, long long nowMs);

  // DA1 came without the cursor's report: the plain question should follow.
  bool PlainCursorWanted() const { return Cursor == CursorState::PlainWanted; }
  // Its bytes (DSR 6, DA1 behind), now asked; or the cursor given up.
  std::string AskPlainCursor();
  void GiveUpCursor();

  // Whether an answer to the last Ask is still due at nowMs (DA1's).
  bool Due(long long nowMs) const;
  // Whether the cursor's report may still come.
  bool CursorDue(long long nowMs) const;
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

 private:
  enum class CursorState : uint8_t { NotAsked, Marked, PlainWanted, Plain, Reported, Unanswered };

  // Past the time given, every answer still due is given up.
  void Expire(long long nowMs);

  CursorState Cursor = CursorState::NotAsked;
  int Row = 0, Col = 0;
  bool AttributesDue = false;   // DA1's answer
  bool StatusAsked = false;
  bool StatusAnswered = false;
  int Mode = 0;                 // the private mode asked, 0: none
  bool ModeAnswered = false;
  int ModeSetting = 0;
  long long DueUntil = 0;       // < 0: no limit
  bool FenceAwaited = false;
  bool FenceByStatus = false;   // the fence is DSR 5, else DA1
  long long FenceUntil = 0;
};
