#include "screen_copy/screen_model.h"

#include <cstdio>
#include <vterm.h>

#include "screen_copy/char_widths.h"
#include "terminal/terminal_renderer.h"

namespace {

constexpr size_t kSlice = 4096;  // the most one vterm_input_write is given

int OnTermProp(VTermProp prop, VTermValue* val, void* user) {
  ScreenModel* model = static_cast<ScreenModel*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) model->CursorVisible = val->boolean != 0;
  if (prop == VTERM_PROP_ALTSCREEN) model->AltScreen = val->boolean != 0;
  if (prop == VTERM_PROP_MOUSE) model->Mouse = val->number;
  return 1;
}

const VTermScreenCallbacks kCallbacks = {nullptr, nullptr, nullptr, &OnTermProp,
                                         nullptr, nullptr, nullptr, nullptr};

// The real terminal answers the programs' queries; the copy stays silent.
void DropReplies(const char*, size_t, void*) {}

static_assert(VTERM_MAX_CHARS_PER_CELL == kCellChars, "a cell keeps every character libvterm keeps");

int Side(int v) { return v < 1 ? 1 : (v > kHandoverMaxSide ? kHandoverMaxSide : v); }

// libvterm writes outside its buffers when a wide character meets a screen
// of one column: it is never given fewer than two.
int VtermCols(int cols) { return cols < 2 ? 2 : cols; }

CellColour ColourOf(const VTermColor& c, bool fg) {
  CellColour out;
  if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return out;
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    out.Kind = kColourIndexed;
    out.Value[0] = c.indexed.idx;
  } else {
    out.Kind = kColourRgb;
    out.Value[0] = c.rgb.red;
    out.Value[1] = c.rgb.green;
    out.Value[2] = c.rgb.blue;
  }
  return out;
}

bool IsUnicode(uint32_t u) { return u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF); }

// The SGR that gives libvterm its present pen back after a reset, fonts as
// libvterm holds them (the carrier's pens among them).
std::string PenBack(const VTermState* state) {
  std::string sgr = "\x1b[0";
  VTermValue v;
  auto flag = [&](VTermAttr attr, const char* param) {
    if (vterm_state_get_penattr(state, attr, &v) && v.boolean) sgr += param;
  };
  flag(VTERM_ATTR_BOLD, ";1");
  flag(VTERM_ATTR_ITALIC, ";3");
  flag(VTERM_ATTR_BLINK, ";5");
  flag(VTERM_ATTR_REVERSE, ";7");
  flag(VTERM_ATTR_STRIKE, ";9");
  if (vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &v) && v.number != 0) {
    sgr += v.number == 2 ? ";21" : v.number == 3 ? ";4:3" : ";4";
  }
  if (vterm_state_get_penattr(state, VTERM_ATTR_FONT, &v) && v.number > 0 && v.number <= 9) {
    sgr += ";" + std::to_string(10 + v.number);
  }
  auto colour = [&](VTermAttr attr, bool fg) {
    if (!vterm_state_get_penattr(state, attr, &v)) return;
    const VTermColor& c = v.color;
    if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return;
    sgr += fg ? ";38" : ";48";
    if (VTERM_COLOR_IS_INDEXED(&c)) {
      sgr += ";5;" + std::to_string(c.indexed.idx);
    } else {
      sgr += ";2;" + std::to_string(c.rgb.red) + ";" + std::to_string(c.rgb.green) + ";" +
             std::to_string(c.rgb.blue);
    }
  };
  colour(VTERM_ATTR_FOREGROUND, true);
  colour(VTERM_ATTR_BACKGROUND, false);
  return sgr + "m";
}

