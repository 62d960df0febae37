// The move and resize mode. Each step takes the window off the screen, changes
// the placement, the anchoring bits or the sizes in place, and takes the
// background at the new place; the outline is drawn before every key.
#include "menu/move_resize_window.h"

#include "common/config_format.h"
#include "platform/start_up.h"
#include "screen/key_codes.h"
#include "screen/screen_access.h"
#include "window/window_cells.h"
#include "window/window_geometry.h"
#include "window/window_image.h"

namespace {

// The steps below, in the order of this file.
void DrawMoveFrame();
void StepHorizontal(KeyCode k);
void StepVertical(KeyCode k);
void WidenWindow();
void NarrowWindow();
void AddItemRow();
void RemoveItemRow();

}  // namespace

// ---- The mode ---------------------------------------------------------------

// Draws the outline before every key; the eight step keys step, Enter ends, any
// other key beeps; a size change places the window again (the outline then
// over it, as before the first step). Then the anchor mark back and the
// window drawn.
void MoveResizeWindow() {
  for (bool done = false; !done;) {
    // The mark stays out of the image while the user moves; the outline
    // carries its own.
    EraseAnchorMark();
    DrawMoveFrame();
    const KeyCode k = ReadKey();
    switch (k) {
      case kKeyLeft:
      case kKeyRight:
      case kKeyCtrlLeft:
      case kKeyCtrlRight:
        StepHorizontal(k);
        break;
      case kKeyUp:
      case kKeyDown:
      case kKeyCtrlUp:
      case kKeyCtrlDown:
        StepVertical(k);
        break;
      case kKeyEnter:
      case kKeyPadEnter:
        done = true;
        break;
      case kKeySizeChanged:
        DrawAnchorMark();
        ShowWindowAgain();
        break;
      case kKeyMouse:
        break;  // the pointer has no part here; a drag is the main loop's
      default:
        Beep();  // Esc included: only Enter ends the mode
        break;
    }
  }
  DrawAnchorMark();
  PutWindowArea(gWindowImage);
}

namespace {

// Moves n columns (negative: left) or rows (negative: up) along one axis,
// kept to the screen: before and after are the free cells on either side.
void ShiftAxis(int n, uint8_t& before, uint8_t& after) {
  if (n < -before) n = -before;
  if (n > after) n = after;
  before = static_cast<uint8_t>(before + n);
  after = static_cast<uint8_t>(after - n);
}

// Sets the anchoring bit toward the side a move goes to: set for left or up,
// cleared for right or down.
void AnchorToward(uint8_t bit, int n) {
  MenuBlock& b = Block();
  if (n < 0) b.Flag |= bit;
  if (n > 0) b.Flag &= static_cast<uint8_t>(~bit);
}

}  // namespace

// Draws the outline from the press on; each drag puts the window's place where
// the grabbed cell is under the pointer again, as far as the screen allows, and
// the margins the window is placed from follow. Any key but the mouse ends the
// drag; a size change then places the window again.
void DragWindow(const MouseEvent& press) {
  WindowPlacement& p = gPlacement;
  const int grabRow = press.Row - p.WinTop;
  const int grabCol = press.Col - p.WinLeft;
  EraseAnchorMark();
  DrawMoveFrame();
  KeyCode key = 0;
  while ((key = ReadKey()) == kKeyMouse) {
    const MouseEvent m = LastMouse();
    if (m.Kind == MouseKind::kRelease) break;
    if (m.Kind != MouseKind::kDrag) continue;
    const int down = m.Row - grabRow - p.WinTop;
    const int right = m.Col - grabCol - p.WinLeft;
    if (down == 0 && right == 0) continue;
    PutWindowArea(gWindowBackground);
    // As with the arrow keys, the anchoring follows the direction even at
    // the screen's edge.
    AnchorToward(kLastLeft, right);
    AnchorToward(kLastUp, down);
    ShiftAxis(right, p.WinLeft, p.WinRightGap);
    ShiftAxis(down, p.WinTop, p.WinBottomGap);
    if (right != 0) MarginFollowsPlacement(/*vertical=*/false);
    if (down != 0) MarginFollowsPlacement(/*vertical=*/true);
    SaveBackground();
    DrawMoveFrame();
  }
  DrawAnchorMark();
  PutWindowArea(gWindowImage);
  if (key == kKeySizeChanged) ShowWindowAgain();
}

