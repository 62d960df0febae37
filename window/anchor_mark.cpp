#include "platform/start_up.h"
#include "window/window_image.h"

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

void PutMark(bool mark) {
  AnchorMark a = MarkFor(Block());
  uint8_t attr = gStartUp.FrameColour;
  for (int k = 0; k < a.Count; ++k) {
    const MarkCell& c = a.Cells[k];
    gWindowImage.Set(c.I, c.J, MakeCell(mark ? c.Mark : c.Plain, attr));
  }
}

}  // namespace

void DrawAnchorMark() { PutMark(true); }

void EraseAnchorMark() { PutMark(false); }
