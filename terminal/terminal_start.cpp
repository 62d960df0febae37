/*
 * Turns a screen hand-over into a starting screen, cell by cell, joining the character and
 * attribute bytes in video memory with the glyph at the same index. The result lives in the
 * caller's store, and the returned pointer leads into it.
 */
#include "terminal/terminal_start.h"

namespace {

OriginalColour ColourOf(const HandoverColour& c) {
  OriginalColour o;
  // Any other kind keeps the colour as OriginalColour constructs it.
  if (c.Kind == kHandoverIndex) {
    o.Kind = kColourIndexed;
    o.Index = c.Value[0];
  } else if (c.Kind == kHandoverRgb) {
    o.Kind = kColourRgb;
    o.R = c.Value[0];
    o.G = c.Value[1];
    o.B = c.Value[2];
  }
  return o;
}

}  // namespace

const TerminalStart* TerminalStartFromHandover(const ScreenHandover& h, TerminalStartStore& store) {
  // A refused hand-over leaves store untouched.
  if (h.Rows <= 0 || h.Cols <= 0 || h.Video == nullptr || h.Glyphs == nullptr) return nullptr;
  size_t n = static_cast<size_t>(h.Rows) * h.Cols;
  store.Cells.assign(n, TerminalStartCell{});
  for (size_t i = 0; i < n; ++i) {
    const HandoverGlyph& g = h.Glyphs[i];
    TerminalStartCell& c = store.Cells[i];
    c.Char = h.Video[2 * i];
    c.Attr = h.Video[2 * i + 1];
    if (g.Width == 0) {
      // The right half of a wide glyph: drawn with its left half.
      c.Width = 1;
    } else {
      c.Width = g.Width == 2 ? 2 : 1;
      c.Glyph[0] = g.Chars[0] == 0 ? U' ' : g.Chars[0];  // an erased cell shows blank
      // Copies up to and including the first zero; an erased cell copies nothing more.
      for (int k = 1; k < kStartGlyphChars && g.Chars[0] != 0 && g.Chars[k - 1] != 0; ++k) c.Glyph[k] = g.Chars[k];
    }
    c.Flags = static_cast<uint8_t>(((g.Style & kHandoverBold) ? kPenBold : 0) |
                                   ((g.Style & kHandoverItalic) ? kPenItalic : 0) |
                                   ((g.Style & kHandoverBlink) ? kPenBlink : 0) |
                                   ((g.Style & kHandoverReverse) ? kPenReverse : 0) |
                                   ((g.Style & kHandoverStrike) ? kPenStrike : 0) |
                                   ((g.Style & kHandoverUnderlineMask) ? kPenUnderline : 0));
    c.Fg = ColourOf(g.Fg);
    c.Bg = ColourOf(g.Bg);
  }
  store.Start.Rows = h.Rows;
  store.Start.Cols = h.Cols;
  // Row in the high byte, column in the low: row 5, column 10 gives 0x050A.
  store.Start.Cursor = static_cast<uint16_t>(h.CursorRow << 8 | h.CursorCol);
  store.Start.LastRowAttr = h.LastRowAttr;
  store.Start.CursorVisible = h.CursorVisible;
  // Set after assign, which may move the cells; resizing or copying store later would leave this
  // pointer behind.
  store.Start.Cells = store.Cells.data();
  return &store.Start;
}