// Gives the pen a terminal has now as the output set it: libvterm's pen with
// what the carrier keeps beside it (faint, conceal, overline, the dotted and
// dashed underlines, the underline colour).
CellPen TerminalPen(const VTermState* state, const CarriedPen& carried) {
  CellPen pen;
  VTermValue v;
  auto flag = [&](VTermAttr attr, uint8_t bit) {
    if (vterm_state_get_penattr(state, attr, &v) && v.boolean) pen.Style |= bit;
  };
  flag(VTERM_ATTR_BOLD, kStyleBold);
  flag(VTERM_ATTR_ITALIC, kStyleItalic);
  flag(VTERM_ATTR_BLINK, kStyleBlink);
  flag(VTERM_ATTR_REVERSE, kStyleReverse);
  flag(VTERM_ATTR_STRIKE, kStyleStrike);
  pen.Style |= carried.Style;
  if (vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &v) && v.number != 0) {
    pen.Underline = v.number == 2 ? kUnderlineDouble : v.number == 3 ? kUnderlineCurly : kUnderlineSingle;
  }
  if (carried.Underline != 0) pen.Underline = carried.Underline;
  if (vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &v)) pen.Fg = ColourOf(v.color, true);
  if (vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &v)) pen.Bg = ColourOf(v.color, false);
  pen.UnderlineColour = carried.UnderlineColour;
  return pen;
}

}  // namespace

// ---- Feeding ----

ScreenModel::~ScreenModel() {
  if (Term != nullptr) vterm_free(Term);
}

void ScreenModel::Start(int rows, int cols) {
  if (Term != nullptr) vterm_free(Term);
  RowCount = Side(rows);
  ColCount = Side(cols);
  Term = vterm_new(RowCount, VtermCols(ColCount));
  vterm_set_utf8(Term, 1);
  vterm_output_set_callback(Term, &DropReplies, nullptr);
  Screen = vterm_obtain_screen(Term);
  vterm_screen_enable_altscreen(Screen, 1);
  vterm_screen_set_callbacks(Screen, &kCallbacks, this);
  vterm_screen_reset(Screen, 1);
}

void ScreenModel::Write(const std::string& bytes) {
  // A slice ends between two characters: libvterm does not carry a
  // character cut between two writes over to the next (its bytes become
  // U+FFFD and the rows after it shift).
  for (size_t at = 0; at < bytes.size();) {
    size_t n = bytes.size() - at < kSlice ? bytes.size() - at : kSlice;
    if (at + n < bytes.size()) {
      size_t back = 0;
      while (back < 3 && back < n && (static_cast<unsigned char>(bytes[at + n - back]) & 0xC0) == 0x80) ++back;
      if (back < n) n -= back;
    }
    vterm_input_write(Term, bytes.data() + at, n);
    at += n;
  }
}

void ScreenModel::Feed(const char* bytes, size_t n) {
  if (Term == nullptr) return;
  // Well-formed first: the plan, the carrier and the guard then read the
  // very bytes libvterm is given (a C1 control dropped from inside a
  // sequence once made the plan end the sequence where the guard did not).
  Sanitizer.Apply(bytes, n, Clean);
  Ranges.clear();
  PlanFeed(Tracker, Clean.data(), Clean.size(), RowCount, Ranges);
  for (const FeedRange& r : Ranges) {
    Carrier.Apply(Clean.data() + r.Start, r.Length, Carried);
    Guarded.clear();
    Guard.Apply(Carried.data(), Carried.size(), ColCount, Guarded);
    Write(Guarded);
  }
}

void ScreenModel::Resize(int rows, int cols) {
  if (Term == nullptr) return;
  RowCount = Side(rows);
  ColCount = Side(cols);
  // libvterm fills the cells a resize adds with its pen; a terminal gives
  // them its own blanks. The pen is reset for the resize and given back
  // after it.
  const std::string pen = PenBack(vterm_obtain_state(Term));
  Write("\x1b[m");  // SGR 0
  vterm_set_size(Term, RowCount, VtermCols(ColCount));
  // libvterm may leave its cursor outside a smaller screen (above it, when
  // it moved the lines below up) and its scroll margins outside it; both
  // break its buffers at the next write. The cursor is put back inside,
  // and the margins back to the whole screen, as terminals put them on a
  // resize.
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(Term), &pos);
  const int row = pos.row < 0 ? 0 : (pos.row >= RowCount ? RowCount - 1 : pos.row);
  const int col = pos.col < 0 ? 0 : (pos.col >= VtermCols(ColCount) ? VtermCols(ColCount) - 1 : pos.col);
  // Straight to libvterm: a character begun in the output stays begun.
  char again[48];
  std::snprintf(again, sizeof again, "%s\x1b[%d;%dH", Tracker.MarginsFull ? "" : "\x1b[r", row + 1,
                col + 1);  // DECSTBM, CUP
  Write(again + pen);
  Tracker.MarginsFull = true;
}

