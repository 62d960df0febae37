#include "screen_copy/faint_conceal.h"

#include "common/original_cell.h"
#include "screen_copy/copy_guard.h"

namespace {

uint8_t FontOf(uint8_t pen) {
  return static_cast<uint8_t>(((pen & kStyleFaint) ? 1 : 0) | ((pen & kStyleConceal) ? 2 : 0));
}

// The numbers of a parameter list "a;b:c;d": each ';'-separated group's
// first number (empty is 0), and whether the group has ':' sub-parameters.
struct Group {
  unsigned Value;
  bool Sub;
};

size_t Groups(const EscapeSequence& s, Group* out) {
  const int kept = s.Count < kTokenMaxParams ? s.Count : kTokenMaxParams;
  size_t count = 0;
  for (int k = 0; k < kept;) {
    int next = k + 1;
    while (next < kept && s.Separators[next - 1] == ':') ++next;
    out[count++] = {s.Number(k, 0), k + 1 < s.Count && s.Separators[k] == ':'};
    k = next;
  }
  return count;
}

}  // namespace

// ---- Applying ----

void FaintConcealCarrier::Apply(const char* in, size_t n, std::string& out) {
  out.clear();
  out.reserve(n + 16);
  size_t copied = 0;  // in[0..copied) is in out
  // Whole sequences that change the pen end at `at`; what libvterm's font
  // must become is sent right behind them.
  auto settle = [&](size_t at, bool unknown) {
    uint8_t want = FontOf(Pen);
    if (!unknown && Font == want) return;
    out.append(in + copied, at - copied);
    copied = at;
    out += "\x1b[1";  // SGR 10-13: the font that carries faint and conceal
    out += static_cast<char>('0' + want);
    out += 'm';
    Font = want;
  };
  auto save = [&] { Saved = Pen; };
  auto restore = [&](size_t at) {
    // What libvterm puts back differs by sequence (DECRC its saved pen,
    // SCORC none at all): its font is set again whatever it did.
    Pen = Saved;
    settle(at, true);
  };

  Reader.Feed(in, n);
  EscapeToken t;
  while (Reader.Next(t)) {
    const EscapeSequence& seq = Reader.Sequence();
    if (t.Kind == TokenKind::Escape && seq.InterCount == 0) {
      if (t.Byte == '7') save();          // DECSC
      if (t.Byte == '8') restore(t.End);  // DECRC
      if (t.Byte == 'c') {
        Pen = 0;  // RIS: libvterm's pen is reset too
        Font = 0;
      }
      continue;
    }
    if (t.Kind != TokenKind::Csi || seq.Malformed) continue;
    const bool plain = seq.Marker == 0 && seq.InterCount == 0;
    if (plain && t.Byte == 'm') {
      FollowSgr(seq);
      // libvterm is given the first kGuardMaxParams only (the guard cuts
      // the rest): its font is set again whatever the rest did to it.
      settle(t.End, seq.Count > kGuardMaxParams);
    } else if (plain && (t.Byte == 's' || t.Byte == 'u') && seq.Count == 1 && !seq.Has(0)) {
      if (t.Byte == 's') save();  // SCOSC
      else restore(t.End);        // SCORC
    } else if (seq.Marker == '?' && seq.InterCount == 0 && (t.Byte == 'h' || t.Byte == 'l')) {
      Group groups[kTokenMaxParams];
      const size_t count = Groups(seq, groups);
      for (size_t g = 0; g < count; ++g) {
        if (groups[g].Value != 1048 && groups[g].Value != 1049) continue;
        if (t.Byte == 'h') save();  // the cursor saved (and the alternate screen)
        else restore(t.End);
        break;
      }
    } else if (t.Byte == 'p' && seq.Marker == 0 && seq.InterCount > 0 && seq.Inter[0] == '!') {
      Pen = 0;  // DECSTR: a terminal resets the pen; libvterm keeps its font
      settle(t.End, false);
    }
  }
  out.append(in + copied, n - copied);
}

void FaintConcealCarrier::FollowSgr(const EscapeSequence& seq) {
  Group groups[kTokenMaxParams];
  const size_t count = Groups(seq, groups);
  for (size_t g = 0; g < count; ++g) {
    const unsigned v = groups[g].Value;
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
    } else if ((v == 38 || v == 48 || v == 58) && !groups[g].Sub && g + 1 < count) {
      // ; 5 ; n and ; 2 ; r ; g ; b: numbers, not renditions.
      if (groups[g + 1].Value == 5) g += 2;
      else if (groups[g + 1].Value == 2) g += 4;
    }
  }
}

uint8_t FaintConcealOfFont(unsigned font) {
  if (font > 3) return 0;
  return static_cast<uint8_t>(((font & 1) ? kStyleFaint : 0) | ((font & 2) ? kStyleConceal : 0));
}
