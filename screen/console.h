// The console: the one seam between the menu's logic and a screen with a
// keyboard. The terminal console (terminal/) and the in-memory console
// (screen/, for the tests) implement it; everything above reaches the screen
// and the keys through the procedures of screen_access.h, which call this
// interface.
#pragma once
#include <cstdint>

// Attribute x 256 + character code.
using Cell = uint16_t;
// Character code x 256 + scan code.
using KeyCode = uint16_t;

constexpr Cell kBlankCell = 0x0720;

inline Cell MakeCell(uint8_t ch, uint8_t attr) { return static_cast<Cell>(attr << 8 | ch); }
inline uint8_t CellChar(Cell c) { return static_cast<uint8_t>(c & 0xFF); }
inline uint8_t CellAttr(Cell c) { return static_cast<uint8_t>(c >> 8); }

// One report of the mouse, in grid coordinates (row and column from 0).
enum class MouseKind : uint8_t {
  kNone,
  kPress,     // a button went down
  kRelease,   // a button came up (which one the terminal may not say)
  kDrag,      // the pointer moved with a button down
  kWheelUp,
  kWheelDown,
};
struct MouseEvent {
  MouseKind Kind = MouseKind::kNone;
  uint8_t Button = 0;     // 0 left, 1 middle, 2 right (Press, Drag)
  bool Modified = false;  // Shift, Alt or Ctrl was held
  int Row = 0, Col = 0;
};

// The text of one paste, in CP895: its first line, at most 255 characters.
// Cut: something of it was dropped (a further line, characters past the
// 255, control characters).
struct PasteText {
  uint8_t Len = 0;
  uint8_t Chars[255] = {};
  bool Cut = false;
};

class Console {
 public:
  virtual ~Console() = default;

  // Size of the grid (the active page), at least 1 x 1, at most 255 x 255.
  virtual int Rows() const = 0;
  virtual int Cols() const = 0;

  // The grid is the video memory. Reading outside it gives a blank cell in
  // attribute 07h; writing outside it does nothing.
  virtual Cell GetCell(int row, int col) const = 0;
  virtual void SetCell(int row, int col, Cell cell) = 0;

  // Scrolls the whole grid up one row; the new bottom row is blanks in attr
  // (a console with the terminal's own colours shows them in those where
  // attr's background is black).
  virtual void ScrollUp(uint8_t attr) = 0;

  // Teletype output (messages, the echo of a command), not the menu's
  // drawing: the cell as SetCell writes it, but over a cell in the
  // terminal's own colours a console that has them keeps them where attr
  // gives the PC colours standing for them (07h is the terminal's own pen).
  virtual void PrintCell(int row, int col, Cell cell) { SetCell(row, col, cell); }

  // Cursor position: row x 256 + column.
  virtual uint16_t GetCursor() const = 0;
  virtual void MoveCursor(int row, int col) = 0;

  // Cursor shape as the PC states it: start scan line x 256 + end scan line;
  // bit 20h of the start byte hides the cursor.
  virtual uint16_t GetCursorShape() const = 0;
  virtual void SetCursorShape(uint16_t shape) = 0;

  // Scan lines per character cell.
  virtual uint8_t CharHeight() const { return 16; }

  // Waits for a key and returns its KeyCode. All drawing done before the
  // call is on the screen before it waits. A console whose screen can change
  // its size returns kKeySizeChanged (screen/key_codes.h) once the grid has
  // taken the new size: the cells kept from the top left, new ones blank in
  // attribute 07h, the cursor kept inside.
  virtual KeyCode ReadKey() = 0;

  // Sounds the bell.
  virtual void Bell() = 0;

  // The colour for rows scrolled in at the bottom: the attribute of the
  // bottom row's first cell, unless the console knows the real screen's
  // colour there better.
  virtual uint8_t LastRowAttr() const { return CellAttr(GetCell(Rows() - 1, 0)); }

  // Once, after the terminal has answered the cursor position asked for at
  // start: the position given out before the answer and the one reported.
  virtual bool TakeStartCursor(uint16_t& provisional, uint16_t& reported) {
    (void)provisional;
    (void)reported;
    return false;
  }

  // A cell's form, for the callers that save cells to put them back: true
  // while it shows the screen the console started with as the terminal
  // showed it (never drawn since, or put back so). A console without such
  // forms answers false.
  virtual bool CellIsOriginal(int row, int col) const {
    (void)row;
    (void)col;
    return false;
  }
  // Puts back a cell saved earlier with its form: `original`, and the cell
  // shows its starting form again where `cell` is its starting value;
  // otherwise as SetCell. A write of SetCell is always a drawing.
  virtual void RestoreCell(int row, int col, Cell cell, bool original) {
    (void)original;
    SetCell(row, col, cell);
  }
  // Before the first teletype output and before the user's cursor is put
  // back: waits (bounded) for the answer to the cursor position asked at
  // start while it is still due, so text lands at the user's cursor. Does
  // nothing once answered or waited for, and nothing on a start that asked
  // nothing.
  virtual void AwaitStartCursor() {}

  // ---- The pointer and pastes ----
  // Mouse reports and bracketed pastes on (while a menu window is up) or
  // off. While they are on, ReadKey returns kKeyMouse for a mouse report and
  // kKeyPaste for a paste (screen/key_codes.h), whose data the two calls
  // below give until the next such key; while they are off, both are
  // dropped unseen.
  virtual void SetPointerInput(bool on) { (void)on; }
  virtual MouseEvent LastMouse() const { return MouseEvent{}; }
  virtual PasteText LastPaste() const { return PasteText{}; }

  // The cells of one row that show the selected line (row -1: none). A
  // console that cannot tell the current row by colour shows them in
  // reverse; others need not do anything.
  virtual void MarkSelection(int row, int firstCol, int lastCol) {
    (void)row;
    (void)firstCol;
    (void)lastCol;
  }
};