std::string ScreenModel::ModesAgain() const {
  std::string out;
  if (Term == nullptr) return out;
  out += PenSgr(TerminalPen(vterm_obtain_state(Term), Carrier.Pen));  // SGR: the pen
  if (!CursorVisible) out += "\x1b[?25l";  // DECTCEM: cursor hidden
  if (Mouse == VTERM_PROP_MOUSE_CLICK) out += "\x1b[?1000h";  // mouse reports: clicks
  if (Mouse == VTERM_PROP_MOUSE_DRAG) out += "\x1b[?1002h";   // and drags
  if (Mouse == VTERM_PROP_MOUSE_MOVE) out += "\x1b[?1003h";   // and every move
  if (Guard.Modes & kGuardMouseSgr) out += "\x1b[?1006h";     // in the SGR form
  if (Guard.Modes & kGuardPaste) out += "\x1b[?2004h";        // bracketed paste
  return out;
}

bool ScreenModel::TakeDiverged() {
  bool diverged = Guard.Diverged || Carrier.Diverged || Sanitizer.Diverged;
  Guard.Diverged = false;
  Carrier.Diverged = false;
  Sanitizer.Diverged = false;
  return diverged;
}

// ---- Reading ----

void ScreenModel::Snapshot(HandoverScreen& out) {
  out.Rows = RowCount;
  out.Cols = ColCount;
  VTermPos pos = {0, 0};
  if (Term != nullptr) vterm_state_get_cursorpos(vterm_obtain_state(Term), &pos);
  out.CursorRow = pos.row < 0 ? 0 : (pos.row >= RowCount ? RowCount - 1 : pos.row);
  out.CursorCol = pos.col < 0 ? 0 : (pos.col >= ColCount ? ColCount - 1 : pos.col);
  out.CursorVisible = CursorVisible;
  out.Originals.assign(static_cast<size_t>(RowCount) * static_cast<size_t>(ColCount), OriginalCell{});
  if (Term == nullptr) return;
  for (int r = 0; r < RowCount; ++r) {
    bool firstHalf = false;  // the cell before was the first half of a wide glyph
    for (int c = 0; c < ColCount; ++c) {
      VTermScreenCell cell;
      OriginalCell& o = out.Originals[static_cast<size_t>(r) * ColCount + c];
      if (!vterm_screen_get_cell(Screen, VTermPos{r, c}, &cell)) {
        firstHalf = false;
        continue;
      }
      if (cell.chars[0] == static_cast<uint32_t>(-1)) {
        // The second half of a wide glyph; a lone one shows blank.
        o.Width = firstHalf ? 0 : 1;
        firstHalf = false;
        if (o.Width == 1) continue;
      } else {
        // A first half without its second half behind it shows alone.
        if (firstHalf) out.Originals[static_cast<size_t>(r) * ColCount + c - 1].Width = 1;
        // The characters libvterm was given for the width terminals give.
        TakeStandIns(cell.chars, kCellChars);
        for (int i = 0; i < kCellChars && cell.chars[i] != 0; ++i) {
          o.Chars[i] = IsUnicode(cell.chars[i]) ? cell.chars[i] : 0xFFFD;
        }
        // A first half needs room for its second half on the row.
        o.Width = cell.width == 2 && c + 1 < ColCount ? 2 : 1;
        firstHalf = o.Width == 2;
      }
      const CarriedPen& carried = Carrier.OfFont(cell.attrs.font);
      uint8_t style = carried.Style;
      if (cell.attrs.bold) style |= kStyleBold;
      if (cell.attrs.italic) style |= kStyleItalic;
      if (cell.attrs.blink) style |= kStyleBlink;
      if (cell.attrs.reverse) style |= kStyleReverse;
      if (cell.attrs.strike) style |= kStyleStrike;
      o.Pen.Style = style;
      o.Pen.Underline = static_cast<uint8_t>(cell.attrs.underline <= kUnderlineCurly ? cell.attrs.underline : 1);
      // libvterm keeps a dotted or dashed underline as a single one.
      if (o.Pen.Underline == kUnderlineSingle && carried.Underline != 0) o.Pen.Underline = carried.Underline;
      o.Pen.Fg = ColourOf(cell.fg, true);
      o.Pen.Bg = ColourOf(cell.bg, false);
      o.Pen.UnderlineColour = carried.UnderlineColour;
    }
  }
}

