// The window image: the off-screen copy of the framed menu, built from the
// block, shown over the screen and taken off again, changed cell by cell by
// the editor, read back into the block and recoloured with JustExec.
#include "window/window_image.h"

#include <cstring>

#include "platform/start_up.h"
#include "screen/screen_access.h"
#include "window/help_screen.h"
#include "window/window_geometry.h"

WindowBuffer gWindowImage;
WindowBuffer gWindowBackground;
ScreenImage gScreenCopy;
uint8_t gTypingColour = 6;

// ---- The buffers ------------------------------------------------------------

// Cell (i, j) in window coordinates; a blank cell outside the buffer.
Cell WindowBuffer::Get(int i, int j) const {
  int r = i + 1;
  int c = j + 2;
  if (r < 0 || r >= kRows || c < 0 || c >= kCols) return kBlankCell;
  return Cells[r][c];
}

// Whether cell (i, j) was saved in its original form; false outside.
bool WindowBuffer::IsOriginal(int i, int j) const {
  int r = i + 1;
  int c = j + 2;
  if (r < 0 || r >= kRows || c < 0 || c >= kCols) return false;
  return Original[r][c] != 0;
}

// Cell (i, j) := cell, a drawn one; nothing outside the buffer.
void WindowBuffer::Set(int i, int j, Cell cell) { SetSaved(i, j, cell, false); }

// Cell (i, j) := a screen cell and its form; nothing outside the buffer.
void WindowBuffer::SetSaved(int i, int j, Cell cell, bool original) {
  int r = i + 1;
  int c = j + 2;
  if (r < 0 || r >= kRows || c < 0 || c >= kCols) return;
  Cells[r][c] = cell;
  Original[r][c] = original ? 1 : 0;
}

// ---- A run's window ---------------------------------------------------------

// The start of one run on the bound block and the console in use: a fresh
// help screen (menu.hlp not read yet), the screen facts, the image built.
void StartMenuWindow() {
  gHelpScreen = HelpScreen{};
  gPlacement = WindowPlacement{};  // a reduction is reported anew in every run
  ReadScreenInfo();
  BuildWindowImage();
}

// ---- Building the image -----------------------------------------------------

namespace {

constexpr uint8_t kHorizontal = 196;  // ─
constexpr uint8_t kVertical = 179;    // │
constexpr uint8_t kTopLeft = 218;     // ┌
constexpr uint8_t kTopRight = 191;    // ┐
constexpr uint8_t kBottomLeft = 192;  // └
constexpr uint8_t kBottomRight = 217; // ┘

}  // namespace

