// A cell's original form: the glyph and rendition a program gave one cell of
// the user's terminal, as the Controller's screen copy holds it. The one
// record for the hand-over's region, its writer and reader, and the renderer
// that draws such a cell back; with it the PC's palette and colour numbers,
// and the CP895 character and PC attribute that stand for the cell in video
// memory.
#pragma once
#include <cstdint>
#include <string>

// ---- Colours ----

// How a colour was given to the terminal.
constexpr uint8_t kColourDefault = 0;  // the terminal's default (SGR 39 / 49)
constexpr uint8_t kColourIndexed = 1;  // palette index in Value[0]: 0-15 the ANSI colours, 16-255 xterm's
constexpr uint8_t kColourRgb = 2;      // Value[0..2] red, green, blue

struct CellColour {
  uint8_t Kind = kColourDefault;
  uint8_t Value[3] = {0, 0, 0};
};

// The same colour; the bytes a kind does not use are not compared.
inline bool operator==(const CellColour& a, const CellColour& b) {
  if (a.Kind != b.Kind) return false;
  if (a.Kind == kColourIndexed) return a.Value[0] == b.Value[0];
  if (a.Kind == kColourRgb) return a.Value[0] == b.Value[0] && a.Value[1] == b.Value[1] && a.Value[2] == b.Value[2];
  return true;
}
inline bool operator!=(const CellColour& a, const CellColour& b) { return !(a == b); }

// The PC's 16 text colours (the VGA palette) as 0xRRGGBB, by PC colour number.
inline constexpr uint32_t kPcPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The nearest of xterm's 256 colours to the PC's dark grey (#555555):
// 240, #585858. The 16-colour palettes make their colour 8 (bright black) a
// light grey (#7F7F7F in xterm's), on which green text is hard to read.
constexpr uint8_t kXtermDarkGrey = 240;

// PC colour number to ANSI colour number (PC 1 blue is ANSI 4, PC 3 cyan is
// ANSI 6, PC 4 red is ANSI 1, PC 6 brown is ANSI 3; the bright half keeps
// the order). The map is its own inverse, so it also takes ANSI to PC.
inline constexpr uint8_t kPcAnsiColour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// ---- Rendition ----

// Style bits, each one SGR parameter.
constexpr uint8_t kStyleBold = 0x01;     // SGR 1
constexpr uint8_t kStyleFaint = 0x02;    // SGR 2
constexpr uint8_t kStyleItalic = 0x04;   // SGR 3
constexpr uint8_t kStyleBlink = 0x08;    // SGR 5
constexpr uint8_t kStyleReverse = 0x10;  // SGR 7
constexpr uint8_t kStyleConceal = 0x20;  // SGR 8
constexpr uint8_t kStyleStrike = 0x40;   // SGR 9
constexpr uint8_t kStyleOverline = 0x80; // SGR 53

// Underline styles (libvterm's numbers).
constexpr uint8_t kUnderlineNone = 0;
constexpr uint8_t kUnderlineSingle = 1;  // SGR 4
constexpr uint8_t kUnderlineDouble = 2;  // SGR 21
constexpr uint8_t kUnderlineCurly = 3;   // SGR 4:3
constexpr uint8_t kUnderlineDotted = 4;  // SGR 4:4
constexpr uint8_t kUnderlineDashed = 5;  // SGR 4:5

// What one SGR sets: the style, the underline, both colours and the
// underline's colour (SGR 58; the default: the text's).
struct CellPen {
  uint8_t Style = 0;                  // kStyle* bits
  uint8_t Underline = kUnderlineNone;
  CellColour Fg, Bg;
  CellColour UnderlineColour;
};

inline bool operator==(const CellPen& a, const CellPen& b) {
  return a.Style == b.Style && a.Underline == b.Underline && a.Fg == b.Fg && a.Bg == b.Bg &&
         a.UnderlineColour == b.UnderlineColour;
}
inline bool operator!=(const CellPen& a, const CellPen& b) { return !(a == b); }

// ---- The cell ----

// Characters per cell: the base character and up to five combining marks,
// as many as libvterm keeps.
constexpr int kCellChars = 6;

struct OriginalCell {
  uint32_t Chars[kCellChars] = {};  // Unicode: base character, then combining marks;
                                    // 0 ends the list. Chars[0] == 0: an erased cell, shown blank.
  uint8_t Width = 1;                // 1; 2 for the first half of a wide glyph, 0 for its
                                    // second half (drawing the first half draws both)
  uint8_t Reserved = 0;
  CellPen Pen;
};
static_assert(sizeof(OriginalCell) == 40, "OriginalCell is 40 bytes");

// Gives the CP895 character that stands for the cell in video memory: a
// character with no CP895 form is "?", an erased cell or the second half of
// a wide glyph a space.
uint8_t VideoChar(const OriginalCell& cell);
// Gives the PC attribute that stands for the cell: colours to the nearest of
// the 16 PC colours (default foreground 7, default background 0), bold lifts
// colours 0-7 to 8-15, reverse swaps; background 8-15 in bit 7.
uint8_t VideoAttribute(const OriginalCell& cell);

// Appends the cell's UTF-8 text: its characters, a space for an erased cell,
// nothing for the second half of a wide glyph. Control characters (C0, DEL,
// C1) and values outside Unicode become "?": they never reach a terminal.
void AppendCellText(const OriginalCell& cell, std::string& out);
