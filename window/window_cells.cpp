// The cell rules of the menu window: class colours, the span, the typing colour.
#include "window/window_cells.h"

namespace {

// Masks the span bit away, so 0x85 and 0x05 both come down to 0x05.
constexpr uint8_t kColourBits = static_cast<uint8_t>(~kSpanAttr);
constexpr uint8_t kHiddenTypingColour = 0x07;  // light grey

}  // namespace

uint8_t ClassAttribute(uint8_t charClass, bool inSpan, uint8_t frame) {
  // A class that is neither Reference nor Comment keeps the frame colour.
  uint8_t colour = frame;
  if (charClass == kReference) colour = kReferenceColour;
  // Comment gives 0x80 inside the span and 0x08 outside.
  if (charClass == kComment) colour = inSpan ? kCommentSpanColour : kCommentColour;
  return static_cast<uint8_t>(colour | (inSpan ? kSpanAttr : 0));
}

bool ClassOfAttribute(uint8_t attr, uint8_t& charClass) {
  switch (attr & kColourBits) {
    case 0x02:  // the frame colours, with JustExec and without
    case 0x06:
      charClass = kCommand;
      return true;
    case kReferenceColour:
      charClass = kReference;
      return true;
    case kCommentSpanColour:
    case kCommentColour:
      charClass = kComment;
      return true;
    default:
      // charClass is left unwritten here, so a caller's preset value survives.
      return false;
  }
}

Cell MarkSpan(Cell cell) {
  cell |= kSpanBit;
  // The bit is already set, so dark grey shows as 0x88 and becomes 0x80; marking again changes
  // nothing.
  if (CellAttr(cell) == (kSpanAttr | kCommentColour)) {
    cell = MakeCell(CellChar(cell), kSpanAttr | kCommentSpanColour);
  }
  return cell;
}

Cell UnmarkSpan(Cell cell) {
  cell = static_cast<Cell>(cell & ~kSpanBit);
  // Compared after the bit is cleared: 0x80 becomes 0x00, then 0x08.
  if (CellAttr(cell) == kCommentSpanColour) cell = MakeCell(CellChar(cell), kCommentColour);
  return cell;
}

uint8_t TypingColour(CursorMode m, uint8_t frame) {
  switch (m) {
    case CursorMode::kCommand:
      return frame;
    case CursorMode::kReference:
      return kReferenceColour;
    case CursorMode::kComment:
      return kCommentColour;
    case CursorMode::kHidden:
      break;
  }
  // Also reached by a mode value outside the enum.
  return kHiddenTypingColour;
}