// Places the window and fills the whole image from the block: frame, QuitRow,
// Items, markers, keys and anchor mark, at the sizes shown. Draws nothing on
// the screen.
void BuildWindowImage() {
  PlaceWindow();
  SetFrameColour();
  MenuBlock& b = Block();
  const uint8_t frame = gStartUp.FrameColour;
  gTypingColour = frame;
  const int v = gPlacement.ShownVSize;  // at most 25 and 50
  const int h = gPlacement.ShownHSize;
  WindowBuffer& w = gWindowImage;

  for (int j = -1; j <= h + 2; ++j) {
    w.Set(-1, j, MakeCell(kHorizontal, frame));
    w.Set(0, j, MakeCell(' ', frame));
    w.Set(v + 1, j, MakeCell(' ', frame));
    w.Set(v + 2, j, MakeCell(' ', frame));
    w.Set(v + 3, j, MakeCell(kHorizontal, frame));
  }
  const char quit[] = "Quit";
  for (int k = 0; k < 4; ++k) w.Set(v + 2, 1 + k, MakeCell(static_cast<uint8_t>(quit[k]), frame));
  const int len = static_cast<int>(std::strlen(kTitleBanner));
  for (int k = 0; k < len; ++k) {
    int j = h - len + 1 + k;
    if (j >= -2) w.Set(v + 2, j, MakeCell(static_cast<uint8_t>(kTitleBanner[k]), frame));
  }
  for (int i = 0; i <= v + 2; ++i) {
    w.Set(i, -2, MakeCell(kVertical, frame));
    w.Set(i, h + 3, MakeCell(kVertical, frame));
    w.Set(i, 0, MakeCell(' ', frame));
    w.Set(i, h + 1, MakeCell(' ', frame));
  }
  w.Set(-1, -2, MakeCell(kTopLeft, frame));
  w.Set(-1, h + 3, MakeCell(kTopRight, frame));
  w.Set(v + 3, -2, MakeCell(kBottomLeft, frame));
  w.Set(v + 3, h + 3, MakeCell(kBottomRight, frame));
  DrawAnchorMark();
  for (int i = 1; i <= v; ++i) {
    for (int j = 1; j <= h; ++j) w.Set(i, j, MakeCell(ItemChar(b, i, j), CharAttribute(i, j)));
  }
  // A line beyond the Items is the QuitRow; so is line 0, which names no Item.
  // An Item the window is too small to show keeps its line in the block; the
  // window marks the QuitRow for it.
  if (b.YCur > b.VSize || b.YCur == 0) b.YCur = static_cast<uint8_t>(b.VSize + 2);
  w.Set(CurrentRow(), 0, MakeCell(kMarkLeft, frame));
  w.Set(CurrentRow(), h + 1, MakeCell(kMarkRight, frame));
  for (int i = 1; i <= v; ++i) w.Set(i, -1, MakeCell(HotKey(b, i), kHotKeyAttr));
  w.Set(v + 2, -1, MakeCell('Q', kHotKeyAttr));
  for (int i = 1; i <= v; ++i) w.Set(i, h + 2, MakeCell(MoveKey(b, i), kMoveKeyAttr));
}

namespace {

// Attribute of Item text by CharClass and by whether the position is in the
// span. Command's 02h stands for the frame colour.
constexpr uint8_t kItemAttrTable[3][2] = {
    {0x02, 0x82},  // Command
    {0x05, 0x85},  // Reference
    {0x08, 0x80},  // Comment
};

}  // namespace

// The attribute of text position j of Item i: its class's colour, on dark
// grey inside the span.
uint8_t CharAttribute(int i, int j) {
  const MenuBlock& b = Block();
  uint8_t c = GetCharClass(b, i, j);
  const ItemRecord& rec = Item(b, i);
  int s = (rec.SpanStart <= j && j <= rec.SpanEnd) ? 1 : 0;
  uint8_t e = kItemAttrTable[c][s];
  if ((e & 0x7F) == 0x02) e = static_cast<uint8_t>((e & 0x80) | gStartUp.FrameColour);
  return e;
}

namespace {

// The cells of the anchor mark in the corner from which the margins count,
// and the plain frame pieces that lie there without it.
struct MarkCell {
  int I;             // window row
  int J;             // window column
  uint8_t Mark;      // the mark's piece
  uint8_t Plain;     // the frame's own piece
};

struct AnchorMark {
  int Count;
  MarkCell Cells[3];
};

// Flag and 3 -> the mark. Rows and columns are given relative to the sizes
// shown: the corner's row is -1 or VSize + 3 and its column -2 or HSize + 3.
AnchorMark MarkFor(const MenuBlock& b) {
  int v = gPlacement.ShownVSize;
  int h = gPlacement.ShownHSize;
  switch (b.Flag & (kLastLeft | kLastUp)) {
    case kLastLeft | kLastUp:  // top left
      return {3, {{-1, -1, 194, 196}, {0, -2, 195, 179}, {0, -1, 217, ' '}}};
    case kLastUp:  // top right
      return {3, {{-1, h + 2, 194, 196}, {0, h + 3, 180, 179}, {0, h + 2, 192, ' '}}};
    case 0:  // bottom right
      return {3, {{v + 3, h + 2, 193, 196}, {v + 2, h + 3, 180, 179}, {v + 2, h + 2, 218, ' '}}};
    default:
      // Bottom left: the inner cell of the square is the QuitRow's hot key
      // "Q", which stays; the mark is the two frame pieces around it.
      return {2, {{v + 3, -1, 193, 196}, {v + 2, -2, 195, 179}, {0, 0, 0, 0}}};
  }
}

// The mark's cells, or the plain frame's, into the image in the frame colour.
void PutMark(bool mark) {
  AnchorMark a = MarkFor(Block());
  uint8_t attr = gStartUp.FrameColour;
  for (int k = 0; k < a.Count; ++k) {
    const MarkCell& c = a.Cells[k];
    gWindowImage.Set(c.I, c.J, MakeCell(mark ? c.Mark : c.Plain, attr));
  }
}

}  // namespace

