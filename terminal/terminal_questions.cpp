#include "terminal/terminal_questions.h"

namespace {

constexpr char kMarkedCursorBytes[] = "\x1b[?6n";  // DECXCPR
constexpr char kPlainCursorBytes[] = "\x1b[6n";    // DSR 6
constexpr char kStatusBytes[] = "\x1b[5n";         // DSR 5
constexpr char kAttributesBytes[] = "\x1b[c";      // DA1

}  // namespace

// ---- Asking ----

std::string TerminalQuestions::Ask(uint32_t which, long long nowMs, int lateMs, int mode) {
  std::string out;
  if ((which & kAskMode) && mode > 0) {
    out += "\x1b[?" + std::to_string(mode) + "$p";  // DECRQM
    Mode = mode;
    ModeAnswered = false;
  }
  if (which & kAskCursor) {
    out += kMarkedCursorBytes;
    Cursor = CursorState::Marked;
  }
  if (which & kAskStatus) {
    out += kStatusBytes;
    StatusAsked = true;
  }
  if (out.empty()) return out;
  out += kAttributesBytes;
  AttributesDue = true;
  DueUntil = lateMs < 0 ? -1 : nowMs + lateMs;
  return out;
}

std::string TerminalQuestions::AskPlainCursor() {
  // Due as long as the first questions were.
  Cursor = CursorState::Plain;
  AttributesDue = true;
  return std::string(kPlainCursorBytes) + kAttributesBytes;
}

void TerminalQuestions::GiveUpCursor() {
  if (Cursor == CursorState::Marked || Cursor == CursorState::PlainWanted || Cursor == CursorState::Plain) {
    Cursor = CursorState::Unanswered;
  }
}

std::string TerminalQuestions::AskFence(long long nowMs, int lateMs) {
  FenceAwaited = true;
  FenceByStatus = StatusAnswered;
  FenceUntil = nowMs + lateMs;
  return FenceByStatus ? kStatusBytes : kAttributesBytes;
}

// ---- Answers ----

void TerminalQuestions::Expire(long long nowMs) {
  if (DueUntil >= 0 && nowMs > DueUntil && AttributesDue) {
    AttributesDue = false;
    GiveUpCursor();
  }
  if (FenceAwaited && nowMs > FenceUntil) FenceAwaited = false;
}

bool TerminalQuestions::Due(long long nowMs) const {
  return AttributesDue && (DueUntil < 0 || nowMs <= DueUntil);
}

bool TerminalQuestions::CursorDue(long long nowMs) const {
  if (Cursor == CursorState::PlainWanted) return DueUntil < 0 || nowMs <= DueUntil;
  return (Cursor == CursorState::Marked || Cursor == CursorState::Plain) && Due(nowMs);
}

bool TerminalQuestions::Take(const KeyDecode& reply, long long nowMs) {
  Expire(nowMs);
  switch (reply.Kind) {
    case KeyDecodeKind::kCursorReport:
      // The marked form is the answer while one is due; the plain one only
      // while DA1 behind the question is due too (it may be Ctrl-F3).
      if ((Cursor == CursorState::Marked || Cursor == CursorState::Plain) && (reply.Marked || AttributesDue)) {
        Cursor = CursorState::Reported;
        Row = reply.Row;
        Col = reply.Col;
        return true;
      }
      break;
    case KeyDecodeKind::kDeviceReport:
      if (AttributesDue) {
        // Terminals answer in order: nothing asked before can follow.
        AttributesDue = false;
        if (Cursor == CursorState::Marked) Cursor = CursorState::PlainWanted;
        if (Cursor == CursorState::Plain) Cursor = CursorState::Unanswered;
        return true;
      }
      break;
    case KeyDecodeKind::kStatusReport:
      if (StatusAsked && AttributesDue && reply.Status == 0) {
        StatusAnswered = true;
        return true;
      }
      break;
    case KeyDecodeKind::kModeReport:
      if (Mode > 0 && !ModeAnswered && reply.Marked && reply.Mode == Mode) {
        ModeAnswered = true;
        ModeSetting = reply.ModeValue;
        return true;
      }
      break;
    default:
      break;
  }
  if (FenceAwaited && IsSurelyReply(reply)) {
    // After a command: whatever it asked is answered before the fence.
    const bool fence = FenceByStatus ? reply.Kind == KeyDecodeKind::kStatusReport && reply.Status == 0
                                     : reply.Kind == KeyDecodeKind::kDeviceReport;
    if (fence) FenceAwaited = false;
    return true;
  }
  return false;
}
