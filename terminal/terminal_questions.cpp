/*
 * Builds the escape sequences that ask a terminal about itself and matches its decoded replies to
 * the questions still open. Ask puts DA1 last and sets AttributesDue; Take offers a reply to those
 * questions first and to the fence second. The reply to DA1 closes the string questions and moves
 * an unreported cursor on to its next state. Ask and AskPlainCursor share one deadline, DueUntil,
 * while the fence keeps its own.
 */
#include "terminal/terminal_questions.h"

#include <cstring>

namespace {

constexpr char kMarkedCursorBytes[] = "\x1b[?6n";  // DECXCPR
constexpr char kPlainCursorBytes[] = "\x1b[6n";    // DSR 6
constexpr char kStatusBytes[] = "\x1b[5n";         // DSR 5
constexpr char kAttributesBytes[] = "\x1b[c";      // DA1
constexpr char kCursorStyleBytes[] = "\x1bP$q q\x1b\\";  // DECRQSS: DECSCUSR
constexpr char kBackgroundBytes[] = "\x1b]11;?\x1b\\";   // OSC 11: the background colour
constexpr char kCursorColourAskBytes[] = "\x1b]12;?\x1b\\";  // OSC 12: the cursor colour

// Only these bits may enter StringsAwaited; a cursor, status or mode bit there would have no
// string reply to clear it.
constexpr uint32_t kStringQuestions = kAskCursorStyle | kAskBackground | kAskCursorColour;

int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads "rgb:R/G/B" (1 to 4 hex digits a component, scaled to 16 bits) as
// the whole of text[0..n).
bool ReadColour(const uint8_t* text, size_t n, TerminalColour& colour) {
  static const char kRgb[] = "rgb:";
  if (n < 4 || std::memcmp(text, kRgb, 4) != 0) return false;
  uint16_t parts[3] = {};
  size_t at = 4;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      if (at >= n || text[at] != '/') return false;
      ++at;
    }
    uint32_t value = 0;
    int digits = 0;
    for (; at < n && HexDigit(text[at]) >= 0; ++at) {
      // A fifth digit fails the whole colour, which also keeps the scaling below within 32 bits:
      // at most 0xFFFF * 0xFFFF.
      if (++digits > 4) return false;
      value = value * 16 + static_cast<uint32_t>(HexDigit(text[at]));
    }
    if (digits == 0) return false;
    // The largest value this many digits can hold, so full intensity maps to 0xFFFF at any length:
    // "f" gives 15 * 65535 / 15 = 65535, and "80" gives 128 * 65535 / 255 = 0x8080.
    const uint32_t top = (1u << (4 * digits)) - 1;
    parts[k] = static_cast<uint16_t>(value * 0xFFFFu / top);
  }
  if (at != n) return false;
  // Written only once the whole text has parsed, so a failed read leaves colour as it was.
  colour.R = parts[0];
  colour.G = parts[1];
  colour.B = parts[2];
  return true;
}

}  // namespace

bool TakesStringQuestions(const char* term) { return KeyFamilyOf(term) != KeyFamily::kLinux; }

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
  if (which & kAskCursorStyle) out += kCursorStyleBytes;
  if (which & kAskBackground) out += kBackgroundBytes;
  if (which & kAskCursorColour) out += kCursorColourAskBytes;
  StringsAwaited |= which & kStringQuestions;
  // With no question put, DA1 is not sent either, and the deadline of an earlier Ask stands.
  if (out.empty()) return out;
  out += kAttributesBytes;
  AttributesDue = true;
  // The deadline itself still counts: asked at 1000 with lateMs 500, an answer at 1500 is taken
  // and one at 1501 is not.
  DueUntil = lateMs < 0 ? -1 : nowMs + lateMs;
  return out;
}

std::string TerminalQuestions::AskPlainCursor() {
  // Due as long as the first questions were.
  Cursor = CursorState::Plain;
  // DA1's first answer cleared this; unless it is set again, Take would refuse the plain report.
  AttributesDue = true;
  return std::string(kPlainCursorBytes) + kAttributesBytes;
}

void TerminalQuestions::GiveUpCursor() {
  // A position already reported is kept, and a cursor never asked for stays NotAsked.
  if (Cursor == CursorState::Marked || Cursor == CursorState::PlainWanted || Cursor == CursorState::Plain) {
    Cursor = CursorState::Unanswered;
  }
}

