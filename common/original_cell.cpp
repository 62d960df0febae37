#include "common/original_cell.h"

#include "common/cp895.h"

namespace {

// ---- Colour reduction ----

struct Rgb {
  int R, G, B;
};

Rgb PaletteRgb(int pc) {
  uint32_t v = kPcPalette[pc];
  return {static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}

// Gives the RGB value of an xterm 256-colour palette index 16-255.
Rgb XtermColour(int index) {
  if (index >= 232) {
    int v = 8 + 10 * (index - 232);
    return {v, v, v};
  }
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  int i = index - 16;
  return {kLevels[i / 36], kLevels[(i / 6) % 6], kLevels[i % 6]};
}

uint8_t NearestPcColour(Rgb c) {
  uint8_t best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    Rgb p = PaletteRgb(i);
    long dr = c.R - p.R, dg = c.G - p.G, db = c.B - p.B;
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = static_cast<uint8_t>(i);
    }
  }
  return best;
}

// Gives the PC colour number of a terminal colour; `fallback` for the default.
uint8_t PcColour(const CellColour& c, uint8_t fallback) {
  switch (c.Kind) {
    case kColourIndexed:
      if (c.Value[0] < 16) return kPcAnsiColour[c.Value[0]];
      return NearestPcColour(XtermColour(c.Value[0]));
    case kColourRgb:
      return NearestPcColour({c.Value[0], c.Value[1], c.Value[2]});
    default:
      return fallback;
  }
}

}  // namespace

// ---- Video memory ----

uint8_t VideoChar(const OriginalCell& cell) {
  if (cell.Width == 0 || cell.Chars[0] == 0) return ' ';
  // A terminal cell never holds a control character; the PC glyphs of
  // codes 00h-1Fh (► ◄ ☺ …) come as their Unicode forms.
  if (cell.Chars[0] < 0x20 || cell.Chars[0] == 0x7F) return '?';
  uint8_t code = '?';
  if (!UnicodeToCp895(cell.Chars[0], code)) return '?';
  return code;
}

uint8_t VideoAttribute(const OriginalCell& cell) {
  const CellPen& pen = cell.Pen;
  uint8_t fg = PcColour(pen.Fg, 7);
  uint8_t bg = PcColour(pen.Bg, 0);
  // Bold shows as the bright form of the eight dark colours, as on the
  // console; colours given as 8-15 or RGB are left as they are.
  if ((pen.Style & kStyleBold) && fg < 8 &&
      (pen.Fg.Kind == kColourDefault || (pen.Fg.Kind == kColourIndexed && pen.Fg.Value[0] < 8))) {
    fg = static_cast<uint8_t>(fg | 8);
  }
  if (pen.Style & kStyleReverse) {
    uint8_t t = fg;
    fg = bg;
    bg = t;
  }
  return static_cast<uint8_t>((bg & 0x0F) << 4 | (fg & 0x0F));
}

// ---- Text ----

void AppendCellText(const OriginalCell& cell, std::string& out) {
  if (cell.Width == 0) return;
  if (cell.Chars[0] == 0) {
    out += ' ';
    return;
  }
  for (uint32_t c : cell.Chars) {
    if (c == 0) break;
    bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
    bool unicode = c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    AppendUtf8(out, control || !unicode ? U'?' : static_cast<char32_t>(c));
  }
}
