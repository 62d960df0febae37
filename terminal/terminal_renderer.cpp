#include "terminal/terminal_renderer.h"

#include <cstdio>
#include <cstring>

#include "platform/cp895.h"

namespace {

// PC colour number -> ANSI colour number (PC 1 blue is ANSI 4, PC 4 red is
// ANSI 1, PC 6 brown is ANSI 3); the bright half keeps the same order.
constexpr uint8_t kPcToAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The VGA text palette, by PC colour number.
constexpr uint32_t kVgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// SGR parameter of each kPen* flag, bit by bit.
constexpr int kFlagSgr[8] = {1, 4, 3, 5, 7, 8, 9, 2};

constexpr uint32_t Packed(uint8_t kind, uint32_t value) { return static_cast<uint32_t>(kind) << 24 | value; }

// UTF-8 of every CP895 code's screen glyph, built once.
struct GlyphBytes {
  char Bytes[256][4];
  uint8_t Len[256];
  GlyphBytes() {
    for (int c = 0; c < 256; ++c) {
      std::string s;
      AppendUtf8(s, kCp895Glyph[c]);
      Len[c] = static_cast<uint8_t>(s.size());
      std::memcpy(Bytes[c], s.data(), s.size());
    }
  }
};
const GlyphBytes& Glyphs() {
  static const GlyphBytes table;
  return table;
}

void Put(std::vector<uint8_t>& out, const char* s) {
  out.insert(out.end(), s, s + std::strlen(s));
}

void PutNumber(std::vector<uint8_t>& out, int n) {
  char buf[12];
  int len = std::snprintf(buf, sizeof buf, "%d", n);
  out.insert(out.end(), buf, buf + len);
}

size_t Index(const TerminalScreen& s, int row, int col) { return static_cast<size_t>(row) * s.Cols + col; }

void MarkDirty(TerminalScreen& s, int row, int from, int to) {
  if (from < 0) from = 0;
  if (to >= s.Cols) to = s.Cols - 1;
  if (s.DirtyFrom[row] > from) s.DirtyFrom[row] = static_cast<int16_t>(from);
  if (s.DirtyTo[row] < to) s.DirtyTo[row] = static_cast<int16_t>(to);
}

bool IsContinuation(const TerminalStartCell& o) { return o.Glyph[0] == 0; }

// Whether the cell is to be shown in its original form. A wide glyph is
// original only as a whole: both its halves still hold their start values.
bool WantsOriginal(const TerminalScreen& s, int row, int col) {
  if (s.Originals.empty()) return false;
  size_t i = Index(s, row, col);
  if (!MatchesOriginal(s, i)) return false;
  const TerminalStartCell& o = s.Originals[i];
  if (IsContinuation(o)) {
    return col > 0 && s.Originals[i - 1].Width == 2 && !IsContinuation(s.Originals[i - 1]) &&
           MatchesOriginal(s, i - 1) && col < s.VisibleCols;
  }
  if (o.Width == 2) {
    return col + 1 < s.Cols && col + 1 < s.VisibleCols && IsContinuation(s.Originals[i + 1]) &&
           MatchesOriginal(s, i + 1);
  }
  return true;
}

// ---- escape sequences ----

// CSI n <final>, n left out when it is 1.
void PutCsiCount(std::vector<uint8_t>& out, int n, char final) {
  Put(out, "\x1b[");
  if (n != 1) PutNumber(out, n);
  out.push_back(static_cast<uint8_t>(final));
}

// The bytes of a cursor move from the terminal's known place (or CUP alone).
void BuildMove(const TerminalScreen& s, int row, int col, std::vector<uint8_t>& best) {
  best.clear();
  // CUP: cursor position, 1-based, defaults left out.
  Put(best, "\x1b[");
  if (row > 0) PutNumber(best, row + 1);
  if (col > 0) {
    best.push_back(';');
    PutNumber(best, col + 1);
  }
  best.push_back('H');
  if (s.TermRow < 0 || s.TermCol < 0) return;

  std::vector<uint8_t> rel;
  int dr = row - s.TermRow;
  if (dr > 0) PutCsiCount(rel, dr, 'B');        // CUD
  if (dr < 0) PutCsiCount(rel, -dr, 'A');       // CUU
  int dc = col - s.TermCol;
  std::vector<uint8_t> h;
  if (dc > 0) PutCsiCount(h, dc, 'C');          // CUF
  if (dc < 0) {
    if (-dc <= 3) {
      h.assign(static_cast<size_t>(-dc), '\b');  // BS
    } else {
      PutCsiCount(h, -dc, 'D');                 // CUB
    }
    std::vector<uint8_t> cr(1, '\r');           // CR, then CUF
    if (col > 0) PutCsiCount(cr, col, 'C');
    if (cr.size() < h.size()) h = cr;
  }
  rel.insert(rel.end(), h.begin(), h.end());
  if (rel.size() < best.size()) best = rel;
}

void PutColour(std::vector<uint8_t>& params, uint32_t colour, bool background) {
  uint8_t kind = static_cast<uint8_t>(colour >> 24);
  uint32_t v = colour & 0xFFFFFF;
  char buf[24];
  if (kind == kColourDefault) {
    std::snprintf(buf, sizeof buf, "%d", background ? 49 : 39);
  } else if (kind == kColourIndexed && v < 8) {
    std::snprintf(buf, sizeof buf, "%u", (background ? 40 : 30) + v);
  } else if (kind == kColourIndexed && v < 16) {
    std::snprintf(buf, sizeof buf, "%u", (background ? 100 : 90) + v - 8);
  } else if (kind == kColourIndexed) {
    std::snprintf(buf, sizeof buf, "%d;5;%u", background ? 48 : 38, v);
  } else {
    std::snprintf(buf, sizeof buf, "%d;2;%u;%u;%u", background ? 48 : 38, v >> 16, (v >> 8) & 0xFF, v & 0xFF);
  }
  if (!params.empty()) params.push_back(';');
  params.insert(params.end(), buf, buf + std::strlen(buf));
}

// SGR: select graphic rendition, only the parts that differ from the pen
// last sent; a reset first when a rendition must go or nothing is known.
void PutPen(TerminalScreen& s, const TerminalPen& pen, std::vector<uint8_t>& out) {
  if (s.PenKnown && s.Pen == pen) return;
  std::vector<uint8_t> params;
  TerminalPen from = s.Pen;
  if (!s.PenKnown || (from.Flags & ~pen.Flags) != 0) {
    params.push_back('0');
    from = TerminalPen{};
  }
  for (int bit = 0; bit < 8; ++bit) {
    uint8_t f = static_cast<uint8_t>(1 << bit);
    if ((pen.Flags & f) && !(from.Flags & f)) {
      if (!params.empty()) params.push_back(';');
      PutNumber(params, kFlagSgr[bit]);
    }
  }
  if (pen.Fg != from.Fg) PutColour(params, pen.Fg, false);
  if (pen.Bg != from.Bg) PutColour(params, pen.Bg, true);
  Put(out, "\x1b[");
  if (!(params.size() == 1 && params[0] == '0')) out.insert(out.end(), params.begin(), params.end());
  out.push_back('m');
  s.Pen = pen;
  s.PenKnown = true;
}

// The glyph bytes of a cell in its CP895 form.
void PutGlyph(uint8_t ch, std::vector<uint8_t>& out) {
  const GlyphBytes& g = Glyphs();
  out.insert(out.end(), g.Bytes[ch], g.Bytes[ch] + g.Len[ch]);
}

void PutOriginalGlyph(const TerminalStartCell& o, std::vector<uint8_t>& out) {
  std::string s;
  for (int k = 0; k < kStartGlyphChars && o.Glyph[k] != 0; ++k) AppendUtf8(s, o.Glyph[k]);
  if (s.empty()) s = " ";
  out.insert(out.end(), s.begin(), s.end());
}

// Moves the terminal's cursor to (row, col), reprinting the few cells in
// between when that is shorter than a cursor move.
void MoveTo(TerminalScreen& s, int row, int col, std::vector<uint8_t>& out) {
  if (s.TermRow == row && s.TermCol == col) return;
  std::vector<uint8_t> move;
  BuildMove(s, row, col, move);
  if (s.TermRow == row && s.TermCol >= 0 && s.TermCol < col && s.PenKnown) {
    std::vector<uint8_t> gap;
    bool ok = true;
    for (int c = s.TermCol; c < col && ok && gap.size() < move.size(); ++c) {
      size_t i = Index(s, row, c);
      ok = s.ShownState[i] == kShownCell && s.Shown[i] == s.Cells[i] &&
           PenOfAttr(CellAttr(s.Cells[i]), s.TrueColour) == s.Pen;
      if (ok) PutGlyph(CellChar(s.Cells[i]), gap);
    }
    if (ok && gap.size() < move.size()) move = gap;
  }
  out.insert(out.end(), move.begin(), move.end());
  s.TermRow = row;
  s.TermCol = col;
}

void AdvanceAfterPrint(TerminalScreen& s, int width) {
  s.TermCol += width;
  // At the right edge the terminal holds a pending wrap; where the next
  // character would go depends on the terminal, so only CUP follows.
  if (s.TermCol >= s.VisibleCols) s.TermRow = s.TermCol = -1;
}

void RenderCells(TerminalScreen& s, std::vector<uint8_t>& out) {
  const int rows = s.Rows < s.VisibleRows ? s.Rows : s.VisibleRows;
  const int cols = s.Cols < s.VisibleCols ? s.Cols : s.VisibleCols;
  for (int r = 0; r < s.Rows; ++r) {
    if (s.DirtyFrom[r] > s.DirtyTo[r]) continue;
    int from = s.DirtyFrom[r], to = s.DirtyTo[r];
    s.DirtyFrom[r] = static_cast<int16_t>(s.Cols);
    s.DirtyTo[r] = -1;
    if (r >= rows) continue;
    if (to >= cols) to = cols - 1;
    for (int c = from; c <= to; ++c) {
      size_t i = Index(s, r, c);
      bool original = WantsOriginal(s, r, c);
      uint8_t state = original ? kShownOriginal : kShownCell;
      if (s.ShownState[i] == state && s.Shown[i] == s.Cells[i]) continue;
      if (original && IsContinuation(s.Originals[i])) {
        // Drawn with its left half; only reached when that half was shown
        // already and this one was not, so draw the pair again.
        c -= 2;
        s.ShownState[i - 1] = kShownUnknown;
        continue;
      }
      MoveTo(s, r, c, out);
      int width = 1;
      if (original) {
        const TerminalStartCell& o = s.Originals[i];
        PutPen(s, PenOfOriginal(o), out);
        PutOriginalGlyph(o, out);
        if (o.Width == 2) {
          width = 2;
          s.Shown[i + 1] = s.Cells[i + 1];
          s.ShownState[i + 1] = kShownOriginal;
        }
      } else {
        PutPen(s, PenOfAttr(CellAttr(s.Cells[i]), s.TrueColour), out);
        PutGlyph(CellChar(s.Cells[i]), out);
      }
      s.Shown[i] = s.Cells[i];
      s.ShownState[i] = state;
      AdvanceAfterPrint(s, width);
      c += width - 1;
    }
  }
}

void RenderCursor(TerminalScreen& s, std::vector<uint8_t>& out) {
  int style = CursorStyleOf(s.Shape, s.CharHeight);
  bool visible = style >= 0;
  if (!visible) {
    if (s.ShownVisible) Put(out, "\x1b[?25l");  // DECTCEM: hide the cursor
    s.ShownVisible = false;
    return;
  }
  int row = s.CursorRow, col = s.CursorCol;
  int maxRow = (s.Rows < s.VisibleRows ? s.Rows : s.VisibleRows) - 1;
  int maxCol = (s.Cols < s.VisibleCols ? s.Cols : s.VisibleCols) - 1;
  if (row > maxRow) row = maxRow;
  if (col > maxCol) col = maxCol;
  MoveTo(s, row, col, out);
  int wanted = s.Shape == s.UserShape ? -2 : style;
  if (s.ShownStyle != wanted) {
    // DECSCUSR: cursor style (0 is the terminal's own default)
    Put(out, "\x1b[");
    PutNumber(out, wanted < 0 ? 0 : wanted);
    Put(out, " q");
    s.ShownStyle = wanted;
  }
  if (!s.ShownVisible) Put(out, "\x1b[?25h");  // DECTCEM: show the cursor
  s.ShownVisible = true;
}

}  // namespace

