#include "platform/start_up.h"
#include "menu/item_editor.h"
#include "window/window_image.h"

void ReplaceSpanByBlank(ItemEditor& e) {
  const int i = Block().YCur;
  const int h = EditWidth();
  const int gap = e.SpanLast - e.SpanFirst;
  const uint8_t frame = gStartUp.FrameColour;
  // The text behind the span moves left to follow its first column.
  for (int r = e.SpanLast; r <= h; ++r) PutCell(i, r - gap, RowCell(r));
  for (int r = h - gap + 1; r <= h; ++r) PutCell(i, r, MakeCell(' ', frame));
  e.SpanLast = e.SpanFirst;
  PutCurrentRowChar(' ', static_cast<uint8_t>(frame | 0x80), e.SpanFirst);
}
