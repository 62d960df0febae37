#include "platform/start_up.h"
#include "menu/item_editor.h"
#include "screen/screen_access.h"
#include "window/window_geometry.h"
#include "window/window_image.h"

namespace {

// The cursor on the key's cell (window column j), one key read: an
// extended key gives its Alt letter (chr 7 when it has none), the space bar
// clears the key, anything else is refused.
void EditKeyCell(int j, uint8_t attr, uint8_t& key) {
  const int i = Block().YCur;
  CursorToItemColumn(j);
  const KeyCode k = ReadKey();
  if ((k >> 8) == 0x00) {
    key = AltKeyLetter(k);
  } else if (k == 0x2039) {
    key = ' ';
  } else {
    Beep();
    return;
  }
  PutCell(i, j, MakeCell(key, attr));
}

}  // namespace

void EditHotKey() { EditKeyCell(-1, kHotKeyAttr, HotKey(Block(), Block().YCur)); }

void EditMoveKey() { EditKeyCell(EditWidth() + 2, kMoveKeyAttr, MoveKey(Block(), Block().YCur)); }