bool MatchesOriginal(const TerminalScreen& s, size_t i) {
  const TerminalStartCell& o = s.Originals[i];
  return s.HasOriginal[i] && s.Cells[i] == MakeCell(o.Char, o.Attr);
}

TerminalPen PenOfAttr(uint8_t attr, bool trueColour) {
  uint8_t fg = attr & 0x0F;
  uint8_t bg = (attr >> 4) & 0x0F;  // bit 7: bright background, never blink
  TerminalPen pen;
  if (trueColour) {
    pen.Fg = Packed(kColourRgb, kVgaPalette[fg]);
    pen.Bg = Packed(kColourRgb, kVgaPalette[bg]);
  } else {
    pen.Fg = Packed(kColourIndexed, kPcToAnsi[fg]);
    pen.Bg = Packed(kColourIndexed, kPcToAnsi[bg]);
  }
  return pen;
}

TerminalPen PenOfOriginal(const TerminalStartCell& cell) {
  auto pack = [](const OriginalColour& c) -> uint32_t {
    if (c.Kind == kColourIndexed) return Packed(kColourIndexed, c.Index);
    if (c.Kind == kColourRgb) return Packed(kColourRgb, static_cast<uint32_t>(c.R) << 16 | c.G << 8 | c.B);
    return Packed(kColourDefault, 0);
  };
  TerminalPen pen;
  pen.Fg = pack(cell.Fg);
  pen.Bg = pack(cell.Bg);
  pen.Flags = cell.Flags;
  return pen;
}

