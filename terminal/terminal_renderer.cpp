#include "terminal/terminal_renderer.h"

#include <cstdlib>
#include <cstring>

#include "common/cp895.h"

namespace {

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

// Puts the decimal digits of n >= 0 (every number in a sequence is), without
// the cost of a printf: a truecolor SGR holds four of them.
void PutNumber(std::vector<uint8_t>& out, int n) {
  uint8_t digits[10];
  int len = 0;
  unsigned v = n < 0 ? 0u : static_cast<unsigned>(n);
  do {
    digits[len++] = static_cast<uint8_t>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (len > 0) out.push_back(digits[--len]);
}

size_t Index(const TerminalScreen& s, int row, int col) { return static_cast<size_t>(row) * s.Cols + col; }

void MarkDirty(TerminalScreen& s, int row, int from, int to) {
  if (from < 0) from = 0;
  if (to >= s.Cols) to = s.Cols - 1;
  if (s.DirtyFrom[row] > from) s.DirtyFrom[row] = static_cast<int16_t>(from);
  if (s.DirtyTo[row] < to) s.DirtyTo[row] = static_cast<int16_t>(to);
}

bool IsContinuation(const OriginalCell& o) { return o.Width == 0; }

bool Selected(const TerminalScreen& s, int row, int col) {
  return s.NoColour && row == s.SelectionRow && col >= s.SelectionFirst && col <= s.SelectionLast;
}

// Gives the pen cell (row, col) is drawn with when it shows its PC form.
CellPen PenOfCell(const TerminalScreen& s, int row, int col) {
  const uint8_t attr = CellAttr(s.Cells[Index(s, row, col)]);
  if (!s.NoColour) return PenOfAttr(attr, s.TrueColour, s.Colours);
  CellPen pen = PlainPenOfAttr(attr);
  if (Selected(s, row, col)) pen.Style |= kStyleReverse;
  return pen;
}

// Gives the ShownState a cell in its PC form has once drawn.
uint8_t CellState(const TerminalScreen& s, int row, int col) {
  return static_cast<uint8_t>(kShownCell | (Selected(s, row, col) ? kShownSelected : 0));
}

// Tells whether the cell is to be shown in its original form. A wide glyph is
// original only as a whole: both its halves still hold their start values.
bool WantsOriginal(const TerminalScreen& s, int row, int col) {
  if (s.Originals.empty()) return false;
  size_t i = Index(s, row, col);
  if (!ShowsOriginal(s, i)) return false;
  const OriginalCell& o = s.Originals[i];
  if (IsContinuation(o)) {
    return col > 0 && s.Originals[i - 1].Width == 2 && !IsContinuation(s.Originals[i - 1]) &&
           ShowsOriginal(s, i - 1) && col < s.VisibleCols;
  }
  if (o.Width == 2) {
    return col + 1 < s.Cols && col + 1 < s.VisibleCols && IsContinuation(s.Originals[i + 1]) &&
           ShowsOriginal(s, i + 1);
  }
  return true;
}

// Whether a pen leaves the background the terminal's own.
bool OwnBackground(const CellPen& pen) {
  return pen.Bg.Kind == kColourDefault && (pen.Style & kStyleReverse) == 0;
}

// The pen of teletype output in attr over a cell shown with `under`: the PC
// colours, but where the cell has the terminal's own background, PC
// background 0 stays that background and foreground 7 on it the terminal's
// own foreground: 07h there is the terminal's own pen.
CellPen TeletypePen(const TerminalScreen& s, uint8_t attr, const CellPen& under) {
  CellPen pen = s.NoColour ? PlainPenOfAttr(attr) : PenOfAttr(attr, s.TrueColour, s.Colours);
  if (OwnBackground(under) && (attr & 0xF0) == 0) {
    pen.Bg = CellColour{};
    if ((attr & 0x0F) == 7) pen.Fg = CellColour{};
  }
  return pen;
}

// The cell at i (row, col) a half of a wide glyph no more: erased in its pen,
// as a terminal erases the other half of a glyph printed over.
void BreakWideHalf(TerminalScreen& s, size_t i) {
  OriginalCell& o = s.Originals[i];
  const CellPen pen = o.Pen;
  o = OriginalCell{};
  o.Pen = pen;
  if (s.StartCells[i] != MakeCell(' ', CellAttr(s.StartCells[i]))) {
    const bool shown = ShowsOriginal(s, i);
    s.StartCells[i] = MakeCell(' ', CellAttr(s.StartCells[i]));
    if (shown) s.Cells[i] = s.StartCells[i];
  }
}

// Cell (row, col) := cell as the terminal's own: its original form becomes
// the cell's glyph in TeletypePen over `under`, and the cell shows that form.
void SetOwnCell(TerminalScreen& s, int row, int col, Cell cell, const CellPen& under) {
  const size_t i = Index(s, row, col);
  OriginalCell printed;
  printed.Chars[0] = kCp895Glyph[CellChar(cell)];
  printed.Pen = TeletypePen(s, CellAttr(cell), under);
  OriginalCell& o = s.Originals[i];
  if (ShowsOriginal(s, i) && s.Cells[i] == cell && o.Width == 1 && o.Chars[0] == printed.Chars[0] &&
      o.Chars[1] == 0 && o.Pen == printed.Pen) {
    return;
  }
  if (o.Width == 2 && col + 1 < s.Cols) BreakWideHalf(s, i + 1);
  if (o.Width == 0 && col > 0) BreakWideHalf(s, i - 1);
  o = printed;
  s.StartCells[i] = cell;
  s.Cells[i] = cell;
  s.IsOriginal[i] = 1;
  MarkDirty(s, row, col - 1, col + 1);
}

// The first column from which the rest of a row (up to cols) shows erased
// cells of the terminal's own background, all in one pen; cols when there
// are none. From there one EL draws them, as the terminal's own blanks.
int ErasedTail(const TerminalScreen& s, int row, int cols) {
  if (s.Originals.empty() || cols != s.VisibleCols) return cols;
  int tail = cols;
  for (int c = cols - 1; c >= 0; --c) {
    const OriginalCell& o = s.Originals[Index(s, row, c)];
    if (!ShowsOriginal(s, Index(s, row, c)) || o.Chars[0] != 0 || o.Width != 1 || !OwnBackground(o.Pen)) break;
    if (c < cols - 1 && o.Pen != s.Originals[Index(s, row, c + 1)].Pen) break;
    tail = c;
  }
  return tail;
}

// ---- escape sequences ----

// Puts CSI n <final>, n left out when it is 1.
void PutCsiCount(std::vector<uint8_t>& out, int n, char final) {
  Put(out, "\x1b[");
  if (n != 1) PutNumber(out, n);
  out.push_back(static_cast<uint8_t>(final));
}

// Builds the bytes of a cursor move from the terminal's known place (or CUP
// alone).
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

// Puts ";"-separated SGR colour parameters: base 30 for the foreground, 40
// for the background.
void PutColour(std::vector<uint8_t>& params, const CellColour& c, int base) {
  if (!params.empty()) params.push_back(';');
  if (c.Kind == kColourIndexed && c.Value[0] < 8) {
    PutNumber(params, base + c.Value[0]);
  } else if (c.Kind == kColourIndexed && c.Value[0] < 16) {
    PutNumber(params, base + 60 + c.Value[0] - 8);
  } else if (c.Kind == kColourIndexed) {
    PutNumber(params, base + 8);
    Put(params, ";5;");
    PutNumber(params, c.Value[0]);
  } else if (c.Kind == kColourRgb) {
    PutNumber(params, base + 8);
    Put(params, ";2;");
    PutNumber(params, c.Value[0]);
    params.push_back(';');
    PutNumber(params, c.Value[1]);
    params.push_back(';');
    PutNumber(params, c.Value[2]);
  } else {
    PutNumber(params, base + 9);  // the terminal's default colour
  }
}

// Puts the SGR parameters of an underline colour (the ':' forms, which a
// terminal that does not know them skips whole).
void PutUnderlineColour(std::vector<uint8_t>& params, const CellColour& c) {
  if (!params.empty()) params.push_back(';');
  if (c.Kind == kColourIndexed) {
    Put(params, "58:5:");
    PutNumber(params, c.Value[0]);
  } else if (c.Kind == kColourRgb) {
    Put(params, "58:2::");
    PutNumber(params, c.Value[0]);
    params.push_back(':');
    PutNumber(params, c.Value[1]);
    params.push_back(':');
    PutNumber(params, c.Value[2]);
  } else {
    Put(params, "59");  // the text's colour
  }
}

// SGR parameter of each style bit, bit by bit (kStyleBold first).
constexpr int kStyleSgr[8] = {1, 2, 3, 5, 7, 8, 9, 53};

// SGR parameters of each underline style but none.
constexpr const char* kUnderlineSgr[6] = {"24", "4", "21", "4:3", "4:4", "4:5"};

// Puts SGR (select graphic rendition), only the parts that differ from the pen
// last sent; a reset first when a style must go, the underline changes its
// kind, or nothing is known.
void PutPen(TerminalScreen& s, const CellPen& pen, std::vector<uint8_t>& out) {
  if (s.PenKnown && s.Pen == pen) return;
  std::vector<uint8_t> params;
  CellPen from = s.Pen;
  if (!s.PenKnown || (from.Style & ~pen.Style) != 0 ||
      (from.Underline != kUnderlineNone && from.Underline != pen.Underline)) {
    params.push_back('0');
    from = CellPen{};
  }
  // In the order of their numbers: 1 2 3, the underline (4, 21, 4:3, 4:4,
  // 4:5), 5 7 8 9 53.
  for (int bit = 0; bit < 8; ++bit) {
    if (bit == 3 && pen.Underline != from.Underline) {
      if (!params.empty()) params.push_back(';');
      Put(params, kUnderlineSgr[pen.Underline < 6 ? pen.Underline : kUnderlineSingle]);
    }
    uint8_t f = static_cast<uint8_t>(1 << bit);
    if ((pen.Style & f) && !(from.Style & f)) {
      if (!params.empty()) params.push_back(';');
      PutNumber(params, kStyleSgr[bit]);
    }
  }
  if (pen.Fg != from.Fg) PutColour(params, pen.Fg, 30);
  if (pen.Bg != from.Bg) PutColour(params, pen.Bg, 40);
  if (pen.UnderlineColour != from.UnderlineColour) PutUnderlineColour(params, pen.UnderlineColour);
  Put(out, "\x1b[");
  if (!(params.size() == 1 && params[0] == '0')) out.insert(out.end(), params.begin(), params.end());
  out.push_back('m');
  s.Pen = pen;
  s.PenKnown = true;
}

// Puts the glyph bytes of a cell in its CP895 form.
void PutGlyph(uint8_t ch, std::vector<uint8_t>& out) {
  const GlyphBytes& g = Glyphs();
  out.insert(out.end(), g.Bytes[ch], g.Bytes[ch] + g.Len[ch]);
}

void PutOriginalGlyph(const OriginalCell& o, std::vector<uint8_t>& out) {
  std::string text;
  AppendCellText(o, text);
  out.insert(out.end(), text.begin(), text.end());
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
      ok = s.ShownState[i] == CellState(s, row, c) && s.Shown[i] == s.Cells[i] && PenOfCell(s, row, c) == s.Pen;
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
    const int tail = ErasedTail(s, r, cols);
    for (int c = from; c <= to; ++c) {
      size_t i = Index(s, r, c);
      bool original = WantsOriginal(s, r, c);
      uint8_t state = original ? static_cast<uint8_t>(kShownOriginal) : CellState(s, r, c);
      if (s.ShownState[i] == state && s.Shown[i] == s.Cells[i]) continue;
      if (c >= tail) {
        // The terminal's own blanks to the end of the row: erased, not
        // painted, so that the terminal holds them as its own.
        MoveTo(s, r, c, out);
        PutPen(s, s.Originals[i].Pen, out);
        Put(out, "\x1b[K");  // EL: to the end of the row
        for (int k = c; k < cols; ++k) {
          s.Shown[Index(s, r, k)] = s.Cells[Index(s, r, k)];
          s.ShownState[Index(s, r, k)] = kShownOriginal;
        }
        break;
      }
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
        const OriginalCell& o = s.Originals[i];
        PutPen(s, o.Pen, out);
        PutOriginalGlyph(o, out);
        if (o.Width == 2) {
          width = 2;
          s.Shown[i + 1] = s.Cells[i + 1];
          s.ShownState[i + 1] = kShownOriginal;
        }
      } else {
        PutPen(s, PenOfCell(s, r, c), out);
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
  int row = s.CursorRow, col = s.CursorCol;
  int maxRow = (s.Rows < s.VisibleRows ? s.Rows : s.VisibleRows) - 1;
  int maxCol = (s.Cols < s.VisibleCols ? s.Cols : s.VisibleCols) - 1;
  if (row > maxRow) row = maxRow;
  if (col > maxCol) col = maxCol;
  // A hidden cursor has its place too, as on the PC: screen readers and
  // braille displays follow it. Until it is placed that place is only a
  // guess, and the cursor stays where drawing left it.
  if (visible || s.CursorPlaced) MoveTo(s, row, col, out);
  if (!visible) {
    if (s.ShownVisible) Put(out, "\x1b[?25l");  // DECTCEM: hide the cursor
    s.ShownVisible = false;
    return;
  }
  int wanted = s.Shape == s.UserShape ? -2 : style;
  if (s.ShownStyle != wanted) {
    // DECSCUSR: cursor style (the user's own for the user's shape)
    Put(out, "\x1b[");
    PutNumber(out, wanted < 0 ? s.UserStyle : wanted);
    Put(out, " q");
    s.ShownStyle = wanted;
    s.StyleSent = true;
  }
  if (!s.ShownVisible) Put(out, "\x1b[?25h");  // DECTCEM: show the cursor
  s.ShownVisible = true;
}

}  // namespace

std::string PenSgr(const CellPen& pen) {
  TerminalScreen s;
  s.PenKnown = false;
  std::vector<uint8_t> out;
  PutPen(s, pen, out);
  return std::string(out.begin(), out.end());
}

bool ShowsOriginal(const TerminalScreen& s, size_t i) {
  return s.IsOriginal[i] && s.Cells[i] == s.StartCells[i];
}

bool TerminalTrueColour() {
  const char* colorterm = std::getenv("COLORTERM");
  return colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
}

CellPen PenOfAttr(uint8_t attr, bool trueColour, int colours) {
  uint8_t fg = attr & 0x0F;
  uint8_t bg = (attr >> 4) & 0x0F;  // bit 7: bright background, never blink
  auto colour = [&](uint8_t pc) {
    CellColour c;
    if (trueColour) {
      uint32_t rgb = kPcPalette[pc];
      c.Kind = kColourRgb;
      c.Value[0] = static_cast<uint8_t>(rgb >> 16);
      c.Value[1] = static_cast<uint8_t>(rgb >> 8);
      c.Value[2] = static_cast<uint8_t>(rgb);
    } else {
      c.Kind = kColourIndexed;
      c.Value[0] = kPcAnsiColour[pc];
    }
    return c;
  };
  CellPen pen;
  pen.Fg = colour(fg);
  if (!trueColour && colours < 16 && bg >= 8) {
    bg = static_cast<uint8_t>(bg - 8);
    pen.Underline = kUnderlineSingle;
  }
  pen.Bg = colour(bg);
  if (colours >= 256 && !trueColour && bg == 8) pen.Bg.Value[0] = kXtermDarkGrey;
  return pen;
}

CellPen PlainPenOfAttr(uint8_t attr) {
  // Foreground colour to style bits, by PC colour number.
  static constexpr uint8_t kStyleOfFg[16] = {
      kStyleFaint, 0, kStyleBold, 0, kStyleBold, kStyleItalic, 0, 0,
      kStyleFaint, kStyleBold, kStyleBold, kStyleBold, kStyleBold, kStyleItalic | kStyleBold, kStyleBold, kStyleBold,
  };
  CellPen pen;  // the terminal's default colours
  const uint8_t fg = attr & 0x0F;
  const bool background = (attr & 0x70) != 0;
  pen.Style = kStyleOfFg[fg];
  // Black on a colour is plain reverse video, not faint.
  if (fg == 0 && background) pen.Style = 0;
  if (background) pen.Style |= kStyleReverse;
  if (attr & 0x80) pen.Underline = kUnderlineSingle;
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

void InitTerminalScreen(TerminalScreen& s, int rows, int cols, bool trueColour, const ScreenHandover* start) {
  s.Rows = rows < 1 ? 1 : rows > 255 ? 255 : rows;
  s.Cols = cols < 1 ? 1 : cols > 255 ? 255 : cols;
  size_t n = static_cast<size_t>(s.Rows) * s.Cols;
  s.TrueColour = trueColour;
  s.ShownState.assign(n, kShownOriginal);
  s.DirtyFrom.assign(s.Rows, static_cast<int16_t>(s.Cols));
  s.DirtyTo.assign(s.Rows, -1);
  if (s.VisibleRows <= 0) s.VisibleRows = s.Rows;
  if (s.VisibleCols <= 0) s.VisibleCols = s.Cols;
  s.IsOriginal.assign(n, 1);
  if (start != nullptr && start->Rows == s.Rows && start->Cols == s.Cols && start->Video != nullptr &&
      start->Originals != nullptr) {
    s.Originals.assign(start->Originals, start->Originals + n);
    s.StartCells.resize(n);
    for (size_t i = 0; i < n; ++i) s.StartCells[i] = MakeCell(start->Video[2 * i], start->Video[2 * i + 1]);
  } else {
    // Nothing is known of the screen: every cell starts as a blank in the
    // terminal's own colours, which is also what comes back under a window
    // (a blank in 07h would be light grey on black on a light terminal).
    s.Originals.assign(n, OriginalCell{});
    s.StartCells.assign(n, kBlankCell);
  }
  s.Cells = s.StartCells;
  s.Shown = s.StartCells;
}

void PutScreenCell(TerminalScreen& s, int row, int col, Cell cell) {
  RestoreScreenCell(s, row, col, cell, false);
}

void PrintScreenCell(TerminalScreen& s, int row, int col, Cell cell) {
  if (row < 0 || row >= s.Rows || col < 0 || col >= s.Cols) return;
  const size_t i = Index(s, row, col);
  if (s.Originals.empty() || !ShowsOriginal(s, i)) {
    PutScreenCell(s, row, col, cell);
    return;
  }
  SetOwnCell(s, row, col, cell, s.Originals[i].Pen);
}

void RestoreScreenCell(TerminalScreen& s, int row, int col, Cell cell, bool original) {
  if (row < 0 || row >= s.Rows || col < 0 || col >= s.Cols) return;
  size_t i = Index(s, row, col);
  // A blank in 07h drawn over a blank that came in the terminal's own
  // colours is a change too: on a light terminal the two look apart.
  uint8_t form = original && cell == s.StartCells[i] ? 1 : 0;
  if (original && form == 0 && !s.Originals.empty()) {
    // Saved as the terminal's own, which teletype output or a scroll has
    // changed since: the saved value comes back as the terminal's own.
    SetOwnCell(s, row, col, cell, s.Originals[i].Pen);
    return;
  }
  if (s.Cells[i] == cell && s.IsOriginal[i] == form) return;
  s.Cells[i] = cell;
  s.IsOriginal[i] = form;
  // A neighbour may be half of a wide original glyph that now breaks.
  MarkDirty(s, row, col - 1, col + 1);
}

void SetScreenSelection(TerminalScreen& s, int row, int first, int last) {
  if (!s.NoColour) return;
  if (row < 0 || row >= s.Rows || first > last) row = -1;
  if (row == s.SelectionRow && (row < 0 || (first == s.SelectionFirst && last == s.SelectionLast))) return;
  if (s.SelectionRow >= 0) MarkDirty(s, s.SelectionRow, s.SelectionFirst, s.SelectionLast);
  s.SelectionRow = row;
  s.SelectionFirst = first;
  s.SelectionLast = last;
  if (row >= 0) MarkDirty(s, row, first, last);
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
  // The row that comes in is the terminal's own: blanks in attr, in the
  // terminal's own colours where attr's background is black.
  OriginalCell blank;
  blank.Pen = TeletypePen(s, attr, CellPen{});
  if (OwnBackground(blank.Pen)) blank.Pen = CellPen{};
  const bool ownBlank = !s.Originals.empty();
  if (ownBlank) {
    shift(s.Originals, blank);
    shift(s.StartCells, MakeCell(' ', attr));
    shift(s.IsOriginal, static_cast<uint8_t>(1));
  }
  if (s.Rows == s.VisibleRows) {
    // The terminal scrolls as well: a line feed on the bottom row, in the
    // pen of the row that comes in, which the terminal fills with that
    // pen's background (or its own where it does not).
    MoveTo(s, s.Rows - 1, s.TermCol >= 0 && s.TermRow >= 0 ? s.TermCol : 0, out);
    PutPen(s, blank.Pen, out);
    out.push_back('\n');
    shift(s.Shown, kBlankCell);
    shift(s.ShownState, static_cast<uint8_t>(kShownUnknown));
    if (ownBlank && blank.Pen == CellPen{}) {
      // Both kinds of terminal fill it with their own blanks: it shows
      // already as it is to be.
      for (size_t i = n - rowLen; i < n; ++i) {
        s.Shown[i] = s.Cells[i];
        s.ShownState[i] = kShownOriginal;
      }
    }
  } else {
    std::fill(s.ShownState.begin(), s.ShownState.end(), static_cast<uint8_t>(kShownUnknown));
  }
  for (int r = 0; r < s.Rows; ++r) MarkDirty(s, r, 0, s.Cols - 1);
}

void RenderWholeScreen(TerminalScreen& s, std::vector<uint8_t>& out) {
  InvalidateTerminalScreen(s);
  RenderCells(s, out);
  const int rows = s.Rows < s.VisibleRows ? s.Rows : s.VisibleRows;
  const int cols = s.Cols < s.VisibleCols ? s.Cols : s.VisibleCols;
  CellPen plain;
  if (cols < s.VisibleCols) {
    for (int r = 0; r < rows; ++r) {
      MoveTo(s, r, cols, out);
      PutPen(s, plain, out);
      Put(out, "\x1b[K");  // EL: the rest of the row
    }
  }
  if (rows < s.VisibleRows) {
    MoveTo(s, rows, 0, out);
    PutPen(s, plain, out);
    Put(out, "\x1b[J");  // ED: the rows below
  }
  RenderCursor(s, out);
}

void InvalidateTerminalScreen(TerminalScreen& s) {
  std::fill(s.ShownState.begin(), s.ShownState.end(), static_cast<uint8_t>(kShownUnknown));
  for (int r = 0; r < s.Rows; ++r) MarkDirty(s, r, 0, s.Cols - 1);
  s.TermRow = s.TermCol = -1;
  s.PenKnown = false;
}

void ResizeTerminalScreen(TerminalScreen& s, int rows, int cols, int visibleRows, int visibleCols) {
  rows = rows < 1 ? 1 : rows > 255 ? 255 : rows;
  cols = cols < 1 ? 1 : cols > 255 ? 255 : cols;
  const size_t n = static_cast<size_t>(rows) * cols;
  // One grid of the new shape from one of the old, the overlap kept.
  auto reshape = [&](auto& v, auto blank) {
    auto old = v;
    v.assign(n, blank);
    if (old.empty()) return;
    for (int r = 0; r < rows && r < s.Rows; ++r) {
      for (int c = 0; c < cols && c < s.Cols; ++c) v[static_cast<size_t>(r) * cols + c] = old[Index(s, r, c)];
    }
  };
  reshape(s.Cells, kBlankCell);
  reshape(s.StartCells, kBlankCell);
  reshape(s.Originals, OriginalCell{});
  reshape(s.IsOriginal, static_cast<uint8_t>(1));
  s.Rows = rows;
  s.Cols = cols;
  s.Shown = s.Cells;
  s.ShownState.assign(n, kShownUnknown);
  s.DirtyFrom.assign(s.Rows, static_cast<int16_t>(s.Cols));
  s.DirtyTo.assign(s.Rows, -1);
  s.VisibleRows = visibleRows > 0 ? visibleRows : rows;
  s.VisibleCols = visibleCols > 0 ? visibleCols : cols;
  if (s.CursorRow >= s.Rows) s.CursorRow = s.Rows - 1;
  if (s.CursorCol >= s.Cols) s.CursorCol = s.Cols - 1;
  InvalidateTerminalScreen(s);
}
