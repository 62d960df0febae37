// The renderer: turns changes of the cell grid into the fewest terminal
// bytes. It keeps two grids, the one the logic writes (the video memory) and
// the one the terminal shows, and appends escape sequences to a byte buffer;
// it never writes to a descriptor.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "screen/console.h"

// Colours of a cell's original form, as the user's terminal had them.
enum : uint8_t { kColourDefault = 0, kColourIndexed = 1, kColourRgb = 2 };
struct OriginalColour {
  uint8_t Kind = kColourDefault;
  uint8_t Index = 0;               // kColourIndexed: 0..255
  uint8_t R = 0, G = 0, B = 0;     // kColourRgb
};

// SGR renditions of a cell's original form.
enum : uint8_t {
  kPenBold = 0x01, kPenUnderline = 0x02, kPenItalic = 0x04, kPenBlink = 0x08,
  kPenReverse = 0x10, kPenConceal = 0x20, kPenStrike = 0x40, kPenFaint = 0x80,
};

constexpr int kStartGlyphChars = 4;

// One cell of the Controller's hand-over: the CP895 character and PC
// attribute the menu reads, and the form the user's terminal showed.
struct TerminalStartCell {
  uint8_t Char = ' ';
  uint8_t Attr = 0x07;
  char32_t Glyph[kStartGlyphChars] = {};  // base character and combining marks; all 0:
                                          // the right half of a wide glyph
  uint8_t Width = 1;                      // 2: a wide glyph covering the next cell too
  uint8_t Flags = 0;                      // kPen*
  OriginalColour Fg, Bg;
};

// A pen: what one SGR sets. Colours are kColour* with index or RGB packed.
struct TerminalPen {
  uint32_t Fg = 0;   // kind << 24 | value
  uint32_t Bg = 0;
  uint8_t Flags = 0;
  bool operator==(const TerminalPen& o) const { return Fg == o.Fg && Bg == o.Bg && Flags == o.Flags; }
  bool operator!=(const TerminalPen& o) const { return !(*this == o); }
};

// The pen of a PC attribute in 16-colour or truecolor mode.
TerminalPen PenOfAttr(uint8_t attr, bool trueColour);
// The pen of an original cell.
TerminalPen PenOfOriginal(const TerminalStartCell& cell);

// DECSCUSR style (1..6) for a cursor shape, 0 for the terminal's default;
// -1 when the shape hides the cursor.
int CursorStyleOf(uint16_t shape, int charHeight);

struct TerminalScreen {
  int Rows = 0, Cols = 0;
  std::vector<Cell> Cells;                   // the grid: what the logic wrote
  std::vector<TerminalStartCell> Originals;  // the starting cells' original forms
  std::vector<uint8_t> HasOriginal;          // the cell's original still applies at its place

  // The terminal as last drawn.
  std::vector<Cell> Shown;
  std::vector<uint8_t> ShownState;           // kShown* per cell
  std::vector<int16_t> DirtyFrom, DirtyTo;   // per row, DirtyFrom > DirtyTo: clean

  int CursorRow = 0, CursorCol = 0;          // the logic's cursor
  uint16_t Shape = 0x0607;                   // the logic's cursor shape
  uint16_t UserShape = 0x0607;               // the shape that means "the user's cursor"
  int CharHeight = 16;

  int TermRow = -1, TermCol = -1;            // the terminal's cursor, -1: unknown
  bool PenKnown = false;
  TerminalPen Pen;
  int ShownStyle = -2;                       // DECSCUSR style shown, -2: as the user had it
  bool ShownVisible = true;                  // DECTCEM
  bool TrueColour = false;
  int VisibleRows = 0, VisibleCols = 0;      // the terminal's size: nothing goes outside
};

enum : uint8_t { kShownUnknown = 0, kShownCell = 1, kShownOriginal = 2 };

// Whether cell i (row x Cols + column) still holds its starting value at its
// starting place, so its original form applies.
bool MatchesOriginal(const TerminalScreen& s, size_t i);

// Sets up a screen of rows x cols (clamped to 1..255) with the hand-over's
// cells, or without one with blanks in attribute 07h whose original form is
// a blank in the terminal's default colours; the terminal is taken to show
// every cell in its original form already. A cell that holds its starting
// value again (a window hidden) is drawn in its original form; cells the
// program writes otherwise get the colours of their PC attribute.
void InitTerminalScreen(TerminalScreen& s, int rows, int cols, bool trueColour,
                        const TerminalStartCell* start);

// Grid writes for the renderer: the cell changes and is marked dirty.
void PutScreenCell(TerminalScreen& s, int row, int col, Cell cell);

// Appends the bytes that show every pending change, then the cursor's place,
// style and visibility.
void RenderChanges(TerminalScreen& s, std::vector<uint8_t>& out);

// Appends the pending changes, then scrolls the terminal and the grid up one
// row; the new bottom row is blanks in attr.
void RenderScrollUp(TerminalScreen& s, uint8_t attr, std::vector<uint8_t>& out);

// Marks the whole grid as unknown on the terminal, so the next render draws
// every visible cell.
void InvalidateTerminalScreen(TerminalScreen& s);
