// The in-memory console: a cell grid of any size, a scripted queue of keys
// (mouse events and pastes among them), counts of bells and of changed
// cells, and every cursor shape set. The menu's logic runs on it unchanged
// in tests. Reading a key from an empty queue is a fault in the script: it
// says so on standard error and aborts, never hangs. A kKeySizeChanged in
// the queue resizes the grid to the next of Sizes as it is read, as a
// terminal's resize does.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "screen/console.h"

class MemoryConsole : public Console {
 public:
  MemoryConsole(int rows = 25, int cols = 80);

  int Rows() const override { return RowCount; }
  int Cols() const override { return ColCount; }
  Cell GetCell(int row, int col) const override;
  void SetCell(int row, int col, Cell cell) override;
  void ScrollUp(uint8_t attr) override;
  uint16_t GetCursor() const override { return Cursor; }
  void MoveCursor(int row, int col) override;
  uint16_t GetCursorShape() const override { return Shape; }
  void SetCursorShape(uint16_t shape) override;
  uint8_t CharHeight() const override { return Height; }
  KeyCode ReadKey() override;
  void Bell() override { ++Bells; }
  void SetPointerInput(bool on) override;
  MouseEvent LastMouse() const override { return Mouse; }
  PasteText LastPaste() const override { return Paste; }
  void MarkSelection(int row, int firstCol, int lastCol) override;

  // A mouse event or a paste (CP895 text) queued as its pseudo-key. Like a
  // terminal, the console drops them unread while the pointer input is off.
  void QueueMouse(const MouseEvent& event);
  void QueuePaste(const std::string& text, bool cut = false);

  // Fills the whole grid with one cell.
  void Fill(Cell cell);
  // The grid at rows x cols (clamped to 1..255): cells kept from the top
  // left, new ones blank, the cursor kept inside.
  void Resize(int rows, int cols);
  // A size change queued behind the keys there are: kKeySizeChanged, read
  // with the grid then at rows x cols.
  void QueueSizeChange(int rows, int cols);
  // The characters of one row as a string (one byte per cell).
  std::string RowText(int row) const;

  int RowCount;
  int ColCount;
  std::vector<Cell> Grid;
  std::deque<KeyCode> Keys;          // the script, front first
  std::deque<std::pair<int, int>> Sizes;  // rows and columns of each kKeySizeChanged queued
  int Bells = 0;
  uint16_t Cursor = 0;
  uint16_t Shape = 0x0607;
  uint8_t Height = 16;
  std::vector<uint16_t> Shapes;      // every shape set, in order
  int CellWrites = 0;                // SetCell calls that changed a cell
  std::deque<MouseEvent> Mice;       // behind each kKeyMouse of Keys, in order
  std::deque<PasteText> Pastes;      // behind each kKeyPaste
  MouseEvent Mouse;                  // the last one read
  PasteText Paste;
  bool PointerInput = false;
  std::vector<bool> PointerChanges;  // every SetPointerInput, in order
  int SelectionRow = -1, SelectionFirst = 0, SelectionLast = 0;
};

// Captures everything the programs write to standard output, and sends bells
// (chr 7) to the console's Bells count. Ends with the capture's lifetime.
class OutputCapture {
 public:
  explicit OutputCapture(MemoryConsole* console = nullptr);
  ~OutputCapture();
  std::string Bytes() const;
};