// The anchor mark of the current Flag into the image (not onto the screen).
void DrawAnchorMark() { PutMark(true); }

// The plain frame back where DrawAnchorMark draws (not onto the screen).
void EraseAnchorMark() { PutMark(false); }

// ---- Showing and hiding -----------------------------------------------------

// WindowBackground := the screen cells the window covers.
void SaveBackground() {
  for (int i = -1; i <= gPlacement.ShownVSize + 3; ++i) {
    for (int j = -2; j <= gPlacement.ShownHSize + 3; ++j) {
      int row = ScreenRowOf(i), col = ScreenColOf(j);
      gWindowBackground.SetSaved(i, j, ScreenCell(row, col), ScreenCellOriginal(row, col));
    }
  }
}

// A window-shaped buffer (the image or the background) onto the screen;
// saved cells go back in the form they were saved with.
void PutWindowArea(const WindowBuffer& buffer) {
  for (int i = -1; i <= gPlacement.ShownVSize + 3; ++i) {
    for (int j = -2; j <= gPlacement.ShownHSize + 3; ++j) {
      RestoreScreenCell(ScreenRowOf(i), ScreenColOf(j), buffer.Get(i, j), buffer.IsOriginal(i, j));
    }
  }
}

// The window over the screen as it is, or over the help screen while Help is
// set (on a larger screen with blanks in its colours around it); the cursor
// hidden, the mouse and pastes on. On a screen whose size
// changed since the window was placed, the Items as the image shows them go
// into the block and the window is placed and built again by the same rules
// first.
void ShowWindow() {
  if (!PlacedForScreen()) {
    ImageToBlock();
    BuildWindowImage();
  }
  SaveScreen(gScreenCopy);
  if (Block().Flag & kHelp) {
    LoadHelpImage();
    RestoreScreen(gHelpScreen.Image);
    CoverAroundHelp();
  }
  SaveBackground();
  PutWindowArea(gWindowImage);
  SetCursorMode(0);
  SetPointerInput(true);  // the mouse and pastes, only while a window is up
}

// The mouse and pastes off, the window and the help screen (and what it
// covered around it) off; the user's screen and cursor back.
void HideWindow() {
  SetPointerInput(false);
  PutWindowArea(gWindowBackground);
  RestoreScreen(gScreenCopy);
  UncoverAroundHelp();
  RestoreCursor();
}

// After the screen's size changed: the window off at its old place, then
// shown again, placed for the new size.
void ShowWindowAgain() {
  HideWindow();
  ShowWindow();
}

// ---- Changing the shown window ----------------------------------------------

namespace {
constexpr uint16_t kHiddenCursor = 0xA080;  // bit 20h of the start byte hides it
constexpr uint16_t kShapeFlags = 0x8080;
}  // namespace

// The cursor shape and TypingColour of mode 0 (hidden), 1 (Command),
// 2 (Reference) or 3 (Comment); another mode beeps and changes nothing.
void SetCursorMode(uint8_t mode) {
  if (mode > 3) {
    Beep();
    return;
  }
  const int h = gScreenInfo.CharHeight;
  const bool insert = (Block().Flag & kInsert) != 0;
  int start = 0;
  int end = 0;
  switch (mode) {
    case 0:
      SetCursorShape(kHiddenCursor);
      gTypingColour = 7;
      return;
    case 1:  // Command: full block, or the bottom two lines
      start = insert ? h - 2 : 0;
      end = h - 1;
      gTypingColour = gStartUp.FrameColour;
      break;
    case 2:  // Reference: lower half, or the two middle lines
      start = insert ? (h - 1) / 2 : (h + 1) / 2;
      end = insert ? (h - 1) / 2 + 1 : h;
      gTypingColour = 5;
      break;
    default:  // Comment: upper half, or the two top lines
      start = insert ? 1 : 0;
      end = insert ? 2 : (h - 1) / 2;
      gTypingColour = 8;
      break;
  }
  SetCursorShape(static_cast<uint16_t>(((start & 0xFF) << 8 | (end & 0xFF)) | kShapeFlags));
}

