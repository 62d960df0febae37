// A terminal emulator for the renderer tests: libvterm fed with the bytes the
// terminal console wrote, read back cell by cell. What libvterm does not
// keep (faint, conceal, overline, dotted and dashed underlines, the
// underline colour) rides in the cells' font number, as in the Controller's
// copy (Carried).
#pragma once
#include <vterm.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/cp895.h"
#include "common/original_cell.h"
#include "screen_copy/rendition_carrier.h"

class VtScreen {
 public:
  VtScreen(int rows, int cols) : Rows(rows), Cols(cols) {
    Vt = vterm_new(rows, cols);
    vterm_set_utf8(Vt, 1);
    Screen = vterm_obtain_screen(Vt);
    static VTermScreenCallbacks callbacks = {};
    callbacks.settermprop = &VtScreen::SetTermProp;
    callbacks.bell = &VtScreen::OnBell;
    vterm_screen_set_callbacks(Screen, &callbacks, this);
    vterm_screen_reset(Screen, 1);
  }
  ~VtScreen() { vterm_free(Vt); }
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  void Feed(const std::vector<uint8_t>& bytes) { Feed(bytes.data(), bytes.size()); }
  void Feed(const uint8_t* bytes, size_t n) {
    Carrier.Apply(reinterpret_cast<const char*>(bytes), n, WithCarrier);
    if (!WithCarrier.empty()) vterm_input_write(Vt, WithCarrier.data(), WithCarrier.size());
  }
  void Feed(const std::string& s) { Feed(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

  // What the carrier carries for a cell.
  const CarriedPen& Carried(const VTermScreenCell& c) const { return Carrier.OfFont(c.attrs.font); }
  VTermScreenCell CellAt(int row, int col) const {
    VTermScreenCell cell;
    VTermPos pos{row, col};
    vterm_screen_get_cell(Screen, pos, &cell);
    return cell;
  }
  // A colour as RGB through the emulator's palette.
  uint32_t Rgb(VTermColor c) const {
    vterm_screen_convert_color_to_rgb(Screen, &c);
    return static_cast<uint32_t>(c.rgb.red) << 16 | c.rgb.green << 8 | c.rgb.blue;
  }
  uint32_t IndexedRgb(uint8_t index) const {
    VTermColor c;
    vterm_color_indexed(&c, index);
    return Rgb(c);
  }
  // Everything the cell shows, as text: characters, width, renditions and
  // colours (an erased cell and a blank alike; the right half of a wide
  // glyph is shown with its left half), so two cells compare with == and a
  // mismatch reads plainly.
  std::string Describe(int row, int col) const {
    VTermScreenCell c = CellAt(row, col);
    if (c.chars[0] == static_cast<uint32_t>(-1)) return "(right half)";
    std::string out = "'";
    if (c.chars[0] == 0) {
      out += ' ';
    } else {
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i) AppendUtf8(out, c.chars[i]);
    }
    const CarriedPen& pen = Carried(c);
    const uint8_t carried = pen.Style;
    const int underline = c.attrs.underline == kUnderlineSingle && pen.Underline != 0 ? pen.Underline : c.attrs.underline;
    out += "' w" + std::to_string(c.width) + " u" + std::to_string(underline);
    if (c.attrs.bold) out += " bold";
    if (carried & kStyleFaint) out += " faint";
    if (c.attrs.italic) out += " italic";
    if (c.attrs.blink) out += " blink";
    if (c.attrs.reverse) out += " reverse";
    if (carried & kStyleConceal) out += " conceal";
    if (c.attrs.strike) out += " strike";
    if (carried & kStyleOverline) out += " overline";
    out += " fg " + Colour(c.fg, true) + " bg " + Colour(c.bg, false);
    if (pen.UnderlineColour.Kind == kColourIndexed) out += " ul index " + std::to_string(pen.UnderlineColour.Value[0]);
    if (pen.UnderlineColour.Kind == kColourRgb) {
      out += " ul rgb " + std::to_string(pen.UnderlineColour.Value[0]) + "," +
             std::to_string(pen.UnderlineColour.Value[1]) + "," + std::to_string(pen.UnderlineColour.Value[2]);
    }
    return out;
  }
  VTermPos Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(Vt), &pos);
    return pos;
  }

  int Rows, Cols;
  bool CursorVisible = true;
  int CursorShape = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool CursorBlink = true;
  int Bells = 0;

 private:
  static std::string Colour(const VTermColor& c, bool fg) {
    if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return "default";
    if (VTERM_COLOR_IS_INDEXED(&c)) return "index " + std::to_string(c.indexed.idx);
    return "rgb " + std::to_string(c.rgb.red) + "," + std::to_string(c.rgb.green) + "," + std::to_string(c.rgb.blue);
  }
  static int SetTermProp(VTermProp prop, VTermValue* val, void* user) {
    VtScreen* self = static_cast<VtScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->CursorVisible = val->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) self->CursorShape = val->number;
    if (prop == VTERM_PROP_CURSORBLINK) self->CursorBlink = val->boolean;
    return 1;
  }
  static int OnBell(void* user) {
    ++static_cast<VtScreen*>(user)->Bells;
    return 1;
  }
  VTerm* Vt;
  VTermScreen* Screen;
  RenditionCarrier Carrier;
  std::string WithCarrier;
};
