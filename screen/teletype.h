// The BIOS teletype on a console: one character at the cursor, with carriage
// return, line feed, backspace and bell acting as on a teletype. Shared by
// WriteText and by standard output passing through the console; its step
// alone tells the notices where their text lands.
#pragma once
#include <cstdint>

#include "screen/console.h"

// What one byte does on a teletype of rows x cols with the cursor at
// (row, col), which the step moves on: a printable byte is put in the cell
// the cursor was on (Prints, PrintRow, PrintCol); chr 7 rings the bell; a
// line feed on the bottom row, or printing past the last column there,
// scrolls the screen up one line (Scrolls), after the print. CR, LF, BS
// and BEL act as on a teletype; printing past the last column wraps to the
// next row.
struct TeletypeStep {
  bool Prints = false;
  int PrintRow = 0, PrintCol = 0;
  bool Bell = false;
  bool Scrolls = false;
};

inline TeletypeStep StepTeletype(uint8_t c, int rows, int cols, int& row, int& col) {
  TeletypeStep step;
  auto newLine = [&]() {
    if (row >= rows - 1) {
      step.Scrolls = true;
      row = rows - 1;
    } else {
      ++row;
    }
  };
  switch (c) {
    case '\r':
      col = 0;
      break;
    case '\n':
      newLine();
      break;
    case 8:
      if (col > 0) --col;
      break;
    case 7:
      step.Bell = true;
      break;
    default:
      step.Prints = true;
      step.PrintRow = row;
      step.PrintCol = col;
      if (++col >= cols) {
        col = 0;
        newLine();
      }
  }
  return step;
}

// Writes one byte on the console's teletype. attr < 0 keeps the attribute
// the cell already has (DOS console output). A scroll gives the new bottom
// row the attribute of the cell under the cursor.
inline void TeletypeChar(Console& con, uint8_t c, int attr) {
  uint16_t pos = con.GetCursor();
  int row = pos >> 8;
  int col = pos & 0xFF;
  const TeletypeStep step = StepTeletype(c, con.Rows(), con.Cols(), row, col);
  if (step.Prints) {
    const Cell under = con.GetCell(step.PrintRow, step.PrintCol);
    uint8_t a = attr >= 0 ? static_cast<uint8_t>(attr) : CellAttr(under);
    con.PrintCell(step.PrintRow, step.PrintCol, MakeCell(c, a));
  }
  if (step.Bell) con.Bell();
  if (step.Scrolls) con.ScrollUp(CellAttr(con.GetCell(row, col)));
  con.MoveCursor(row, col);
}

inline void TeletypeBytes(Console& con, const uint8_t* bytes, size_t n, int attr) {
  for (size_t i = 0; i < n; ++i) TeletypeChar(con, bytes[i], attr);
}
