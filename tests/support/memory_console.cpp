/*
 * Keeps a screen in memory as a row-by-row grid of cells and plays back queued keys, so that
 * screen code can run without a terminal. Mouse, paste and size events are queued as a marker key
 * plus a payload in a separate queue, and ReadKey joins the two again. OutputCapture redirects the
 * output sink into a string and can pass bells on to a console.
 */
#include "tests/support/memory_console.h"

#include <cstdio>
#include <cstdlib>

#include "platform/std_output.h"
#include "screen/key_codes.h"

// Sizes are held to 1 to 255, so the last row and column each fit the single byte they get in
// Cursor.
MemoryConsole::MemoryConsole(int rows, int cols)
    : RowCount(rows < 1 ? 1 : rows > 255 ? 255 : rows),
      ColCount(cols < 1 ? 1 : cols > 255 ? 255 : cols),
      Grid(static_cast<size_t>(RowCount) * ColCount, kBlankCell) {}

Cell MemoryConsole::GetCell(int row, int col) const {
  if (row < 0 || row >= RowCount || col < 0 || col >= ColCount) return kBlankCell;
  return Grid[static_cast<size_t>(row) * ColCount + col];
}

void MemoryConsole::SetCell(int row, int col, Cell cell) {
  if (row < 0 || row >= RowCount || col < 0 || col >= ColCount) return;
  Cell& slot = Grid[static_cast<size_t>(row) * ColCount + col];
  // Only a write that changes the cell counts; ScrollUp and Fill write to Grid directly and leave
  // the count alone.
  if (slot != cell) ++CellWrites;
  slot = cell;
}

void MemoryConsole::ScrollUp(uint8_t attr) {
  // Going from the top down, each row is read before it is overwritten.
  for (int r = 0; r + 1 < RowCount; ++r) {
    for (int c = 0; c < ColCount; ++c) Grid[static_cast<size_t>(r) * ColCount + c] = GetCell(r + 1, c);
  }
  for (int c = 0; c < ColCount; ++c) {
    Grid[static_cast<size_t>(RowCount - 1) * ColCount + c] = MakeCell(' ', attr);
  }
}

void MemoryConsole::MoveCursor(int row, int col) {
  if (row < 0) row = 0;
  if (row >= RowCount) row = RowCount - 1;
  if (col < 0) col = 0;
  if (col >= ColCount) col = ColCount - 1;
  // Row 5, column 10 is stored as 050Ah.
  Cursor = static_cast<uint16_t>(row << 8 | col);
}

void MemoryConsole::SetCursorShape(uint16_t shape) {
  Shape = shape;
  Shapes.push_back(shape);
}

KeyCode MemoryConsole::ReadKey() {
  for (;;) {
    if (Keys.empty()) {
      std::fprintf(stderr, "MemoryConsole: the key script ran out (a test read more keys than it gave)\n");
      std::abort();
    }
    KeyCode k = Keys.front();
    Keys.pop_front();
    // The payload is popped before PointerInput is tested, so a dropped event leaves both queues
    // in step and the loop goes on to the next key. A marker key without a payload is returned as
    // it is.
    if (k == kKeyMouse && !Mice.empty()) {
      MouseEvent e = Mice.front();
      Mice.pop_front();
      if (!PointerInput) continue;
      Mouse = e;
    } else if (k == kKeyPaste && !Pastes.empty()) {
      PasteText p = Pastes.front();
      Pastes.pop_front();
      if (!PointerInput) continue;
      Paste = p;
    } else if (k == kKeySizeChanged && !Sizes.empty()) {
      // The new size takes effect when the key is read, not when it is queued, and does not depend
      // on PointerInput.
      Resize(Sizes.front().first, Sizes.front().second);
      Sizes.pop_front();
    }
    return k;
  }
}

void MemoryConsole::SetPointerInput(bool on) {
  PointerInput = on;
  PointerChanges.push_back(on);
}

void MemoryConsole::MarkSelection(int row, int firstCol, int lastCol) {
  SelectionRow = row;
  SelectionFirst = firstCol;
  SelectionLast = lastCol;
}

void MemoryConsole::QueueMouse(const MouseEvent& event) {
  Keys.push_back(kKeyMouse);
  Mice.push_back(event);
}

void MemoryConsole::QueuePaste(const std::string& text, bool cut) {
  PasteText p;
  for (size_t i = 0; i < text.size() && p.Len < sizeof p.Chars; ++i) p.Chars[p.Len++] = static_cast<uint8_t>(text[i]);
  // Text beyond the capacity of Chars is dropped and marks the paste as cut, whatever the caller
  // passed.
  p.Cut = cut || text.size() > sizeof p.Chars;
  Keys.push_back(kKeyPaste);
  Pastes.push_back(p);
}

void MemoryConsole::Resize(int rows, int cols) {
  rows = rows < 1 ? 1 : rows > 255 ? 255 : rows;
  cols = cols < 1 ? 1 : cols > 255 ? 255 : cols;
  std::vector<Cell> grid(static_cast<size_t>(rows) * cols, kBlankCell);
  // The part common to both sizes stays at the top left. The copy must precede the change of
  // RowCount and ColCount, because GetCell works with the old ones.
  for (int r = 0; r < rows && r < RowCount; ++r) {
    for (int c = 0; c < cols && c < ColCount; ++c) grid[static_cast<size_t>(r) * cols + c] = GetCell(r, c);
  }
  Grid.swap(grid);
  RowCount = rows;
  ColCount = cols;
  // Clamps the cursor to the new size: from 23,79 a change to 10 x 40 puts it at 9,39.
  MoveCursor(Cursor >> 8, Cursor & 0xFF);
}

void MemoryConsole::QueueSizeChange(int rows, int cols) {
  Keys.push_back(kKeySizeChanged);
  Sizes.emplace_back(rows, cols);
}

void MemoryConsole::Fill(Cell cell) {
  for (Cell& c : Grid) c = cell;
}

std::string MemoryConsole::RowText(int row) const {
  std::string s;
  for (int c = 0; c < ColCount; ++c) s += static_cast<char>(CellChar(GetCell(row, c)));
  return s;
}

namespace {
// File-wide state because the sink is a plain function; captures therefore cannot overlap, as each
// new one clears the text.
std::string gCaptured;
MemoryConsole* gBellConsole = nullptr;

void CaptureSink(const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    gCaptured += static_cast<char>(bytes[i]);
    // Byte 7 stays in the captured text as well as ringing the console, which must outlive the
    // capture.
    if (bytes[i] == 7 && gBellConsole != nullptr) gBellConsole->Bell();
  }
}
}  // namespace

OutputCapture::OutputCapture(MemoryConsole* console) {
  gCaptured.clear();
  gBellConsole = console;
  SetOutputSink(CaptureSink);
}

OutputCapture::~OutputCapture() {
  SetOutputSink(nullptr);
  gBellConsole = nullptr;
}

std::string OutputCapture::Bytes() const { return gCaptured; }
