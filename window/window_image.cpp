#include <cstring>

#include "platform/start_up.h"
#include "window/window_geometry.h"
#include "window/window_image.h"

namespace {

constexpr uint8_t kHorizontal = 196;  // ─
constexpr uint8_t kVertical = 179;    // │
constexpr uint8_t kTopLeft = 218;     // ┌
constexpr uint8_t kTopRight = 191;    // ┐
constexpr uint8_t kBottomLeft = 192;  // └
constexpr uint8_t kBottomRight = 217; // ┘

}  // namespace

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
