#include "platform/start_up.h"
#include "screen/screen_access.h"
#include "window/window_image.h"

namespace {
constexpr uint16_t kHiddenCursor = 0xA080;  // bit 20h of the start byte hides it
constexpr uint16_t kShapeFlags = 0x8080;
}  // namespace

void SetCursorMode(uint8_t mode) {
  if (mode > 3) {
    Beep();
    return;
  }
  const int h = gScreenInfo.CharHeight;
  const bool insert = (Block().Flag & kInsert) != 0;
  int start = 0;
  int end = 0;
  switch (mode) {
    case 0:
      SetCursorShape(kHiddenCursor);
      gTypingColour = 7;
      return;
    case 1:  // Command: full block, or the bottom two lines
      start = insert ? h - 2 : 0;
      end = h - 1;
      gTypingColour = gStartUp.FrameColour;
      break;
    case 2:  // Reference: lower half, or the two middle lines
      start = insert ? (h - 1) / 2 : (h + 1) / 2;
      end = insert ? (h - 1) / 2 + 1 : h;
      gTypingColour = 5;
      break;
    default:  // Comment: upper half, or the two top lines
      start = insert ? 1 : 0;
      end = insert ? 2 : (h - 1) / 2;
      gTypingColour = 8;
      break;
  }
  SetCursorShape(static_cast<uint16_t>(((start & 0xFF) << 8 | (end & 0xFF)) | kShapeFlags));
}
