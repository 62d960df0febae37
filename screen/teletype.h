// The BIOS teletype on a console: one character at the cursor, with carriage
// return, line feed, backspace and bell acting as on a teletype. Shared by
// WriteText and by standard output passing through the console.
#pragma once
#include <cstdint>

#include "screen/console.h"

// attr < 0 keeps the attribute the cell already has (DOS console output).
// A line feed on the bottom row scrolls the grid up, the new row taking the
// attribute of the cell under the cursor; printing past the last column
// wraps to the next row.
inline void TeletypeChar(Console& con, uint8_t c, int attr) {
  uint16_t pos = con.GetCursor();
  int row = pos >> 8;
  int col = pos & 0xFF;
  int rows = con.Rows();
  auto newLine = [&]() {
    if (row >= rows - 1) {
      con.ScrollUp(CellAttr(con.GetCell(row, col)));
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
      con.Bell();
      break;
    default: {
      uint8_t a = attr >= 0 ? static_cast<uint8_t>(attr) : CellAttr(con.GetCell(row, col));
      con.SetCell(row, col, MakeCell(c, a));
      if (++col >= con.Cols()) {
        col = 0;
        newLine();
      }
    }
  }
  con.MoveCursor(row, col);
}

inline void TeletypeBytes(Console& con, const uint8_t* bytes, size_t n, int attr) {
  for (size_t i = 0; i < n; ++i) TeletypeChar(con, bytes[i], attr);
}