int CursorStyleOf(uint16_t shape, int charHeight) {
  uint8_t hi = static_cast<uint8_t>(shape >> 8);
  if (hi & 0x20) return -1;
  int start = hi & 0x1F;
  int end = shape & 0x1F;
  int h = charHeight > 0 ? charHeight : 16;
  if (end < start) end = start;
  bool thin = 4 * (end - start + 1) <= h;
  int shapeClass;  // 0 block, 1 underline, 2 bar
  if (start == 0 && end >= h - 1) {
    shapeClass = 0;
  } else if (!thin) {
    shapeClass = start == 0 ? 2 : 1;
  } else if (end >= h - 1) {
    shapeClass = 0;
  } else if (start < h / 4) {
    shapeClass = 2;
  } else {
    shapeClass = 1;
  }
  // DECSCUSR: 1/2 block, 3/4 underline, 5/6 bar; blinking (odd) for insert.
  return 2 * shapeClass + (thin ? 1 : 2);
}

void InitTerminalScreen(TerminalScreen& s, int rows, int cols, bool trueColour, const TerminalStartCell* start) {
  s.Rows = rows < 1 ? 1 : rows > 255 ? 255 : rows;
  s.Cols = cols < 1 ? 1 : cols > 255 ? 255 : cols;
  size_t n = static_cast<size_t>(s.Rows) * s.Cols;
  s.TrueColour = trueColour;
  s.Cells.assign(n, kBlankCell);
  s.Shown.assign(n, kBlankCell);
  s.ShownState.assign(n, kShownCell);
  s.DirtyFrom.assign(s.Rows, static_cast<int16_t>(s.Cols));
  s.DirtyTo.assign(s.Rows, -1);
  if (s.VisibleRows <= 0) s.VisibleRows = s.Rows;
  if (s.VisibleCols <= 0) s.VisibleCols = s.Cols;
  s.HasOriginal.assign(n, 1);
  if (start != nullptr) {
    s.Originals.assign(start, start + n);
  } else {
    // Nothing is known of the screen: every cell starts as a blank in the
    // terminal's own colours, which is also what comes back under a window
    // (a blank in 07h would be light grey on black on a light terminal).
    TerminalStartCell blank;
    blank.Glyph[0] = U' ';
    s.Originals.assign(n, blank);
  }
  for (size_t i = 0; i < n; ++i) {
    s.Cells[i] = s.Shown[i] = MakeCell(s.Originals[i].Char, s.Originals[i].Attr);
    s.ShownState[i] = kShownOriginal;
  }
}

