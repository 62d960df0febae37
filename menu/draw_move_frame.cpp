/*
 * Draws a double outline around the window and then marks the corner that Flag anchors. Positions
 * are window cells, taken to the screen by ScreenRowOf and ScreenColOf, and the sizes are read
 * from the block at each call. The mark has to come last because it overwrites cells of the
 * outline.
 */
#include "platform/start_up.h"
#include "menu/move_resize_window.h"
#include "screen/screen_access.h"
#include "window/window_geometry.h"

namespace {

constexpr uint8_t kDoubleTopLeft = 0xC9;      // ╔
constexpr uint8_t kDoubleTopRight = 0xBB;     // ╗
constexpr uint8_t kDoubleBottomLeft = 0xC8;   // ╚
constexpr uint8_t kDoubleBottomRight = 0xBC;  // ╝
constexpr uint8_t kDoubleHorizontal = 0xCD;   // ═
constexpr uint8_t kDoubleVertical = 0xBA;     // ║

// Window cell (i, j) on the screen, in the frame's colour.
void PutOutlineCell(int i, int j, uint8_t ch) {
  SetScreenCell(ScreenRowOf(i), ScreenColOf(j), MakeCell(ch, gStartUp.FrameColour));
}

}  // namespace

void DrawMoveFrame() {
  const MenuBlock& b = Block();
  const int v = b.VSize;
  const int h = b.HSize;
  // The outline runs from row -1 to VSize + 3 and from column -2 to HSize + 3: with 5 Items of 20
  // characters, rows -1 to 8 and columns -2 to 23.
  PutOutlineCell(-1, -2, kDoubleTopLeft);
  PutOutlineCell(-1, h + 3, kDoubleTopRight);
  PutOutlineCell(v + 3, -2, kDoubleBottomLeft);
  PutOutlineCell(v + 3, h + 3, kDoubleBottomRight);
  // The straight runs stop one cell short of the corners, which they would otherwise overwrite.
  for (int j = -1; j <= h + 2; ++j) {
    PutOutlineCell(-1, j, kDoubleHorizontal);
    PutOutlineCell(v + 3, j, kDoubleHorizontal);
  }
  for (int i = 0; i <= v + 2; ++i) {
    PutOutlineCell(i, -2, kDoubleVertical);
    PutOutlineCell(i, h + 3, kDoubleVertical);
  }
  // The anchor mark: a small single-line box in the anchored corner, joined
  // to the double outline.
  switch (b.Flag & (kLastLeft | kLastUp)) {
    // Neither bit is set. The outline's own corner closes the box, so three cells are enough, two
    // of them joints on the outline.
    case 0:  // bottom right
      PutOutlineCell(v + 2, h + 2, 0xDA);  // ┌
      PutOutlineCell(v + 2, h + 3, 0xB6);  // ╢
      PutOutlineCell(v + 3, h + 2, 0xCF);  // ╧
      break;
    case kLastUp:  // top right
      PutOutlineCell(-1, h + 2, 0xD1);  // ╤
      PutOutlineCell(0, h + 2, 0xC0);   // └
      PutOutlineCell(0, h + 3, 0xB6);   // ╢
      break;
    case kLastLeft:  // bottom left
      PutOutlineCell(v + 2, -2, 0xC7);  // ╟
      PutOutlineCell(v + 2, -1, 0xBF);  // ┐
      PutOutlineCell(v + 3, -1, 0xCF);  // ╧
      break;
    default:  // top left
      PutOutlineCell(-1, -1, 0xD1);  // ╤
      PutOutlineCell(0, -2, 0xC7);   // ╟
      PutOutlineCell(0, -1, 0xD9);   // ┘
      break;
  }
}