// Window cell (i, j) := cell in the image and on the screen at once.
void PutCell(int i, int j, Cell cell) {
  gWindowImage.Set(i, j, cell);
  SetScreenCell(ScreenRowOf(i), ScreenColOf(j), cell);
}

// PutCell on column j of the current row (YCur, or the QuitRow standing for it).
void PutCurrentRowChar(uint8_t ch, uint8_t attr, int j) { PutCell(CurrentRow(), j, MakeCell(ch, attr)); }

// ---- Reading the image back -------------------------------------------------

// Text position j of Item i from a window cell: its character, and the class
// its colour stands for. Both frame colours read as Command, so the state of
// JustExec in which the cell was drawn does not matter; other colours (not
// drawn by the menu itself) keep the class the position had.
void CellToItemChar(MenuBlock& b, int i, int j, Cell cell) {
  ItemChar(b, i, j) = CellChar(cell);
  switch (CellAttr(cell) & 0x7F) {
    case 0x02:
    case 0x06:
      SetCharClass(b, i, j, kCommand);
      break;
    case 0x05:
      SetCharClass(b, i, j, kReference);
      break;
    case 0x00:
    case 0x08:
      SetCharClass(b, i, j, kComment);
      break;
    default:
      break;
  }
}

// The Items as the image shows them into the block (texts, spans, classes,
// keys), then the margins. Only what the window shows is read: Items beyond
// the shown VSize and text beyond the shown HSize keep what the block holds,
// and a span that goes on beyond the columns shown keeps its end there.
void ImageToBlock() {
  MenuBlock& b = Block();
  const int v = gPlacement.ShownVSize;
  const int h = gPlacement.ShownHSize;
  const int width = UsedWidth(b);
  for (int i = 1; i <= v; ++i) {
    int first = 0;
    int last = 0;
    for (int j = 1; j <= h; ++j) {
      Cell cell = gWindowImage.Get(i, j);
      CellToItemChar(b, i, j, cell);
      if (CellAttr(cell) & 0x80) {
        if (first == 0) first = j;
        last = j;
      }
    }
    ItemRecord& rec = Item(b, i);
    if (h < width && first == 0 && rec.SpanStart > h) {
      // The span lies wholly in the columns not shown: it stays as it is.
      first = rec.SpanStart;
      last = rec.SpanEnd;
    } else if (h < width && last == h && rec.SpanStart <= h && rec.SpanEnd > h) {
      last = rec.SpanEnd > width ? width : rec.SpanEnd;
    }
    rec.SpanStart = static_cast<uint8_t>(first == 0 ? 1 : first);
    rec.SpanEnd = static_cast<uint8_t>(last == 0 ? 1 : last);
    HotKey(b, i) = CellChar(gWindowImage.Get(i, -1));
    MoveKey(b, i) = CellChar(gWindowImage.Get(i, h + 2));
  }
  StoreMargins();
}

// ---- Recolouring ------------------------------------------------------------

// After JustExec changed: the new frame colour, and every cell in the old one
// repainted in it (span bit kept); TypingColour follows.
void RecolourWindow() {
  const uint8_t old = gStartUp.FrameColour;
  SetFrameColour();
  const uint8_t now = gStartUp.FrameColour;
  // Unchanged colour: every cell would keep its value, so nothing is written.
  if (now != old) {
    for (int i = -1; i <= gPlacement.ShownVSize + 3; ++i) {
      for (int j = -2; j <= gPlacement.ShownHSize + 3; ++j) {
        Cell cell = gWindowImage.Get(i, j);
        uint8_t attr = CellAttr(cell);
        if ((attr & 0x7F) == old) PutCell(i, j, MakeCell(CellChar(cell), static_cast<uint8_t>((attr & 0x80) | now)));
      }
    }
  }
  gTypingColour = now;
}
