// Screen and keyboard access: the screen facts (read at start, the size taken
// again at each kKeySizeChanged), direct cells, the cursor, teletype text,
// the bell, whole-screen save and restore, and key codes. Everything here
// works on the console set by UseConsole.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/text.h"
#include "screen/console.h"

struct ScreenInfo {
  uint8_t ScreenRows = 25;
  uint8_t ScreenCols = 80;
  uint8_t CharHeight = 16;
  uint16_t SavedCursorPos = 0;
  uint8_t LastRowAttr = 0x07;
  uint16_t SavedCursorShape = 0;
};

// One 80 x 25 text screen: 25 rows of 80 cells, character byte first (the
// 4000 bytes of Bytes). Original marks the cells that SaveScreen found in
// their original form, so that RestoreScreen gives them back as the
// terminal showed them; an image filled otherwise has none.
constexpr int kImageRows = 25;
constexpr int kImageCols = 80;
constexpr size_t kScreenImageSize = 4000;
struct ScreenImage {
  uint8_t Bytes[kScreenImageSize];
  uint8_t Original[kImageRows * kImageCols] = {};
};

extern ScreenInfo gScreenInfo;

// Sets the console every procedure below uses.
void UseConsole(Console& console);

void ReadScreenInfo();
KeyCode ReadKey();
uint16_t ReadCursor();                       // row x 256 + column
void SetCursor(uint8_t column, uint8_t row);
void RestoreCursor();
void SetCursorShape(uint16_t shape);
void WriteCell(uint8_t ch, uint8_t attr);    // at the cursor, which stays
void WriteText(const Text& text, uint8_t attr, uint16_t pos);
void LineFeed();
void Beep();                                 // chr 7 to standard output
void SaveScreen(ScreenImage& image);           // the cells and their forms
void RestoreScreen(const ScreenImage& image);  // drawn, or put back where saved so
void ForgetOriginals(ScreenImage& image);      // every cell of the image a drawn one
uint8_t AltKeyLetter(KeyCode key);

// The pointer and pastes (mouse reports and bracketed pastes), on while a
// menu window is up; the data of the last kKeyMouse or kKeyPaste read; and
// the selected line's cells, for a console that shows it without colour.
void SetPointerInput(bool on);
MouseEvent LastMouse();
PasteText LastPaste();
void MarkSelection(int row, int firstCol, int lastCol);

// Direct cells of the active page.
Cell ScreenCell(int row, int col);
void SetScreenCell(int row, int col, Cell cell);
// A cell's form for a caller that saves it (Console::CellIsOriginal), and the
// cell put back with the form it was saved with (Console::RestoreCell).
bool ScreenCellOriginal(int row, int col);
void RestoreScreenCell(int row, int col, Cell cell, bool original);

// Writes standard-output bytes as DOS console output shows them: at the
// cursor, in the attribute the cell already has, with CR, LF, BS and BEL
// acting as on a teletype. The menu routes its standard output here while it
// is the terminal.
void WriteTeletype(const uint8_t* bytes, size_t n);