// ---- Putting the modes back ----

std::string ScreenModel::Tidy(int cursorStyle) {
  std::string out;
  if (Term == nullptr) return out;
  if (AltScreen || (Guard.Modes & kGuardAltUnsure)) {
    // Back to the main screen as the command left it: with the cursor
    // saved when it was 1049, without it when 47 or 1047; where the copy
    // cannot know (a RIS on the alternate screen), 47, which does nothing
    // on the main screen.
    const unsigned mode = AltScreen ? (Guard.AltMode != 0 ? Guard.AltMode : 1049) : 47;
    out += "\x1b[?" + std::to_string(mode) + "l";  // DECRST: the main screen
    Feed(out.data(), out.size());
    Guard.Modes &= ~kGuardAltUnsure;
  }
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(Term), &pos);
  std::string rest =
      "\x1b[0m"       // SGR 0
      "\x0f\x1b(B"    // SI, G0 = ASCII
      "\x1b[4l"       // IRM off: replace mode
      "\x1b[?6l"      // DECOM off
      "\x1b[?7h"      // DECAWM on
      "\x1b[?1l\x1b>";  // DECCKM off, DECKPNM
  if (!Tracker.MarginsFull) rest += "\x1b[r";  // DECSTBM: the full screen
  if (Mouse != 0) rest += "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l";  // mouse reports off
  if (!CursorVisible) rest += "\x1b[?25h";  // DECTCEM: cursor shown
  if (cursorStyle >= 0 && Guard.CursorStyle >= 0 && Guard.CursorStyle != cursorStyle) {
    rest += "\x1b[" + std::to_string(cursorStyle) + " q";  // DECSCUSR: the user's cursor style
  }
  // What the guard saw left set.
  const uint32_t modes = Guard.Modes;
  if (modes & kGuardPaste) rest += "\x1b[?2004l";    // bracketed paste off
  if (modes & kGuardFocus) rest += "\x1b[?1004l";    // focus events off
  if (modes & kGuardKitty) rest += "\x1b[<99u\x1b[=0;1u";  // kitty flags: all popped, none set
  for (unsigned r = 0; r <= 4; ++r) {
    if (Guard.ModifyKeys & (1u << r)) rest += "\x1b[>" + std::to_string(r) + "m";  // XTMODKEYS: put back
  }
  if (modes & kGuardReverse) rest += "\x1b[?5l";     // DECSCNM: normal video
  if (modes & kGuardColumns) rest += "\x1b[?3l";     // DECCOLM: 80 columns
  if (modes & kGuardNewline) rest += "\x1b[20l";     // LNM off
  if (modes & kGuardSideMargins) rest += "\x1b[?69l";  // DECLRMM off: no left and right margins
  if (modes & kGuardSynchronized) rest += "\x1b[?2026l";  // synchronized output ended: drawn again
  if (modes & kGuardNoRepeat) rest += "\x1b[?8h";    // DECARM: keys repeat
  if (modes & kGuardPalette) rest += "\x1b]104\x1b\\";  // the palette put back
  if (modes & kGuardSpecial) rest += "\x1b]105\x1b\\";  // the special colours put back
  for (int i = 0; i <= 9; ++i) {
    if (Guard.Dynamic & (1u << i)) rest += "\x1b]11" + std::to_string(i) + "\x1b\\";  // OSC 110+i
  }
  char cup[32];
  std::snprintf(cup, sizeof cup, "\x1b[%d;%dH", pos.row + 1, pos.col + 1);  // CUP
  rest += cup;
  Feed(rest.data(), rest.size());
  out += rest;
  return out;
}
