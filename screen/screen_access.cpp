#include "screen/screen_access.h"

#include "platform/std_output.h"
#include "screen/key_codes.h"
#include "screen/teletype.h"

ScreenInfo gScreenInfo;

namespace {

Console* gConsole = nullptr;

// Scan code -> letter for Alt+key KeyCodes 16..50 (US key positions);
// chr 7 stands for a key that has no letter.
constexpr uint8_t kAltLetters[kKeyAltM - kKeyAltQ + 1] = {
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '[', ']',  // 16-27
    7,   7,                                                      // 28, 29
    'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', ';',            // 30-39
    '"', '~', 7,   '|',                                          // 40-43
    'Z', 'X', 'C', 'V', 'B', 'N', 'M',                           // 44-50
};

}  // namespace

void UseConsole(Console& console) { gConsole = &console; }

void ReadScreenInfo() {
  Console& con = *gConsole;
  gScreenInfo.ScreenCols = static_cast<uint8_t>(con.Cols());
  gScreenInfo.ScreenRows = static_cast<uint8_t>(con.Rows());
  gScreenInfo.CharHeight = con.CharHeight();
  gScreenInfo.SavedCursorPos = ReadCursor();
  gScreenInfo.LastRowAttr = con.LastRowAttr();
  gScreenInfo.SavedCursorShape = con.GetCursorShape();
}

namespace {

// Takes the terminal's answer to the start-up cursor question, which may come
// only once the first frame is out, in place of the guess the screen facts
// took.
void TakeStartCursorAnswer() {
  uint16_t provisional = 0, reported = 0;
  if (gConsole->TakeStartCursor(provisional, reported) && gScreenInfo.SavedCursorPos == provisional) {
    gScreenInfo.SavedCursorPos = reported;
  }
}

}  // namespace

// Reads a key, or kKeySizeChanged, after which the screen facts hold the new
// size.
KeyCode ReadKey() {
  KeyCode key = gConsole->ReadKey();
  TakeStartCursorAnswer();
  if (key == kKeySizeChanged) {
    gScreenInfo.ScreenRows = static_cast<uint8_t>(gConsole->Rows());
    gScreenInfo.ScreenCols = static_cast<uint8_t>(gConsole->Cols());
  }
  return key;
}

void SetPointerInput(bool on) { gConsole->SetPointerInput(on); }
MouseEvent LastMouse() { return gConsole->LastMouse(); }
PasteText LastPaste() { return gConsole->LastPaste(); }
void MarkSelection(int row, int firstCol, int lastCol) { gConsole->MarkSelection(row, firstCol, lastCol); }

uint16_t ReadCursor() { return gConsole->GetCursor(); }

void SetCursor(uint8_t column, uint8_t row) { gConsole->MoveCursor(row, column); }

// Puts the user's cursor back with its shape, where the terminal said it was
// when it answers only now (waited for, bounded).
void RestoreCursor() {
  gConsole->AwaitStartCursor();
  TakeStartCursorAnswer();
  SetCursor(gScreenInfo.SavedCursorPos & 0xFF, gScreenInfo.SavedCursorPos >> 8);
  SetCursorShape(gScreenInfo.SavedCursorShape);
}

void SetCursorShape(uint16_t shape) { gConsole->SetCursorShape(shape); }

void WriteCell(uint8_t ch, uint8_t attr) {
  uint16_t pos = gConsole->GetCursor();
  gConsole->SetCell(pos >> 8, pos & 0xFF, MakeCell(ch, attr));
}

void WriteText(const Text& text, uint8_t attr, uint16_t pos) {
  gConsole->MoveCursor(pos >> 8, pos & 0xFF);
  for (int i = 0; i < text.Len; ++i) TeletypeChar(*gConsole, text.Chars[i], attr);
}

void LineFeed() {
  uint16_t pos = ReadCursor();
  Text lf = MakeText("\n");
  int bottom = gScreenInfo.ScreenRows - 1;
  if ((pos >> 8) != bottom) {
    WriteText(lf, gScreenInfo.LastRowAttr, pos);
    return;
  }
  Cell first = ScreenCell(bottom, 0);
  bool original = ScreenCellOriginal(bottom, 0);
  // The scroll blanks the new row in this cell's attribute; a cell that has
  // it already is left as it is, not drawn again.
  if (CellAttr(first) != gScreenInfo.LastRowAttr) {
    SetScreenCell(bottom, 0, MakeCell(CellChar(first), gScreenInfo.LastRowAttr));
  }
  WriteText(lf, gScreenInfo.LastRowAttr, pos);
  Cell moved = ScreenCell(bottom - 1, 0);
  // The cell that moved up gets its colour back, and with it the form it had.
  RestoreScreenCell(bottom - 1, 0, MakeCell(CellChar(moved), CellAttr(first)), original);
}

void Beep() {
  const uint8_t bell = 7;
  WriteOutput(&bell, 1);
}

void SaveScreen(ScreenImage& image) {
  for (int r = 0; r < kImageRows; ++r) {
    for (int c = 0; c < kImageCols; ++c) {
      Cell cell = gConsole->GetCell(r, c);
      image.Bytes[r * 160 + c * 2] = CellChar(cell);
      image.Bytes[r * 160 + c * 2 + 1] = CellAttr(cell);
      // A cell off a smaller screen is saved as the terminal's own blank:
      // should the screen grow, it comes back as the terminal's, not painted.
      const bool off = r >= gConsole->Rows() || c >= gConsole->Cols();
      image.Original[r * kImageCols + c] = off || gConsole->CellIsOriginal(r, c) ? 1 : 0;
    }
  }
}

void RestoreScreen(const ScreenImage& image) {
  for (int r = 0; r < kImageRows; ++r) {
    for (int c = 0; c < kImageCols; ++c) {
      gConsole->RestoreCell(r, c, MakeCell(image.Bytes[r * 160 + c * 2], image.Bytes[r * 160 + c * 2 + 1]),
                            image.Original[r * kImageCols + c] != 0);
    }
  }
}

void ForgetOriginals(ScreenImage& image) {
  for (uint8_t& o : image.Original) o = 0;
}

uint8_t AltKeyLetter(KeyCode key) {
  if (key < kKeyAltQ || key > kKeyAltM) return 7;
  return kAltLetters[key - kKeyAltQ];
}

Cell ScreenCell(int row, int col) { return gConsole->GetCell(row, col); }

void SetScreenCell(int row, int col, Cell cell) { gConsole->SetCell(row, col, cell); }

bool ScreenCellOriginal(int row, int col) { return gConsole->CellIsOriginal(row, col); }

void RestoreScreenCell(int row, int col, Cell cell, bool original) {
  gConsole->RestoreCell(row, col, cell, original);
}

void WriteTeletype(const uint8_t* bytes, size_t n) {
  gConsole->AwaitStartCursor();
  TeletypeBytes(*gConsole, bytes, n, -1);
}