namespace {

// ---- The outline ------------------------------------------------------------

// Puts window cell (i, j) on the screen, in the frame's colour.
void PutOutlineCell(int i, int j, uint8_t ch) {
  SetScreenCell(ScreenRowOf(i), ScreenColOf(j), MakeCell(ch, gStartUp.FrameColour));
}

// Draws the double-line outline and its anchor mark straight onto the screen
// (the image is not touched).
void DrawMoveFrame() {
  const MenuBlock& b = Block();
  const int v = gPlacement.ShownVSize;
  const int h = gPlacement.ShownHSize;
  PutOutlineCell(-1, -2, kDoubleTopLeft);
  PutOutlineCell(-1, h + 3, kDoubleTopRight);
  PutOutlineCell(v + 3, -2, kDoubleBottomLeft);
  PutOutlineCell(v + 3, h + 3, kDoubleBottomRight);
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
    case 0:  // bottom right
      PutOutlineCell(v + 2, h + 2, kTopLeft);
      PutOutlineCell(v + 2, h + 3, kDoubleTeeLeft);
      PutOutlineCell(v + 3, h + 2, kDoubleTeeUp);
      break;
    case kLastUp:  // top right
      PutOutlineCell(-1, h + 2, kDoubleTeeDown);
      PutOutlineCell(0, h + 2, kBottomLeft);
      PutOutlineCell(0, h + 3, kDoubleTeeLeft);
      break;
    case kLastLeft:  // bottom left
      PutOutlineCell(v + 2, -2, kDoubleTeeRight);
      PutOutlineCell(v + 2, -1, kTopRight);
      PutOutlineCell(v + 3, -1, kDoubleTeeUp);
      break;
    default:  // top left
      PutOutlineCell(-1, -1, kDoubleTeeDown);
      PutOutlineCell(0, -2, kDoubleTeeRight);
      PutOutlineCell(0, -1, kBottomRight);
      break;
  }
}

// ---- Steps ------------------------------------------------------------------

// Takes one plain step: a unit from the gap `from` to the gap `to`, refused
// with a bell when from is 0, and the anchoring bit set or cleared by the
// direction even then. The margin the window is placed from follows the step,
// unless neither the place nor the anchoring changed.
void PlainStep(uint8_t& from, uint8_t& to, uint8_t bit, bool set, bool vertical) {
  MenuBlock& b = Block();
  const uint8_t flag = b.Flag;
  b.Flag = static_cast<uint8_t>(set ? (b.Flag | bit) : (b.Flag & ~bit));
  const bool moved = from > 0;
  if (moved) {
    --from;
    ++to;
  } else {
    Beep();
  }
  if (moved || b.Flag != flag) MarginFollowsPlacement(vertical);
}

// Steps on grey Left or Right: one column's move, the anchoring set by the
// direction even when refused at the edge; with Ctrl the free edge widens or
// narrows.
void StepHorizontal(KeyCode k) {
  PutWindowArea(gWindowBackground);
  const MenuBlock& b = Block();
  WindowPlacement& p = gPlacement;
  switch (k) {
    case kKeyLeft:
      PlainStep(p.WinLeft, p.WinRightGap, kLastLeft, true, false);
      break;
    case kKeyRight:
      PlainStep(p.WinRightGap, p.WinLeft, kLastLeft, false, false);
      break;
    // Ctrl moves the free edge: away from the anchored side the window grows.
    case kKeyCtrlLeft:
      if (b.Flag & kLastLeft) NarrowWindow(); else WidenWindow();
      break;
    case kKeyCtrlRight:
      if (b.Flag & kLastLeft) WidenWindow(); else NarrowWindow();
      break;
    default:
      break;
  }
  SaveBackground();
}

