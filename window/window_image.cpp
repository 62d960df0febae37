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
CursorMode gCursorMode = CursorMode::kHidden;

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

// Starts one run on the bound block and the console in use: a fresh help
// screen (menu.hlp not read yet), the screen facts, the image built.
void StartMenuWindow() {
  gHelpScreen = HelpScreen{};
  gPlacement = WindowPlacement{};  // a reduction is reported anew in every run
  ReadScreenInfo();
  BuildWindowImage();
}

// ---- Building the image -----------------------------------------------------

// Places the window and fills the whole image from the block: frame, QuitRow,
// Items, markers, keys and anchor mark, at the sizes shown. Draws nothing on
// the screen.
void BuildWindowImage() {
  PlaceWindow();
  SetFrameColour();
  MenuBlock& b = Block();
  const uint8_t frame = gStartUp.FrameColour;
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

// Gives the attribute of text position j of Item i: its class's colour, on
// dark grey inside the span.
uint8_t CharAttribute(int i, int j) {
  const MenuBlock& b = Block();
  const ItemRecord& rec = Item(b, i);
  return ClassAttribute(GetCharClass(b, i, j), rec.SpanStart <= j && j <= rec.SpanEnd,
                        gStartUp.FrameColour);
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

// Gives the mark of Flag and 3. Rows and columns are given relative to the
// sizes shown: the corner's row is -1 or VSize + 3 and its column -2 or
// HSize + 3.
AnchorMark MarkFor(const MenuBlock& b) {
  int v = gPlacement.ShownVSize;
  int h = gPlacement.ShownHSize;
  switch (b.Flag & (kLastLeft | kLastUp)) {
    case kLastLeft | kLastUp:  // top left
      return {3, {{-1, -1, kTeeDown, kHorizontal}, {0, -2, kTeeRight, kVertical},
                  {0, -1, kBottomRight, ' '}}};
    case kLastUp:  // top right
      return {3, {{-1, h + 2, kTeeDown, kHorizontal}, {0, h + 3, kTeeLeft, kVertical},
                  {0, h + 2, kBottomLeft, ' '}}};
    case 0:  // bottom right
      return {3, {{v + 3, h + 2, kTeeUp, kHorizontal}, {v + 2, h + 3, kTeeLeft, kVertical},
                  {v + 2, h + 2, kTopLeft, ' '}}};
    default:
      // Bottom left: the inner cell of the square is the QuitRow's hot key
      // "Q", which stays; the mark is the two frame pieces around it.
      return {2, {{v + 3, -1, kTeeUp, kHorizontal}, {v + 2, -2, kTeeRight, kVertical}, {0, 0, 0, 0}}};
  }
}

// Puts the mark's cells, or the plain frame's, into the image in the frame
// colour.
void PutMark(bool mark) {
  AnchorMark a = MarkFor(Block());
  uint8_t attr = gStartUp.FrameColour;
  for (int k = 0; k < a.Count; ++k) {
    const MarkCell& c = a.Cells[k];
    gWindowImage.Set(c.I, c.J, MakeCell(mark ? c.Mark : c.Plain, attr));
  }
}

}  // namespace

// Draws the anchor mark of the current Flag into the image (not onto the
// screen).
void DrawAnchorMark() { PutMark(true); }

// Puts the plain frame back where DrawAnchorMark draws (not onto the screen).
void EraseAnchorMark() { PutMark(false); }

// ---- Showing and hiding -----------------------------------------------------

// Saves the screen cells the window covers into WindowBackground.
void SaveBackground() {
  for (int i = -1; i <= gPlacement.ShownVSize + 3; ++i) {
    for (int j = -2; j <= gPlacement.ShownHSize + 3; ++j) {
      int row = ScreenRowOf(i), col = ScreenColOf(j);
      gWindowBackground.SetSaved(i, j, ScreenCell(row, col), ScreenCellOriginal(row, col));
    }
  }
}

// Puts a window-shaped buffer (the image or the background) onto the screen;
// saved cells go back in the form they were saved with.
void PutWindowArea(const WindowBuffer& buffer) {
  for (int i = -1; i <= gPlacement.ShownVSize + 3; ++i) {
    for (int j = -2; j <= gPlacement.ShownHSize + 3; ++j) {
      RestoreScreenCell(ScreenRowOf(i), ScreenColOf(j), buffer.Get(i, j), buffer.IsOriginal(i, j));
    }
  }
}

// Shows the window over the screen as it is, or over the help screen while
// Help is set (on a larger screen with blanks in its colours around it); the
// cursor hidden, the mouse and pastes on. On a screen whose size changed
// since the window was placed, the Items as the image shows them go into the
// block and the window is placed and built again by the same rules first.
void ShowWindow() {
  if (!PlacedForScreen()) {
    ImageToBlock();
    BuildWindowImage();
  }
  SaveScreen(gScreenCopy);
  if (Block().Flag & kHelp) {
    LoadHelpImage(gScreenCopy);
    RestoreScreen(gHelpScreen.Image);
    CoverAroundHelp();
  }
  SaveBackground();
  PutWindowArea(gWindowImage);
  SetCursorMode(CursorMode::kHidden);
  SetPointerInput(true);  // the mouse and pastes, only while a window is up
}

// Hides the window and the help screen (and what it covered around it), the
// mouse and pastes off; the user's screen and cursor back.
void HideWindow() {
  SetPointerInput(false);
  PutWindowArea(gWindowBackground);
  RestoreScreen(gScreenCopy);
  UncoverAroundHelp();
  RestoreCursor();
}

// Shows the window again after the screen's size changed: off at its old
// place, then on, placed for the new size.
void ShowWindowAgain() {
  HideWindow();
  ShowWindow();
}

// ---- Changing the shown window ----------------------------------------------

namespace {
constexpr uint16_t kHiddenCursor = 0xA080;  // bit 20h of the start byte hides it
constexpr uint16_t kShapeFlags = 0x8080;
}  // namespace

// Sets the cursor shape and the class typed: hidden, or the shape of
// Command, Reference or Comment typing (smaller in Insert mode); a value
// beyond those beeps and changes nothing.
void SetCursorMode(CursorMode mode) {
  if (mode > CursorMode::kComment) {
    Beep();
    return;
  }
  const int h = gScreenInfo.CharHeight;
  const bool insert = (Block().Flag & kInsert) != 0;
  int start = 0;
  int end = 0;
  gCursorMode = mode;
  switch (mode) {
    case CursorMode::kHidden:
      SetCursorShape(kHiddenCursor);
      return;
    case CursorMode::kCommand:  // full block, or the bottom two lines
      start = insert ? h - 2 : 0;
      end = h - 1;
      break;
    case CursorMode::kReference:  // lower half, or the two middle lines
      start = insert ? (h - 1) / 2 : (h + 1) / 2;
      end = insert ? (h - 1) / 2 + 1 : h;
      break;
    case CursorMode::kComment:  // upper half, or the two top lines
      start = insert ? 1 : 0;
      end = insert ? 2 : (h - 1) / 2;
      break;
  }
  SetCursorShape(static_cast<uint16_t>(((start & 0xFF) << 8 | (end & 0xFF)) | kShapeFlags));
}

// Puts cell at window cell (i, j) in the image and on the screen at once.
void PutCell(int i, int j, Cell cell) {
  gWindowImage.Set(i, j, cell);
  SetScreenCell(ScreenRowOf(i), ScreenColOf(j), cell);
}

// Puts a cell on column j of the current row (YCur, or the QuitRow standing
// for it).
void PutCurrentRowChar(uint8_t ch, uint8_t attr, int j) { PutCell(CurrentRow(), j, MakeCell(ch, attr)); }

// ---- Reading the image back -------------------------------------------------

// Reads text position j of Item i from a window cell: its character, and the
// class its colour stands for. Both frame colours read as Command, so the state
// of JustExec in which the cell was drawn does not matter; other colours (not
// drawn by the menu itself) keep the class the position had.
void CellToItemChar(MenuBlock& b, int i, int j, Cell cell) {
  ItemChar(b, i, j) = CellChar(cell);
  uint8_t charClass = kCommand;
  if (ClassOfAttribute(CellAttr(cell), charClass)) SetCharClass(b, i, j, charClass);
}

// Reads the Items as the image shows them into the block (texts, spans,
// classes, keys), then the margins. Only what the window shows is read: Items
// beyond the shown VSize and text beyond the shown HSize keep what the block
// holds, and a span that goes on beyond the columns shown keeps its end there.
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
      if (InSpan(cell)) {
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

void KeepSpansInWidth(MenuBlock& b) {
  const int h = UsedWidth(b);
  for (int i = 1; i <= UsedItems(b); ++i) {
    ItemRecord& rec = Item(b, i);
    const int first = rec.SpanStart < 1 ? 1 : rec.SpanStart;
    const int last = rec.SpanEnd > h ? h : rec.SpanEnd;
    rec.SpanStart = static_cast<uint8_t>(first <= last ? first : 1);
    rec.SpanEnd = static_cast<uint8_t>(first <= last ? last : 1);
  }
}

// ---- Recolouring ------------------------------------------------------------

// Recolours the window after JustExec changed: the new frame colour, and
// every cell in the old one repainted in it (span bit kept); Command typing
// follows, as its colour is the frame's.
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
        if ((attr & ~kSpanAttr) == old) {
          PutCell(i, j, MakeCell(CellChar(cell), static_cast<uint8_t>((attr & kSpanAttr) | now)));
        }
      }
    }
  }
}
