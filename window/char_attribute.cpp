#include "platform/start_up.h"
#include "window/window_image.h"

namespace {

// Attribute of Item text by CharClass and by whether the position is in the
// span. Command's 02h stands for the frame colour.
constexpr uint8_t kItemAttrTable[3][2] = {
    {0x02, 0x82},  // Command
    {0x05, 0x85},  // Reference
    {0x08, 0x80},  // Comment
};

}  // namespace

uint8_t CharAttribute(int i, int j) {
  const MenuBlock& b = Block();
  uint8_t c = GetCharClass(b, i, j);
  const ItemRecord& rec = Item(b, i);
  int s = (rec.SpanStart <= j && j <= rec.SpanEnd) ? 1 : 0;
  uint8_t e = kItemAttrTable[c][s];
  if ((e & 0x7F) == 0x02) e = static_cast<uint8_t>((e & 0x80) | gStartUp.FrameColour);
  return e;
}
