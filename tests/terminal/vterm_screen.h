// A terminal emulator for the renderer tests: libvterm fed with the bytes the
// terminal console wrote, read back cell by cell.
#pragma once
#include <vterm.h>

#include <cstdint>
#include <string>
#include <vector>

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
    if (n > 0) vterm_input_write(Vt, reinterpret_cast<const char*>(bytes), n);
  }
  void Feed(const std::string& s) { Feed(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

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
};
