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

// Cell (i, j) := cell; nothing outside the buffer.
void WindowBuffer::Set(int i, int j, Cell cell) {
  int r = i + 1;
  int c = j + 2;
  if (r < 0 || r >= kRows || c < 0 || c >= kCols) return;
  Cells[r][c] = cell;
}

// ---- A run's window ---------------------------------------------------------

// The start of one run on the bound block and the console in use: a fresh
// help screen (menu.hlp not read yet), the screen facts, the image built.
void StartMenuWindow() {
  gHelpScreen = HelpScreen{};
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
// Items, markers, keys and anchor mark. Draws nothing on the screen.
void BuildWindowImage() {
  PlaceWindow();
  SetFrameColour();
  MenuBlock& b = Block();
  const uint8_t frame = gStartUp.FrameColour;
  gTypingColour = frame;
  const int v = b.VSize;  // at most 25 and HSize at most 50 after PlaceWindow
  const int h = b.HSize;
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
  if (b.YCur > v || b.YCur == 0) b.YCur = static_cast<uint8_t>(v + 2);
  w.Set(b.YCur, 0, MakeCell(kMarkLeft, frame));
  w.Set(b.YCur, h + 1, MakeCell(kMarkRight, frame));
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

// Flag and 3 -> the mark. Rows and columns are given relative to the sizes:
// the corner's row is -1 or VSize + 3 and its column -2 or HSize + 3.
AnchorMark MarkFor(const MenuBlock& b) {
  int v = b.VSize;
  int h = b.HSize;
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
  const MenuBlock& b = Block();
  for (int i = -1; i <= b.VSize + 3; ++i) {
    for (int j = -2; j <= b.HSize + 3; ++j) {
      gWindowBackground.Set(i, j, ScreenCell(ScreenRowOf(i), ScreenColOf(j)));
    }
  }
}

// A window-shaped buffer (the image or the background) onto the screen.
void PutWindowArea(const WindowBuffer& buffer) {
  const MenuBlock& b = Block();
  for (int i = -1; i <= b.VSize + 3; ++i) {
    for (int j = -2; j <= b.HSize + 3; ++j) {
      SetScreenCell(ScreenRowOf(i), ScreenColOf(j), buffer.Get(i, j));
    }
  }
}

// The window over the screen as it is, or over the help screen while Help is
// set; the cursor hidden, the mouse and pastes on.
void ShowWindow() {
  SaveScreen(gScreenCopy);
  if (Block().Flag & kHelp) {
    LoadHelpImage();
    RestoreScreen(gHelpScreen.Image);
  }
  SaveBackground();
  PutWindowArea(gWindowImage);
  SetCursorMode(0);
  SetPointerInput(true);  // the mouse and pastes, only while a window is up
}

// The mouse and pastes off, the window and the help screen off; the user's
// screen and cursor back.
void HideWindow() {
  SetPointerInput(false);
  PutWindowArea(gWindowBackground);
  RestoreScreen(gScreenCopy);
  RestoreCursor();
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

// PutCell on column j of the current row (YCur).
void PutCurrentRowChar(uint8_t ch, uint8_t attr, int j) { PutCell(Block().YCur, j, MakeCell(ch, attr)); }

// ---- Reading the image back -------------------------------------------------

// The Items as the image shows them into the block (texts, spans, classes,
// keys), then the margins from the placement.
void ImageToBlock() {
  MenuBlock& b = Block();
  const int v = UsedItems(b);
  const int h = UsedWidth(b);
  for (int i = 1; i <= v; ++i) {
    int first = 0;
    int last = 0;
    for (int j = 1; j <= h; ++j) {
      Cell cell = gWindowImage.Get(i, j);
      ItemChar(b, i, j) = CellChar(cell);
      uint8_t attr = CellAttr(cell);
      if (attr & 0x80) {
        if (first == 0) first = j;
        last = j;
      }
      // Both frame colours read as Command, so the state of JustExec in
      // which the cell was drawn does not matter. Other colours (not drawn
      // by the menu itself) keep the class the position had.
      switch (attr & 0x7F) {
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
    Item(b, i).SpanStart = static_cast<uint8_t>(first == 0 ? 1 : first);
    Item(b, i).SpanEnd = static_cast<uint8_t>(last == 0 ? 1 : last);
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
  const MenuBlock& b = Block();
  // Unchanged colour: every cell would keep its value, so nothing is written.
  if (now != old) {
    for (int i = -1; i <= b.VSize + 3; ++i) {
      for (int j = -2; j <= b.HSize + 3; ++j) {
        Cell cell = gWindowImage.Get(i, j);
        uint8_t attr = CellAttr(cell);
        if ((attr & 0x7F) == old) PutCell(i, j, MakeCell(CellChar(cell), static_cast<uint8_t>((attr & 0x80) | now)));
      }
    }
  }
  gTypingColour = now;
}