void PutScreenCell(TerminalScreen& s, int row, int col, Cell cell) {
  if (row < 0 || row >= s.Rows || col < 0 || col >= s.Cols) return;
  size_t i = Index(s, row, col);
  if (s.Cells[i] == cell) return;
  s.Cells[i] = cell;
  // A neighbour may be half of a wide original glyph that now breaks.
  MarkDirty(s, row, col - 1, col + 1);
}

void RenderChanges(TerminalScreen& s, std::vector<uint8_t>& out) {
  if (CursorStyleOf(s.Shape, s.CharHeight) < 0 && s.ShownVisible) {
    Put(out, "\x1b[?25l");  // DECTCEM: hide the cursor before drawing
    s.ShownVisible = false;
  }
  RenderCells(s, out);
  RenderCursor(s, out);
}

void RenderScrollUp(TerminalScreen& s, uint8_t attr, std::vector<uint8_t>& out) {
  RenderCells(s, out);
  const size_t rowLen = static_cast<size_t>(s.Cols);
  const size_t n = static_cast<size_t>(s.Rows) * rowLen;
  auto shift = [&](auto& v, auto blank) {
    std::memmove(v.data(), v.data() + rowLen, (n - rowLen) * sizeof v[0]);
    for (size_t i = n - rowLen; i < n; ++i) v[i] = blank;
  };
  shift(s.Cells, MakeCell(' ', attr));
  if (!s.Originals.empty()) {
    shift(s.Originals, TerminalStartCell{});
    shift(s.HasOriginal, static_cast<uint8_t>(0));
  }
  if (s.Rows == s.VisibleRows) {
    // The terminal scrolls as well: a line feed on the bottom row. The row
    // that comes in shows whatever the terminal fills it with.
    MoveTo(s, s.Rows - 1, s.TermCol >= 0 && s.TermRow >= 0 ? s.TermCol : 0, out);
    out.push_back('\n');
    shift(s.Shown, kBlankCell);
    shift(s.ShownState, static_cast<uint8_t>(kShownUnknown));
  } else {
    std::fill(s.ShownState.begin(), s.ShownState.end(), static_cast<uint8_t>(kShownUnknown));
  }
  for (int r = 0; r < s.Rows; ++r) MarkDirty(s, r, 0, s.Cols - 1);
}

void InvalidateTerminalScreen(TerminalScreen& s) {
  std::fill(s.ShownState.begin(), s.ShownState.end(), static_cast<uint8_t>(kShownUnknown));
  for (int r = 0; r < s.Rows; ++r) MarkDirty(s, r, 0, s.Cols - 1);
  s.TermRow = s.TermCol = -1;
  s.PenKnown = false;
}
