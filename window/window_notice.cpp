// A notice: lines of the menu's own made readable while the window is up,
// on standard output and, where the window covers them, over the screen
// until the next key.
#include "window/window_notice.h"

#include <vector>

#include "common/cp895.h"
#include "common/menu_block.h"
#include "platform/start_up.h"
#include "platform/std_output.h"
#include "screen/screen_access.h"
#include "screen/teletype.h"
#include "window/window_geometry.h"

void NoticeLines::Add(const std::string& line) {
  if (Count < kMax) Lines[Count++] = line;
}

void NoticeLines::Add(const Text& line) { Add(std::string(reinterpret_cast<const char*>(line.Chars), line.Len)); }

NoticeLines NoticeFromUtf8(const std::string& utf8) {
  NoticeLines notice;
  size_t start = 0;
  while (start <= utf8.size()) {
    size_t end = utf8.find('\n', start);
    if (end == std::string::npos) end = utf8.size();
    notice.Add(Utf8ToCp895String(utf8.substr(start, end - start)));
    start = end + 1;
  }
  return notice;
}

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
  const WindowPlacement& p = gPlacement;
  return {ScreenRowOf(-1), ScreenRowOf(p.ShownVSize + 3), ScreenColOf(-2), ScreenColOf(p.ShownHSize + 3)};
}

}  // namespace

// ---- On standard output -----------------------------------------------------

// The lines with their ends in one write, then looked for where they landed.
bool WriteNoticeLines(const NoticeLines& notice) {
  std::string out;
  for (int k = 0; k < notice.Count; ++k) out += notice.Lines[k] + "\r\n";
  const uint16_t from = ReadCursor();
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(out.data());
  WriteOutput(bytes, out.size());
  return TeletypeTextReadable(from, bytes, out.size());
}

// Follows the teletype's steps (screen/teletype.h) from `from`, counting
// each character's line on a scroll that never ends (its row plus the lines
// scrolled before it), so that the scrolls of the whole text give its row
// on the screen now.
bool TeletypeTextReadable(uint16_t from, const uint8_t* bytes, size_t n) {
  const int rows = gScreenInfo.ScreenRows;
  const int cols = gScreenInfo.ScreenCols;
  if (rows <= 0 || cols <= 0) return false;
  struct Placed {
    long Line;
    int Col;
    uint8_t Char;
  };
  std::vector<Placed> placed;
  int row = from >> 8;
  int col = from & 0xFF;
  long scrolls = 0;
  for (size_t i = 0; i < n; ++i) {
    const TeletypeStep step = StepTeletype(bytes[i], rows, cols, row, col);
    if (step.Prints) placed.push_back({step.PrintRow + scrolls, step.PrintCol, bytes[i]});
    if (step.Scrolls) ++scrolls;
  }
  const WindowArea window = ShownWindowArea();
  for (const Placed& p : placed) {
    const long line = p.Line - scrolls;
    if (line < 0) return false;  // scrolled off the top
    const int r = static_cast<int>(line);
    if (window.Holds(r, p.Col) || CellChar(ScreenCell(r, p.Col)) != p.Char) return false;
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
int RowsOf(const std::string& line, int cols) {
  return line.empty() ? 1 : static_cast<int>((line.size() + cols - 1) / cols);
}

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
    const std::string& line = notice.Lines[k];
    for (int i = 0; i < static_cast<int>(line.size()) && r + i / cols < need; ++i) {
      SetScreenCell(first + r + i / cols, i % cols, MakeCell(static_cast<uint8_t>(line[i]), kNoticeAttr));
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
