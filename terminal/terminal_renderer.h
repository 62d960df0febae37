// The renderer: turns changes of the cell grid into the fewest terminal
// bytes. It keeps two grids, the one the logic writes (the video memory) and
// the one the terminal shows, and appends escape sequences to a byte buffer;
// it never writes to a descriptor.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/original_cell.h"
#include "platform/screen_handover.h"
#include "screen/console.h"

// Tells whether COLORTERM says the terminal shows 24-bit colour ("truecolor"
// or "24bit"): then the PC colours go out as the exact VGA palette.
bool TerminalTrueColour();

// Gives the pen of a PC attribute in ANSI or truecolor mode, by the colours
// the terminal has (its terminfo entry's count). 256 or more: a dark grey
// background (the span's) goes out as xterm's colour 240 (#585858, next to
// the PC's #555555), not as the 16-colour palette's bright black. Fewer
// than 16: no bright backgrounds, so bit 7 underlines a background of
// colours 0-7 (the span green on black, underlined, rather than on a light
// grey); the bright foregrounds stay.
CellPen PenOfAttr(uint8_t attr, bool trueColour, int colours = 16);

// Gives the pen of a PC attribute on a terminal drawn without colours
// (NO_COLOR, or none in its terminfo entry): the terminal's own colours, and
// attributes for what the colours told. Bit 7 (the span's dark grey) underlines
// and a background colour reverses; foreground black or dark grey (comments) is
// faint, red (hot keys), green (the frame and Command characters under
// JustExec) and the bright colours bold, magenta (references) italic.
CellPen PlainPenOfAttr(uint8_t attr);

// Gives the SGR that sets `pen` where nothing is known of the terminal's
// (a reset first): the one SGR writer's form, for a pen put back outside a
// frame.
std::string PenSgr(const CellPen& pen);

// Gives the DECSCUSR style (1..6) for a cursor shape, 0 for the terminal's
// default; -1 when the shape hides the cursor.
int CursorStyleOf(uint16_t shape, int charHeight);

struct TerminalScreen {
  int Rows = 0, Cols = 0;
  std::vector<Cell> Cells;                   // the grid: what the logic wrote
  std::vector<Cell> StartCells;              // the grid as it started
  std::vector<OriginalCell> Originals;       // the starting cells' original forms
  std::vector<uint8_t> IsOriginal;           // the cell shows its original form: never drawn
                                             // since the start, or put back as it was saved

  // The terminal as last drawn.
  std::vector<Cell> Shown;
  std::vector<uint8_t> ShownState;           // kShown* per cell
  std::vector<int16_t> DirtyFrom, DirtyTo;   // per row, DirtyFrom > DirtyTo: clean

  int CursorRow = 0, CursorCol = 0;          // the logic's cursor
  bool CursorPlaced = false;                 // set by a move: before, the place is a guess
  uint16_t Shape = 0x0607;                   // the logic's cursor shape
  uint16_t UserShape = 0x0607;               // the shape that means "the user's cursor"
  int CharHeight = 16;

  int TermRow = -1, TermCol = -1;            // the terminal's cursor, -1: unknown
  bool PenKnown = false;
  CellPen Pen;                               // the pen last sent
  int ShownStyle = -2;                       // DECSCUSR style shown, -2: as the user had it
  int UserStyle = 0;                         // the DECSCUSR style that gives the user's cursor back
  bool StyleSent = false;                    // a DECSCUSR has gone out: the user's style is to come back
  bool ShownVisible = true;                  // DECTCEM
  bool TrueColour = false;
  int VisibleRows = 0, VisibleCols = 0;      // the terminal's size: nothing goes outside
  int Colours = 16;                          // the terminal's colours, as PenOfAttr takes them
  bool NoColour = false;                     // PlainPenOfAttr, the selection in reverse
  int SelectionRow = -1;                     // the selected line's cells (NoColour only)
  int SelectionFirst = 0, SelectionLast = -1;
};

// kShownSelected: drawn as part of the selection (added to kShownCell).
enum : uint8_t { kShownUnknown = 0, kShownCell = 1, kShownOriginal = 2, kShownSelected = 4 };

// Tells whether cell i (row x Cols + column) shows its original form: the
// program has not drawn it since the start, or has put it back as it saved it.
bool ShowsOriginal(const TerminalScreen& s, size_t i);

// Sets up a screen of rows x cols (clamped to 1..255) with the cells of a
// hand-over of that size (copied), or without one with blanks in attribute
// 07h whose original form is an erased cell in the terminal's default
// colours; the terminal is taken to show every cell in its original form
// already. Every cell the program draws shows the colours of its PC
// attribute, whatever it held before; only a cell never drawn, or put back
// as it was saved (a window hidden), keeps its original form.
void InitTerminalScreen(TerminalScreen& s, int rows, int cols, bool trueColour, const ScreenHandover* start);

// Draws a cell: it shows `cell` in its PC colours from now on, also where it
// held that value already in its original form.
void PutScreenCell(TerminalScreen& s, int row, int col, Cell cell);

// Puts back a cell saved earlier: with `original` (it showed its original
// form when saved) and `cell` its starting value, the original form comes
// back; with `original` and another value (teletype output or a scroll has
// changed the terminal's own cell since), `cell` as the terminal's own, as
// PrintScreenCell puts it; otherwise as PutScreenCell.
void RestoreScreenCell(TerminalScreen& s, int row, int col, Cell cell, bool original);

// Teletype output, not a drawing: over a cell that shows its original form,
// `cell` becomes the terminal's own (its new original form), and where the
// cell has the terminal's own background, PC background 0 stays that
// background and foreground 7 on it the terminal's own foreground (07h is
// the terminal's own pen there, SGR 0). Over a drawn cell, as PutScreenCell.
void PrintScreenCell(TerminalScreen& s, int row, int col, Cell cell);


// Sets the selected line's cells, columns first..last of row (row -1: none);
// without colours they are drawn in reverse, and the cells that change are
// marked dirty. With colours nothing changes.
void SetScreenSelection(TerminalScreen& s, int row, int first, int last);

// Appends the bytes that show every pending change, then the cursor's place
// (also while it is hidden, once it has been placed, so that screen readers
// follow it), style and visibility. Original erased cells in the terminal's
// own background up to the end of a row go out as one erase (EL), never as
// painted blanks.
void RenderChanges(TerminalScreen& s, std::vector<uint8_t>& out);

// Appends the pending changes, then scrolls the terminal and the grid up one
// row; the new bottom row is blanks in attr as the terminal's own (in its
// own colours where attr's background is black), and the line feed goes
// out in their pen.
void RenderScrollUp(TerminalScreen& s, uint8_t attr, std::vector<uint8_t>& out);

// Appends the bytes that draw the whole screen again from nothing known:
// every visible cell, what the terminal shows beyond the grid erased, then
// the cursor.
void RenderWholeScreen(TerminalScreen& s, std::vector<uint8_t>& out);

// Marks the whole grid as unknown on the terminal, so the next render draws
// every visible cell.
void InvalidateTerminalScreen(TerminalScreen& s);

// Resizes the grid to rows x cols (clamped to 1..255), the terminal's new size
// (visibleRows x visibleCols, which may be larger): every cell kept from the
// top left with its starting value and original form, new cells blank in
// attribute 07h whose original form is an erased cell, the cursor kept
// inside, and nothing known of what the terminal shows.
void ResizeTerminalScreen(TerminalScreen& s, int rows, int cols, int visibleRows, int visibleCols);
