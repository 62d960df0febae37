// The screen hand-over: the screen the Controller (`wendix`) gives the menu
// (`grallo`) before each start. It is what the menu's console starts from:
// the video memory (per cell a CP895 character and a PC attribute), the
// BIOS data (size, cursor, the bottom row's colour) and, per cell, the glyph
// and colours the terminal really shows, so that a cell the menu did not
// change can be sent back exactly, also when it has no CP895 form.
//
// Transport: a memfd (any regular file works) inherited by the menu. The
// environment variable WENDIX_SCREEN holds its descriptor number in decimal.
// The Controller sets the variable only for the menu, never for commands.
//
// Region layout (host byte order, every offset from the region's start):
//   0        HandoverHeader (64 bytes)
//   VideoAt  Rows x Cols cells of 2 bytes, row by row: CP895 char, PC attr
//            (the layout of the PC's text video memory)
//   GlyphAt  Rows x Cols HandoverGlyph records (36 bytes), row by row
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr char kScreenHandoverVar[] = "WENDIX_SCREEN";
constexpr char kScreenHandoverMagic[8] = {'W', 'n', 'D', 'x', 'S', 'c', 'r', '1'};
constexpr uint32_t kScreenHandoverVersion = 1;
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
  uint32_t GlyphAt;         // offset of the glyph records
  uint8_t Padding[28];
};
static_assert(sizeof(HandoverHeader) == 64, "HandoverHeader is 64 bytes");

// How a colour was given to the terminal.
constexpr uint8_t kHandoverDefault = 0;  // the terminal's default (SGR 39 / 49)
constexpr uint8_t kHandoverIndex = 1;    // palette index in Value[0] (0-15 the ANSI colours)
constexpr uint8_t kHandoverRgb = 2;      // Value[0..2] red, green, blue

struct HandoverColour {
  uint8_t Kind;      // kHandoverDefault, kHandoverIndex or kHandoverRgb
  uint8_t Value[3];
};

// Style bits of a glyph.
constexpr uint8_t kHandoverBold = 0x01;
constexpr uint8_t kHandoverItalic = 0x02;
constexpr uint8_t kHandoverBlink = 0x04;
constexpr uint8_t kHandoverReverse = 0x08;
constexpr uint8_t kHandoverStrike = 0x10;
constexpr uint8_t kHandoverUnderlineMask = 0x60;  // 20h single, 40h double, 60h curly

// A cell as the terminal shows it.
struct HandoverGlyph {
  uint32_t Chars[6];     // Unicode: base character, then combining marks; 0 ends
                         // the list. Chars[0] == 0: an erased cell, shown blank.
  uint8_t Width;         // 1; 2 for the first half of a wide glyph, 0 for its
                         // second half (drawing the first half draws both)
  uint8_t Style;         // kHandover* style bits
  uint8_t Reserved[2];
  HandoverColour Fg;
  HandoverColour Bg;
};
static_assert(sizeof(HandoverGlyph) == 36, "HandoverGlyph is 36 bytes");

// ---- Reader (the menu's console) ----

// What ReadScreenHandover returns. Video and Glyphs point into a read-only
// mapping that stays valid until the program ends; both hold Rows x Cols
// entries, row by row (cell (r, c) at index r * Cols + c; Video holds two
// bytes per cell, character first).
struct ScreenHandover {
  int Rows = 0;                  // 1..255 on success
  int Cols = 0;                  // 1..255 on success
  int CursorRow = 0;             // 0..Rows-1
  int CursorCol = 0;             // 0..Cols-1
  bool CursorVisible = true;
  uint8_t LastRowAttr = 0x07;
  const uint8_t* Video = nullptr;
  const HandoverGlyph* Glyphs = nullptr;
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

// Appends the escape sequence that gives the terminal this glyph's
// rendition from any state: SGR 0, then its style and colours as given
// (SGR 30-37/90-97/38;5;n/38;2;r;g;b and the background forms).
void AppendGlyphRendition(const HandoverGlyph& g, std::string& out);
// Appends the glyph's UTF-8 text: its characters, a space for an erased
// cell, nothing for the second half of a wide glyph.
void AppendGlyphText(const HandoverGlyph& g, std::string& out);
// True when a and b have the same style and colours (one SGR serves both).
bool SameRendition(const HandoverGlyph& a, const HandoverGlyph& b);

// ---- Writer (the Controller) ----

// The screen as the Controller's copy holds it.
struct HandoverScreen {
  int Rows = 0;
  int Cols = 0;
  int CursorRow = 0;
  int CursorCol = 0;
  bool CursorVisible = true;
  std::vector<HandoverGlyph> Glyphs;  // Rows x Cols, row by row
};

// The CP895 character and PC attribute that stand for a glyph in video
// memory: a character with no CP895 form is "?", an erased cell or the
// second half of a wide glyph a space; colours go to the nearest of the
// 16 PC colours (default foreground 7, default background 0, bold lifts
// colours 0-7 to 8-15, reverse swaps), background 8-15 in bit 7.
uint8_t HandoverChar(const HandoverGlyph& g);
uint8_t HandoverAttribute(const HandoverGlyph& g);

// A new, empty region (a memfd closed on exec; the Controller clears that
// flag for the menu only). Returns the descriptor, or -1.
int CreateScreenHandover();
// Replaces the region's contents with `screen` (sizes clamped to 1..255, the
// cursor into the screen). Returns false when the region cannot be written.
bool WriteScreenHandover(int fd, const HandoverScreen& screen);