// Steps on grey Up or Down: one row's move, the anchoring set by the direction
// even when refused at the edge; with Ctrl the free edge adds or removes an
// Item.
void StepVertical(KeyCode k) {
  PutWindowArea(gWindowBackground);
  const MenuBlock& b = Block();
  WindowPlacement& p = gPlacement;
  switch (k) {
    case kKeyUp:
      PlainStep(p.WinTop, p.WinBottomGap, kLastUp, true, true);
      break;
    case kKeyDown:
      PlainStep(p.WinBottomGap, p.WinTop, kLastUp, false, true);
      break;
    case kKeyCtrlUp:
      if (b.Flag & kLastUp) RemoveItemRow(); else AddItemRow();
      break;
    case kKeyCtrlDown:
      if (b.Flag & kLastUp) AddItemRow(); else RemoveItemRow();
      break;
    default:
      break;
  }
  SaveBackground();
}

// ---- Columns ----------------------------------------------------------------

// Widens to HSize + 1 with a blank Command column at the right end of every
// Item, the window rebuilt; refused at 50 and when the window already takes the
// full screen width.
void WidenWindow() {
  MenuBlock& b = Block();
  if (b.HSize >= kMaxHSize) {
    Beep();
    return;
  }
  // No column to grow into: the new column would not be shown, and the menu
  // would grow where the user cannot see it. Refused instead.
  if (gPlacement.WinLeft == 0 && gPlacement.WinRightGap == 0) {
    Beep();
    return;
  }
  ImageToBlock();  // pending edits, spans and margins go into the block first
  ++b.HSize;
  const int v = UsedItems(b);
  for (int i = 1; i <= v; ++i) {
    ItemChar(b, i, b.HSize) = ' ';
    SetCharClass(b, i, b.HSize, kCommand);
  }
  // Placed again from the margins; against the far edge the margin gives way.
  BuildWindowImage();
}

// Tells whether some Item has a character other than a blank in column h, or a
// span starting there; either would be lost with the column.
bool LastColumnInUse(const MenuBlock& b, int h) {
  const int v = UsedItems(b);
  for (int i = 1; i <= v; ++i) {
    if (ItemChar(b, i, h) != ' ' || Item(b, i).SpanStart == h) return true;
  }
  return false;
}

// Narrows to HSize - 1, the window rebuilt; refused at 1 and while the last
// column holds text or starts a span (the Items are written back first either
// way).
void NarrowWindow() {
  ImageToBlock();
  MenuBlock& b = Block();
  // HSize 0 (a block from elsewhere) has no column to give up either.
  if (b.HSize <= 1 || LastColumnInUse(b, UsedWidth(b))) {
    Beep();
    return;
  }
  // A span that only ends in the removed column is cut to the new width by
  // the next write-back.
  --b.HSize;
  BuildWindowImage();
}

// ---- Items ------------------------------------------------------------------

// Adds a row, VSize + 1: an empty Item at the highlight, or appended from the
// QuitRow; refused at 25 and when the window already takes the full screen
// height.
void AddItemRow() {
  MenuBlock& b = Block();
  if (b.VSize >= kMaxVSize) {
    Beep();
    return;
  }
  // A window that already takes the full screen height has no row to grow
  // into: the new Item would not be shown. Refused instead.
  if (gPlacement.WinTop == 0 && gPlacement.WinBottomGap == 0) {
    Beep();
    return;
  }
  ImageToBlock();
  if (CurrentIsItem()) {
    InsertItem(b, b.YCur);  // the new empty Item takes the highlight
  } else {
    InsertItem(b, b.VSize + 1);  // from the QuitRow: appended at the end
  }
  BuildWindowImage();  // a YCur beyond the Items stays on the QuitRow
}

// Removes a row, VSize - 1: the highlighted Item if its HotKey is blank, else
// the first one shown without a HotKey; refused when every Item shown has one
// (an Item the window does not show is never removed).
void RemoveItemRow() {
  ImageToBlock();
  MenuBlock& b = Block();
  uint8_t n = 0;
  if (!FindShownItemByHotKey(' ', n)) {
    Beep();
    return;
  }
  if (CurrentIsItem() && HotKey(b, b.YCur) == ' ') n = b.YCur;  // the highlighted one first
  if (n < b.YCur) --b.YCur;  // the highlight stays on the same Item
  DeleteItem(b, n);
  BuildWindowImage();  // the last Item removed while highlighted: the QuitRow
}

}  // namespace
