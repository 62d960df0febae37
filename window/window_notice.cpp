// A notice: lines of the menu's own made readable while the window is up,
// on standard output and, where the window covers them, over the screen
// until the next key.
#include "window/window_notice.h"

#include "common/menu_block.h"
#include "platform/start_up.h"
#include "platform/std_output.h"
#include "screen/screen_access.h"
#include "window/window_geometry.h"

void NoticeLines::Add(const Text& line) {
  if (Count < kMax) Lines[Count++] = line;
}

void NoticeLines::Add(const char* line) { Add(MakeText(line)); }

namespace {

// The screen rows and columns the shown window takes, frame included (as
// SaveBackground saves them).
struct WindowArea {
  int Top, Bottom, Left, Right;
  bool Holds(int row, int col) const {
    return row >= Top && row <= Bottom && col >= Left && col <= Right;
  }
};

WindowArea ShownWindowArea() {
  const MenuBlock& b = Block();
  return {ScreenRowOf(-1), ScreenRowOf(b.VSize + 3), ScreenColOf(-2), ScreenColOf(b.HSize + 3)};
}

}  // namespace

// ---- On standard output -----------------------------------------------------

// The lines with their ends in one write, then looked for where they landed.
bool WriteNoticeLines(const NoticeLines& notice) {
  uint8_t bytes[NoticeLines::kMax * 257];
  size_t n = 0;
  for (int k = 0; k < notice.Count; ++k) {
    for (int i = 0; i < notice.Lines[k].Len; ++i) bytes[n++] = notice.Lines[k].Chars[i];
    bytes[n++] = '\r';
    bytes[n++] = '\n';
  }
  const uint16_t from = ReadCursor();
  WriteOutput(bytes, n);
  return TeletypeTextReadable(from, bytes, n);
}

// Follows the teletype (screen/teletype.h) from `from`, counting each
// character's line on a scroll that never ends (its row plus the lines
// scrolled before it), so that the scrolls of the whole text give its row
// on the screen now.
bool TeletypeTextReadable(uint16_t from, const uint8_t* bytes, size_t n) {
  const int rows = gScreenInfo.ScreenRows;
  const int cols = gScreenInfo.ScreenCols;
  if (rows <= 0 || cols <= 0 || n > kMaxTeletypeText) return false;
  struct Placed {
    long Line;
    int Col;
    uint8_t Char;
  };
  static Placed placed[kMaxTeletypeText];
  size_t count = 0;
  int row = from >> 8;
  int col = from & 0xFF;
  long scrolls = 0;
  auto newLine = [&]() {
    if (row >= rows - 1) {
      ++scrolls;
    } else {
      ++row;
    }
  };
  for (size_t i = 0; i < n; ++i) {
    switch (const uint8_t ch = bytes[i]) {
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
        break;
      default:
        placed[count++] = {row + scrolls, col, ch};
        if (++col >= cols) {
          col = 0;
          newLine();
        }
    }
  }
  const WindowArea window = ShownWindowArea();
  for (size_t k = 0; k < count; ++k) {
    const long line = placed[k].Line - scrolls;
    if (line < 0) return false;  // scrolled off the top
    const int r = static_cast<int>(line);
    const int c = placed[k].Col;
    if (window.Holds(r, c) || CellChar(ScreenCell(r, c)) != placed[k].Char) return false;
  }
  return true;
}

// ---- Over the screen --------------------------------------------------------

namespace {

// The notice shown: where, and the cells it covers.
struct ShownNotice {
  static constexpr int kMaxRows = 16;
  bool Shown = false;
  int FirstRow = 0;
  int RowCount = 0;
  int ColCount = 0;
  Cell Saved[kMaxRows][256];
  bool Original[kMaxRows][256];
};

ShownNotice gNotice;

// The screen rows a line takes from column 0: at least one.
int RowsOf(const Text& line, int cols) { return line.Len == 0 ? 1 : (line.Len + cols - 1) / cols; }

}  // namespace

void ShowNotice(const NoticeLines& notice) {
  ClearNotice();
  const int rows = gScreenInfo.ScreenRows;
  const int cols = gScreenInfo.ScreenCols;
  if (rows <= 0 || cols <= 0 || notice.Count == 0) return;
  int need = 0;
  for (int k = 0; k < notice.Count; ++k) need += RowsOf(notice.Lines[k], cols);
  if (need > rows) need = rows;
  if (need > ShownNotice::kMaxRows) need = ShownNotice::kMaxRows;
  const WindowArea window = ShownWindowArea();
  int first = rows - need;                                   // the bottom rows, over the window
  if (rows - 1 - window.Bottom >= need) {
    first = window.Bottom + 1;                               // below it
  } else if (window.Top >= need) {
    first = window.Top - need;                               // above it
  }
  gNotice.Shown = true;
  gNotice.FirstRow = first;
  gNotice.RowCount = need;
  gNotice.ColCount = cols;
  for (int r = 0; r < need; ++r) {
    for (int c = 0; c < cols; ++c) {
      gNotice.Saved[r][c] = ScreenCell(first + r, c);
      gNotice.Original[r][c] = ScreenCellOriginal(first + r, c);
      SetScreenCell(first + r, c, MakeCell(' ', kNoticeAttr));
    }
  }
  int r = 0;
  for (int k = 0; k < notice.Count && r < need; ++k) {
    const Text& line = notice.Lines[k];
    for (int i = 0; i < line.Len && r + i / cols < need; ++i) {
      SetScreenCell(first + r + i / cols, i % cols, MakeCell(line.Chars[i], kNoticeAttr));
    }
    r += RowsOf(line, cols);
  }
}

void ClearNotice() {
  if (!gNotice.Shown) return;
  gNotice.Shown = false;
  for (int r = 0; r < gNotice.RowCount; ++r) {
    for (int c = 0; c < gNotice.ColCount; ++c) {
      RestoreScreenCell(gNotice.FirstRow + r, c, gNotice.Saved[r][c], gNotice.Original[r][c]);
    }
  }
}
