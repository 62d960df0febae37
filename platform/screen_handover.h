// The screen hand-over: the screen the Controller (`wendix`) gives the menu
// (`grallo`) before each start. It is what the menu's console starts from:
// the video memory (per cell a CP895 character and a PC attribute), the
// BIOS data (size, cursor, the bottom row's colour) and, per cell, its
// original form (common/original_cell.h): the glyph and rendition the
// terminal really shows, so that a cell the menu did not change can be sent
// back exactly, also when it has no CP895 form.
//
// Transport: a memfd (any regular file works) inherited by the menu. The
// environment variable WENDIX_SCREEN holds its descriptor number in decimal.
// The Controller sets the variable only for the menu, never for commands.
//
// Region layout (host byte order, every offset from the region's start):
//   0        HandoverHeader (64 bytes)
//   VideoAt  Rows x Cols cells of 2 bytes, row by row: CP895 char, PC attr
//            (the layout of the PC's text video memory)
//   CellsAt  Rows x Cols OriginalCell records (40 bytes), row by row
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/original_cell.h"

constexpr char kScreenHandoverVar[] = "WENDIX_SCREEN";
constexpr char kScreenHandoverMagic[8] = {'W', 'n', 'D', 'x', 'S', 'c', 'r', '1'};
// 2: faint, conceal and the underline styles; 3: overline, dotted and dashed
// underlines, the underline colour (40-byte cells).
constexpr uint32_t kScreenHandoverVersion = 3;
constexpr int kHandoverMaxSide = 255;  // rows and columns are 1..255

struct HandoverHeader {
  char Magic[8];            // kScreenHandoverMagic
  uint32_t Version;         // kScreenHandoverVersion
  uint32_t TotalSize;       // bytes of the whole region
  uint16_t Rows;            // 1..255
  uint16_t Cols;            // 1..255
  uint16_t CursorRow;       // 0..Rows-1
  uint16_t CursorCol;       // 0..Cols-1
  uint8_t CursorVisible;    // 1 shown, 0 hidden (DECTCEM)
  uint8_t LastRowAttr;      // attribute of the first cell of the bottom row
  uint8_t Reserved[2];
  uint32_t VideoAt;         // offset of the video memory
  uint32_t CellsAt;         // offset of the OriginalCell records
  uint8_t Padding[28];
};
static_assert(sizeof(HandoverHeader) == 64, "HandoverHeader is 64 bytes");

// ---- Reader (the menu's console) ----

// A hand-over as the console starts from it. From ReadScreenHandover, Video
// and Originals point into a read-only mapping that stays valid until the
// program ends; from HandoverView, into the caller's screen and buffer. Both
// hold Rows x Cols entries, row by row (cell (r, c) at index r * Cols + c;
// Video holds two bytes per cell, character first).
struct ScreenHandover {
  int Rows = 0;                  // 1..255 on success
  int Cols = 0;                  // 1..255 on success
  int CursorRow = 0;             // 0..Rows-1
  int CursorCol = 0;             // 0..Cols-1
  bool CursorVisible = true;
  uint8_t LastRowAttr = 0x07;
  const uint8_t* Video = nullptr;
  const OriginalCell* Originals = nullptr;
};

// Reads the hand-over named by WENDIX_SCREEN. Returns true and fills `out`
// when the variable names an open descriptor holding a whole, well-formed
// region (magic, version, sizes 1..255, cursor inside, offsets and total
// size consistent). Returns false, leaving `out` as default-constructed,
// when the variable is unset or anything is wrong: the console then starts
// as it does without a Controller. Never writes to the region. Rows and
// Cols are the size the screen had when it was copied; the console compares
// them with the terminal's own size.
bool ReadScreenHandover(ScreenHandover& out);
// The same from a given descriptor (for tests).
bool ReadScreenHandoverFd(int fd, ScreenHandover& out);

// ---- Writer (the Controller) ----

// The screen as the Controller's copy holds it.
struct HandoverScreen {
  int Rows = 0;
  int Cols = 0;
  int CursorRow = 0;
  int CursorCol = 0;
  bool CursorVisible = true;
  std::vector<OriginalCell> Originals;  // Rows x Cols, row by row
};

// The hand-over a reader would get for `screen`, without a region: the
// video memory computed into `video`, Originals pointing at the screen's.
// Rows is 0 when the screen's sides are not 1..255, its originals not
// Rows x Cols, or its cursor outside.
ScreenHandover HandoverView(const HandoverScreen& screen, std::vector<uint8_t>& video);

// A new, empty region (a memfd closed on exec; the Controller clears that
// flag for the menu only). Returns the descriptor, or -1.
int CreateScreenHandover();
// Replaces the region's contents with `screen` (sizes clamped to 1..255, the
// cursor into the screen). Returns false when the region cannot be written.
bool WriteScreenHandover(int fd, const HandoverScreen& screen);
