// The cell rules of the menu window, named once: the colours of the Item
// text's classes, the span's bit, a class told from a colour and a colour
// from a class, a cell put into the span and taken out again, the cursor
// modes of the editor, and the frame's box pieces and markers.
#pragma once
#include <cstdint>

#include "common/menu_block.h"
#include "screen/console.h"

// ---- Item text: classes and the span ----

// The span is bit 7 of a text cell's attribute (bit 15 of the cell): the
// dark grey background behind the class colour.
constexpr uint8_t kSpanAttr = 0x80;
constexpr Cell kSpanBit = static_cast<Cell>(kSpanAttr << 8);

// The colour of each class's text. Command text is drawn in the frame colour
// (6, or 2 with JustExec); the others have their own, and Comment text on
// the span's dark grey is black, not dark grey on dark grey.
constexpr uint8_t kReferenceColour = 0x05;    // magenta
constexpr uint8_t kCommentColour = 0x08;      // dark grey
constexpr uint8_t kCommentSpanColour = 0x00;  // black, on the span

inline bool InSpan(Cell cell) { return (cell & kSpanBit) != 0; }

// Gives the attribute of text of class charClass (kCommand, kReference,
// kComment), inside the span or not, with the frame colour given.
uint8_t ClassAttribute(uint8_t charClass, bool inSpan, uint8_t frame);

// Tells the class a text cell's attribute stands for: either frame colour
// reads as Command, whichever JustExec drew the cell with. False for a
// colour the menu does not draw text in (the position keeps its class).
bool ClassOfAttribute(uint8_t attr, uint8_t& charClass);

// Puts a text cell into the span, its class colour kept (Comment's turns
// black), and takes it out again (black Comment turns dark grey).
Cell MarkSpan(Cell cell);
Cell UnmarkSpan(Cell cell);

// ---- The editor's cursor ----

// What the editing cursor shows, and so what typed characters become: no
// edit (hidden), or typing of one class.
enum class CursorMode : uint8_t { kHidden, kCommand, kReference, kComment };

// Gives the colour typed characters take in mode m; light grey while
// hidden, where nothing is typed.
uint8_t TypingColour(CursorMode m, uint8_t frame);

// ---- The frame ----

// Box pieces (CP895) of the window's frame, the anchor mark and the move
// mode's outline.
constexpr uint8_t kHorizontal = 196;        // ─
constexpr uint8_t kVertical = 179;          // │
constexpr uint8_t kTopLeft = 218;           // ┌
constexpr uint8_t kTopRight = 191;          // ┐
constexpr uint8_t kBottomLeft = 192;        // └
constexpr uint8_t kBottomRight = 217;       // ┘
constexpr uint8_t kTeeRight = 195;          // ├
constexpr uint8_t kTeeLeft = 180;           // ┤
constexpr uint8_t kTeeDown = 194;           // ┬
constexpr uint8_t kTeeUp = 193;             // ┴
constexpr uint8_t kDoubleHorizontal = 205;  // ═
constexpr uint8_t kDoubleVertical = 186;    // ║
constexpr uint8_t kDoubleTopLeft = 201;     // ╔
constexpr uint8_t kDoubleTopRight = 187;    // ╗
constexpr uint8_t kDoubleBottomLeft = 200;  // ╚
constexpr uint8_t kDoubleBottomRight = 188; // ╝
constexpr uint8_t kDoubleTeeRight = 199;    // ╟
constexpr uint8_t kDoubleTeeLeft = 182;     // ╢
constexpr uint8_t kDoubleTeeDown = 209;     // ╤
constexpr uint8_t kDoubleTeeUp = 207;       // ╧

// Colours of the HotKey and MoveKey characters, in the window and in the
// echo of a chosen command.
constexpr uint8_t kHotKeyAttr = 0x04;   // red
constexpr uint8_t kMoveKeyAttr = 0x03;  // cyan
// The markers either side of the current row.
constexpr uint8_t kMarkLeft = 16;       // ►
constexpr uint8_t kMarkRight = 17;      // ◄