std::string TerminalQuestions::AskFence(long long nowMs, int lateMs) {
  FenceAwaited = true;
  // Fixed when the fence is asked, so a status answer arriving later cannot change which reply
  // ends it.
  FenceByStatus = StatusAnswered;
  FenceUntil = nowMs + lateMs;
  return FenceByStatus ? kStatusBytes : kAttributesBytes;
}

// ---- Answers ----

void TerminalQuestions::Expire(long long nowMs) {
  if (DueUntil >= 0 && nowMs > DueUntil && AttributesDue) {
    AttributesDue = false;
    StringsAwaited = 0;
    GiveUpCursor();
  }
  if (FenceAwaited && nowMs > FenceUntil) FenceAwaited = false;
}

bool TerminalQuestions::Due(long long nowMs) const {
  return AttributesDue && (DueUntil < 0 || nowMs <= DueUntil);
}

bool TerminalQuestions::CursorDue(long long nowMs) const {
  // DA1 has been answered in this state, so Due would say no; only the time limit counts.
  if (Cursor == CursorState::PlainWanted) return DueUntil < 0 || nowMs <= DueUntil;
  return (Cursor == CursorState::Marked || Cursor == CursorState::Plain) && Due(nowMs);
}

bool TerminalQuestions::Take(const KeyDecode& reply, long long nowMs, const uint8_t* bytes) {
  // Comes first so that a reply past its deadline finds its question already closed.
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
      // When an Ask and a DA1 fence are both open, the first device report is used up here and the
      // second one ends the fence.
      if (AttributesDue) {
        // Terminals answer in order: nothing asked before can follow.
        AttributesDue = false;
        StringsAwaited = 0;
        if (Cursor == CursorState::Marked) Cursor = CursorState::PlainWanted;
        if (Cursor == CursorState::Plain) Cursor = CursorState::Unanswered;
        return true;
      }
      break;
    case KeyDecodeKind::kStatusReport:
      if (StatusAsked && AttributesDue && reply.Status == 0) {
        // Nothing clears this again, so each later AskFence uses DSR 5.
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
    case KeyDecodeKind::kStringReport:
      // The lengths are checked before the body pointer is formed; a string refused here can still
      // be swallowed by the fence below.
      if (bytes != nullptr && StringsAwaited != 0 && AttributesDue && reply.BodyStart + reply.BodyLength <= reply.Length &&
          TakeString(reply.StringKind, bytes + reply.BodyStart, reply.BodyLength)) {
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

bool TerminalQuestions::TakeString(char kind, const uint8_t* body, size_t n) {
  if (kind == 'P' && (StringsAwaited & kAskCursorStyle)) {
    // DECRPSS: "1$r" (valid; DEC's own terminals say 0) and the setting,
    // here "Ps q"; "0$r" or "1$r" alone when the terminal cannot say.
    if (n < 3 || (body[0] != '0' && body[0] != '1') || body[1] != '$' || body[2] != 'r') return false;
    // Cleared before the setting is read: a terminal that cannot say has answered too, and
    // CursorStyleKnown stays false.
    StringsAwaited &= ~kAskCursorStyle;
    int style = 0;
    size_t at = 3;
    for (; at < n && at < 5 && body[at] >= '0' && body[at] <= '9'; ++at) style = style * 10 + (body[at] - '0');
    // Requires exactly " q" after at most two digits, which also keeps both reads inside the body.
    // "1$r2 q" has n = 6 and stops at 4, giving style 2; "1$r q" has no digit and gives 0.
    if (at + 2 == n && body[at] == ' ' && body[at + 1] == 'q' && style <= 6) {
      StyleAnswered = true;
      Style = style;
    }
    return true;
  }
  if (kind == ']') {
    // OSC 11 / OSC 12 ; rgb:R/G/B.
    uint32_t asked = 0;
    if (n > 3 && std::memcmp(body, "11;", 3) == 0) asked = kAskBackground;
    if (n > 3 && std::memcmp(body, "12;", 3) == 0) asked = kAskCursorColour;
    // An unasked or repeated colour report is refused, so a second one cannot replace the first
    // answer.
    if (asked == 0 || !(StringsAwaited & asked)) return false;
    StringsAwaited &= ~asked;
    TerminalColour colour;
    // An unreadable colour still uses up the question, but its answered flag stays false.
    if (ReadColour(body + 3, n - 3, colour)) {
      if (asked == kAskBackground) {
        BackgroundAnswered = true;
        BackgroundColour = colour;
      } else {
        CursorColourAnswered = true;
        CursorColourValue = colour;
      }
    }
    return true;
  }
  return false;
}
