#include "screen_copy/rendition_carrier.h"

#include "screen_copy/copy_guard.h"

namespace {

// A ';'-separated group of a parameter list "a;b:c:d;e": its first
// parameter and how many ':' sub-parameters follow it.
struct Group {
  int First;
  int Subs;
};

size_t Groups(const EscapeSequence& s, Group* out) {
  const int kept = s.Count < kTokenMaxParams ? s.Count : kTokenMaxParams;
  size_t count = 0;
  for (int k = 0; k < kept;) {
    int next = k + 1;
    while (next < s.Count && next - 1 < kTokenMaxParams && s.Separators[next - 1] == ':') ++next;
    out[count++] = {k, next - k - 1};
    k = next;
  }
  return count;
}

// A colour of SGR 38/48/58 in its forms: "5 n" (a palette index) or "2 r g b";
// `at` the parameter holding 5 or 2, `end` past the last one it may use.
// False (c unchanged) when the form is not whole or a number is out of range.
bool ColourAt(const EscapeSequence& s, int at, int end, bool colonRgb, CellColour& c) {
  auto value = [&](int k) { return s.Number(k, 0); };
  if (at >= end) return false;
  if (value(at) == 5 && at + 1 < end && value(at + 1) <= 255) {
    c.Kind = kColourIndexed;
    c.Value[0] = static_cast<uint8_t>(value(at + 1));
    return true;
  }
  if (value(at) != 2) return false;
  // "2 : colour space : r : g : b" (ITU T.416), or without the colour space.
  int r = at + 1;
  if (colonRgb && end - r >= 4) ++r;
  if (end - r < 3 || value(r) > 255 || value(r + 1) > 255 || value(r + 2) > 255) return false;
  c.Kind = kColourRgb;
  for (int i = 0; i < 3; ++i) c.Value[i] = static_cast<uint8_t>(value(r + i));
  return true;
}

bool Plain(const CarriedPen& pen) { return pen == CarriedPen{}; }

}  // namespace

// ---- Applying ----

void RenditionCarrier::Apply(const char* in, size_t n, std::string& out) {
  out.clear();
  out.reserve(n + 16);
  size_t copied = 0;  // in[0..copied) is in out
  // Whole sequences that change the pen end at `at`; what libvterm's font
  // must become is sent right behind them.
  auto settle = [&](size_t at, bool unknown) {
    const uint8_t want = FontFor(Pen);
    if (!unknown && Font == want) return;
    out.append(in + copied, at - copied);
    copied = at;
    out += "\x1b[1";  // SGR 10-19: the font that carries the rest of the pen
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
        Pen = CarriedPen{};  // RIS: libvterm's pen is reset too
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
        const uint32_t mode = seq.Number(groups[g].First, 0);
        if (mode != 1048 && mode != 1049) continue;
        if (t.Byte == 'h') save();  // the cursor saved (and the alternate screen)
        else restore(t.End);
        break;
      }
    } else if (t.Byte == 'p' && seq.Marker == 0 && seq.InterCount > 0 && seq.Inter[0] == '!') {
      Pen = CarriedPen{};  // DECSTR: a terminal resets the pen; libvterm keeps its font
      settle(t.End, false);
    }
  }
  out.append(in + copied, n - copied);
}

// ---- The pen ----

void RenditionCarrier::FollowSgr(const EscapeSequence& seq) {
  Group groups[kTokenMaxParams];
  const size_t count = Groups(seq, groups);
  const int kept = seq.Count < kTokenMaxParams ? seq.Count : kTokenMaxParams;
  for (size_t g = 0; g < count; ++g) {
    const Group& group = groups[g];
    const uint32_t v = seq.Number(group.First, 0);
    if (v == 0) {
      Pen = CarriedPen{};
      Font = 0;
    } else if (v == 2 || v == 8 || v == 53) {
      Pen.Style |= v == 2 ? kStyleFaint : v == 8 ? kStyleConceal : kStyleOverline;
    } else if (v == 22 || v == 28 || v == 55) {
      Pen.Style &= static_cast<uint8_t>(~(v == 22 ? kStyleFaint : v == 28 ? kStyleConceal : kStyleOverline));
    } else if (v == 4) {
      // 4:4 dotted, 4:5 dashed; every other form libvterm keeps itself.
      const uint32_t kind = group.Subs > 0 ? seq.Number(group.First + 1, 0) : 1;
      Pen.Underline = kind == 4 ? kUnderlineDotted : kind == 5 ? kUnderlineDashed : 0;
    } else if (v == 21 || v == 24) {
      Pen.Underline = 0;
    } else if (v == 59) {
      Pen.UnderlineColour = CellColour{};
    } else if (v >= 10 && v <= 19) {
      Font = static_cast<uint8_t>(v - 10);
    } else if (v == 38 || v == 48 || v == 58) {
      CellColour colour;
      if (group.Subs > 0) {
        // 58:5:n, 58:2::r:g:b: all in the one group.
        if (v == 58 && ColourAt(seq, group.First + 1, group.First + 1 + group.Subs, true, colour)) {
          Pen.UnderlineColour = colour;
        }
        continue;
      }
      // ; 5 ; n and ; 2 ; r ; g ; b: numbers, not renditions.
      if (g + 1 >= count) continue;
      const uint32_t form = seq.Number(groups[g + 1].First, 0);
      const size_t skip = form == 5 ? 2 : form == 2 ? 4 : 0;
      if (v == 58 && skip > 0 && g + skip < count) {
        const int at = groups[g + 1].First;
        if (ColourAt(seq, at, at + static_cast<int>(skip) < kept ? at + static_cast<int>(skip) : kept, false,
                     colour)) {
          Pen.UnderlineColour = colour;
        }
      }
      g += skip;
    }
  }
}

uint8_t RenditionCarrier::FontFor(const CarriedPen& pen) {
  if (Plain(pen)) return 0;
  ++Clock;
  int oldest = 1;
  for (int f = 1; f < kCarriedFonts; ++f) {
    if (Given[f] != 0 && Table[f] == pen) {
      Given[f] = Clock;
      return static_cast<uint8_t>(f);
    }
    if (Given[f] < Given[oldest]) oldest = f;
  }
  // Cells in the entry given longest ago may still be on the screen.
  if (Given[oldest] != 0) Diverged = true;
  Table[oldest] = pen;
  Given[oldest] = Clock;
  return static_cast<uint8_t>(oldest);
}

const CarriedPen& RenditionCarrier::OfFont(unsigned font) const {
  return font < kCarriedFonts ? Table[font] : Table[0];
}
