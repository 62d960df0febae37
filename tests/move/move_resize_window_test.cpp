// The move and resize mode on the in-memory console: a table of starting
// windows and key scripts against the placement, anchoring, sizes, Items,
// bells and the outline on the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "menu/move_resize_window.h"
#include "menu/run_menu.h"
#include "platform/start_up.h"
#include "screen/key_codes.h"
#include "screen/screen_access.h"
#include "tests/support/key_script.h"
#include "tests/support/memory_console.h"
#include "window/window_geometry.h"
#include "window/window_image.h"

namespace {

bool IsStepKey(KeyCode k) {
  return k == kKeyLeft || k == kKeyRight || k == kKeyUp || k == kKeyDown || k == kKeyCtrlLeft ||
         k == kKeyCtrlRight || k == kKeyCtrlUp || k == kKeyCtrlDown;
}

// Remembers the screen as it is each time a key is read, so the outline can
// be checked while the mode still runs.
class SnapshotConsole : public MemoryConsole {
 public:
  using MemoryConsole::MemoryConsole;
  KeyCode ReadKey() override {
    Before.push_back(Grid);
    return MemoryConsole::ReadKey();
  }
  std::vector<std::vector<Cell>> Before;
};

Cell Pattern(int r, int c) { return MakeCell(static_cast<uint8_t>('a' + (r * 3 + c) % 26), 0x17); }

struct Start {
  int Rows = 25, Cols = 80;
  uint8_t Flag = 0;
  uint8_t HMargin = 3, VMargin = 1, HSize = 20, VSize = 4, YCur = 1;
  const char* HotKeys = "ABCD";
  void (*Prepare)(MenuBlock&) = nullptr;  // Item texts or spans beyond the defaults

  Start Screen(int rows, int cols) const { Start s = *this; s.Rows = rows; s.Cols = cols; return s; }
  Start Sizes(uint8_t h, uint8_t v) const { Start s = *this; s.HSize = h; s.VSize = v; return s; }
  Start Cur(uint8_t y) const { Start s = *this; s.YCur = y; return s; }
  Start Keys(const char* k) const { Start s = *this; s.HotKeys = k; return s; }
  Start With(void (*p)(MenuBlock&)) const { Start s = *this; s.Prepare = p; return s; }
};

// A window with Flag (anchoring bits, Talk) and the two margins.
Start At(uint8_t flag, uint8_t hMargin = 3, uint8_t vMargin = 1) {
  Start s;
  s.Flag = flag;
  s.HMargin = hMargin;
  s.VMargin = vMargin;
  return s;
}

struct Expect {
  int WinTop, WinLeft;
  uint8_t Bits;  // Flag and 3
  uint8_t HSize, VSize, YCur, HMargin, VMargin;
  const char* HotKeys;     // after the mode
  const char* FirstChars;  // character 1 of every Item after the mode
  int Bells;
  const char* Talk = nullptr;  // a message expected on standard output
  void (*Check)(const MenuBlock&) = nullptr;
};

struct MoveCase {
  const char* Name;
  Start From;
  const char* Keys;  // the key script
  Expect To;
};

// Item i has hot key HotKeys[i-1] and the digit-like character '0' + i in
// text position 1; every other position is blank.
void FillBlock(MenuBlock& b, const Start& s) {
  std::memset(&b, 0, sizeof b);
  for (int i = 1; i <= kMaxItems; ++i) ClearItem(b, i);
  b.Flag = s.Flag;
  b.HMargin = s.HMargin;
  b.VMargin = s.VMargin;
  b.HSize = s.HSize;
  b.VSize = s.VSize;
  b.YCur = s.YCur;
  for (int i = 1; i <= s.VSize; ++i) {
    HotKey(b, i) = static_cast<uint8_t>(s.HotKeys[i - 1]);
    ItemChar(b, i, 1) = static_cast<uint8_t>('0' + i);
  }
  if (s.Prepare) s.Prepare(b);
}

// The outline the mode must show for a window at (top, left) of h x v.
void DrawExpectedOutline(std::vector<Cell>& grid, int cols, int top, int left, int h, int v,
                         uint8_t bits, uint8_t attr) {
  auto put = [&](int i, int j, uint8_t ch) {
    grid[static_cast<size_t>(top + 1 + i) * cols + left + 2 + j] = MakeCell(ch, attr);
  };
  for (int j = -1; j <= h + 2; ++j) {
    put(-1, j, 0xCD);
    put(v + 3, j, 0xCD);
  }
  for (int i = 0; i <= v + 2; ++i) {
    put(i, -2, 0xBA);
    put(i, h + 3, 0xBA);
  }
  put(-1, -2, 0xC9);
  put(-1, h + 3, 0xBB);
  put(v + 3, -2, 0xC8);
  put(v + 3, h + 3, 0xBC);
  switch (bits) {
    case 0: put(v + 2, h + 2, 0xDA); put(v + 2, h + 3, 0xB6); put(v + 3, h + 2, 0xCF); break;
    case 1: put(-1, h + 2, 0xD1); put(0, h + 2, 0xC0); put(0, h + 3, 0xB6); break;
    case 2: put(v + 2, -2, 0xC7); put(v + 2, -1, 0xBF); put(v + 3, -1, 0xCF); break;
    default: put(-1, -1, 0xD1); put(0, -2, 0xC7); put(0, -1, 0xD9); break;
  }
}

// The first differing cell of two grids, for a readable failure.
std::string FirstDifference(const std::vector<Cell>& want, const std::vector<Cell>& got, int cols) {
  for (size_t n = 0; n < want.size(); ++n) {
    if (want[n] != got[n]) {
      char line[120];
      std::snprintf(line, sizeof line, "row %zu col %zu: want %04X got %04X", n / cols, n % cols,
                    want[n], got[n]);
      return line;
    }
  }
  return "";
}

std::string HotKeysOf(const MenuBlock& b) {
  std::string s;
  for (int i = 1; i <= b.VSize; ++i) s += static_cast<char>(HotKey(b, i));
  return s;
}

std::string FirstCharsOf(const MenuBlock& b) {
  std::string s;
  for (int i = 1; i <= b.VSize; ++i) s += static_cast<char>(ItemChar(b, i, 1));
  return s;
}

void UsedLastColumn(MenuBlock& b) { ItemChar(b, 3, 20) = 'x'; }
void SpanStartsInLastColumn(MenuBlock& b) { Item(b, 2).SpanStart = Item(b, 2).SpanEnd = 20; }
void SpanEndsInLastColumn(MenuBlock& b) {
  Item(b, 2).SpanStart = 18;
  Item(b, 2).SpanEnd = 20;
}
void SpanCutTo19(const MenuBlock& b) {
  EXPECT_EQ(Item(b, 2).SpanStart, 18);
  EXPECT_EQ(Item(b, 2).SpanEnd, 19);
}
void NewColumnBlankCommand(const MenuBlock& b) {
  for (int i = 1; i <= b.VSize; ++i) {
    EXPECT_EQ(ItemChar(b, i, 21), ' ') << "Item " << i;
    EXPECT_EQ(GetCharClass(b, i, 21), kCommand) << "Item " << i;
  }
}
void ComposeLastItem(MenuBlock& b) { ItemChar(b, 20, 2) = 'z'; }
void LastItemKept(const MenuBlock& b) { EXPECT_EQ(ItemChar(b, 20, 2), 'z'); }
void HiddenColumnKept(const MenuBlock& b) { EXPECT_EQ(ItemChar(b, 1, 45), 'h'); }
void HiddenColumnText(MenuBlock& b) { ItemChar(b, 1, 45) = 'h'; }

const MoveCase kCases[] = {
    // Plain moves: the anchoring follows the direction at once, the margins
    // in the block only at the next write-back.
    {"LeftAtLeftEdgeBeepsButSetsLastLeft", At(0, 54, 2), "Left Enter",
     {14, 0, 2, 20, 4, 1, 54, 2, "ABCD", "1234", 1}},
    {"RightAndDownMoveAndClearTheBits", At(3), "Right Right Down PadEnter",
     {2, 5, 0, 20, 4, 1, 3, 1, "ABCD", "1234", 0}},
    {"UpAtTopBeepsButSetsLastUp", At(0, 10, 16), "Up Enter",
     {0, 44, 1, 20, 4, 1, 10, 16, "ABCD", "1234", 1}},
    {"DownAtBottomBeepsButClearsLastUp", At(3, 3, 16), "Down Enter",
     {16, 3, 2, 20, 4, 1, 3, 16, "ABCD", "1234", 1}},
    {"LeftAndUpAnchorTopLeft", At(0, 5, 1), "Left Up Enter",
     {14, 48, 3, 20, 4, 1, 5, 1, "ABCD", "1234", 0}},
    {"EscAndOtherKeysBeepOnlyEnterEnds", At(3), "Esc F2 7815h Enter",
     {1, 3, 3, 20, 4, 1, 3, 1, "ABCD", "1234", 3}},

    // Widening and narrowing move the free edge; the resize writes the
    // margins back from the anchored sides first.
    {"WidenAnchoredLeftKeepsLeftEdge", At(3), "Down CtrlRight Enter",
     {2, 3, 2, 21, 4, 1, 3, 14, "ABCD", "1234", 0, nullptr, NewColumnBlankCommand}},
    {"WidenAnchoredRightKeepsRightEdge", At(0, 5), "CtrlLeft Enter",
     {15, 48, 0, 21, 4, 1, 5, 1, "ABCD", "1234", 0, nullptr, NewColumnBlankCommand}},
    {"NarrowAnchoredLeftKeepsLeftEdge", At(3), "CtrlLeft Enter",
     {1, 3, 3, 19, 4, 1, 3, 1, "ABCD", "1234", 0}},
    {"NarrowAnchoredRightKeepsRightEdge", At(0, 5), "CtrlRight Enter",
     {15, 50, 0, 19, 4, 1, 5, 1, "ABCD", "1234", 0}},
    {"WidenAgainstRightEdgeTheMarginGivesWay", At(3, 54), "CtrlRight Enter",
     {1, 53, 3, 21, 4, 1, 54, 1, "ABCD", "1234", 0}},
    {"NarrowRefusedByUsedLastColumn", At(0, 5).With(UsedLastColumn),
     "CtrlRight Enter", {15, 49, 0, 20, 4, 1, 5, 1, "ABCD", "1234", 1}},
    {"NarrowRefusedBySpanStartingInLastColumn",
     At(0, 5).With(SpanStartsInLastColumn), "CtrlRight Enter",
     {15, 49, 0, 20, 4, 1, 5, 1, "ABCD", "1234", 1}},
    {"SpanEndingInLastColumnIsCut", At(0, 5).With(SpanEndsInLastColumn),
     "CtrlRight CtrlLeft Enter",
     {15, 49, 0, 20, 4, 1, 5, 1, "ABCD", "1234", 0, nullptr, SpanCutTo19}},
    {"NarrowAtWidthOneBeeps", At(3).Sizes(1, 4), "CtrlLeft Enter",
     {1, 3, 3, 1, 4, 1, 3, 1, "ABCD", "1234", 1}},
    {"WidenAtWidthFiftyBeeps", At(3, 0).Sizes(50, 4), "CtrlRight Enter",
     {1, 0, 3, 50, 4, 1, 0, 1, "ABCD", "1234", 1}},
    // The window takes the full width: no column to grow into, and the text
    // beyond the width stays as it is.
    {"WidenAtFullWidthIsRefused",
     At(0x43, 0).Screen(25, 50).Sizes(44, 4).With(HiddenColumnText),
     "CtrlRight Enter",
     {1, 0, 3, 44, 4, 1, 0, 1, "ABCD", "1234", 1, nullptr, HiddenColumnKept}},

    // Adding and removing Items.
    {"AddAtHighlight", At(3).Cur(2), "CtrlDown Enter",
     {1, 3, 3, 20, 5, 2, 3, 1, "A BCD", "1 234", 0}},
    {"AddOnQuitRowAppendsAndGrowsUpward", At(0).Cur(6), "CtrlUp Enter",
     {14, 51, 0, 20, 5, 7, 3, 1, "ABCD ", "1234 ", 0}},
    {"AddAtTwentyFiveBeeps",
     At(3).Screen(40, 80).Sizes(20, 25).Keys("ABCDEFGHIJKLMNOPRSTUVWXYZ"), "CtrlDown Enter",
     {1, 3, 3, 20, 25, 1, 3, 1, "ABCDEFGHIJKLMNOPRSTUVWXYZ", "123456789:;<=>?@ABCDEFGHI", 1}},
    {"AddAtFullHeightIsRefused",
     At(3, 3, 0).Sizes(20, 20).Cur(3).Keys("ABCDEFGHIJKLMNOPRSTU").With(ComposeLastItem),
     "CtrlDown Enter",
     {0, 3, 3, 20, 20, 3, 3, 0, "ABCDEFGHIJKLMNOPRSTU", "123456789:;<=>?@ABCD", 1, nullptr,
      LastItemKept}},
    {"RemoveHighlightedBlankKeyItem", At(3).Cur(3).Keys("A  B"), "CtrlUp Enter",
     {1, 3, 3, 20, 3, 3, 3, 1, "A B", "124", 0}},
    {"RemoveFirstBlankKeyItemHighlightStays", At(0).Cur(4).Keys("A BC"),
     "CtrlDown Enter", {16, 51, 0, 20, 3, 3, 3, 1, "ABC", "134", 0}},
    {"RemoveHighlightedLastItemGoesToQuitRow", At(3).Sizes(20, 3).Cur(3).Keys("AB "),
     "CtrlUp Enter", {1, 3, 3, 20, 2, 4, 3, 1, "AB", "12", 0}},
    {"RemoveFromQuitRowStaysOnQuitRow", At(3).Cur(6).Keys("AB C"),
     "CtrlUp Enter", {1, 3, 3, 20, 3, 5, 3, 1, "ABC", "124", 0}},
    {"RemoveWithEveryKeySetBeepsAfterWriteBack", At(3), "Right CtrlUp Enter",
     {1, 4, 1, 20, 4, 1, 50, 1, "ABCD", "1234", 1}},
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.Name; }

class MoveResizeTable : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveResizeTable, KeysGiveWindow) {
  const MoveCase& c = GetParam();
  SnapshotConsole con(c.From.Rows, c.From.Cols);
  for (int r = 0; r < con.RowCount; ++r)
    for (int col = 0; col < con.ColCount; ++col) con.SetCell(r, col, Pattern(r, col));
  const std::vector<Cell> pattern = con.Grid;
  UseConsole(con);
  OutputCapture capture(&con);
  MenuBlock block;
  FillBlock(block, c.From);
  UseMenuBlock(block);
  StartMenuWindow();
  ShowWindow();
  const std::vector<KeyCode> keys = Keys(c.Keys);
  con.Keys.assign(keys.begin(), keys.end());

  MoveResizeWindow();

  const Expect& e = c.To;
  const MenuBlock& b = block;
  EXPECT_EQ(gPlacement.WinTop, e.WinTop);
  EXPECT_EQ(gPlacement.WinLeft, e.WinLeft);
  EXPECT_EQ(gPlacement.WinTop + b.VSize + 5 + gPlacement.WinBottomGap, c.From.Rows);
  EXPECT_EQ(gPlacement.WinLeft + b.HSize + 6 + gPlacement.WinRightGap, c.From.Cols);
  EXPECT_EQ(b.Flag & 3, e.Bits);
  EXPECT_EQ(b.HSize, e.HSize);
  EXPECT_EQ(b.VSize, e.VSize);
  EXPECT_EQ(b.YCur, e.YCur);
  EXPECT_EQ(b.HMargin, e.HMargin);
  EXPECT_EQ(b.VMargin, e.VMargin);
  EXPECT_EQ(HotKeysOf(b), e.HotKeys);
  EXPECT_EQ(FirstCharsOf(b), e.FirstChars);
  EXPECT_EQ(con.Bells, e.Bells);
  if (e.Talk) {
    EXPECT_NE(capture.Bytes().find(e.Talk), std::string::npos) << capture.Bytes();
  } else {
    EXPECT_EQ(capture.Bytes().find("Prilis"), std::string::npos) << capture.Bytes();
  }
  if (e.Check) e.Check(b);
  EXPECT_TRUE(con.Keys.empty()) << "the mode ended before the last key";

  // While the mode ran, the last key was read with only the outline over the
  // screen (the window itself still in place if no step was taken).
  bool stepped = false;
  for (KeyCode k : keys) stepped = stepped || IsStepKey(k);
  std::vector<Cell> outline = stepped ? pattern : con.Before.front();
  DrawExpectedOutline(outline, con.ColCount, e.WinTop, e.WinLeft, e.HSize, e.VSize, e.Bits,
                      gStartUp.FrameColour);
  EXPECT_EQ(FirstDifference(outline, con.Before.back(), con.ColCount), "") << "outline";

  // Afterwards the window, anchor mark included, stands at its new place.
  std::vector<Cell> shown = pattern;
  for (int i = -1; i <= e.VSize + 3; ++i)
    for (int j = -2; j <= e.HSize + 3; ++j)
      shown[static_cast<size_t>(e.WinTop + 1 + i) * con.ColCount + e.WinLeft + 2 + j] =
          gWindowImage.Get(i, j);
  EXPECT_EQ(FirstDifference(shown, con.Grid, con.ColCount), "") << "window";
  WindowBuffer plain = gWindowImage;
  EraseAnchorMark();
  int marked = 0;
  for (int i = -1; i <= e.VSize + 3; ++i)
    for (int j = -2; j <= e.HSize + 3; ++j) marked += plain.Get(i, j) != gWindowImage.Get(i, j);
  EXPECT_EQ(marked, e.Bits == 2 ? 2 : 3) << "anchor mark cells in the window";
}

INSTANTIATE_TEST_SUITE_P(Move, MoveResizeTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MoveCase>& info) {
                           return std::string(info.param.Name);
                         });

// Edits made in the window reach the block with a resize, not with a move.
TEST(MoveResizeWindow, PendingEditsGoBackOnlyWithResize) {
  MemoryConsole con;
  UseConsole(con);
  OutputCapture capture(&con);
  MenuBlock block;
  FillBlock(block, At(3));
  UseMenuBlock(block);
  StartMenuWindow();
  ShowWindow();
  PutCell(1, 2, MakeCell('Z', 0x05));  // a Reference character typed into Item 1

  QueueKeys(con, "Right Down Enter");
  MoveResizeWindow();
  EXPECT_EQ(ItemChar(block, 1, 2), ' ');
  EXPECT_EQ(CellChar(gWindowImage.Get(1, 2)), 'Z');

  QueueKeys(con, "CtrlUp Enter");  // anchored bottom right now: Ctrl+Up adds a row
  MoveResizeWindow();
  EXPECT_EQ(block.VSize, 5);
  EXPECT_EQ(ItemChar(block, 2, 2), 'Z');  // Item 1 moved down under the new one
  EXPECT_EQ(GetCharClass(block, 2, 2), kReference);
  EXPECT_EQ(CellChar(gWindowImage.Get(2, 2)), 'Z');
  EXPECT_EQ(con.Bells, 0);
}

// A size change in the mode places the window again from where the user
// moved it (the margin given way where the screen has no room for it) and
// shows the outline over it; the moved margin goes into the block as it is.
TEST(MoveResizeWindow, SizeChangeInTheModePlacesTheWindowAgain) {
  SnapshotConsole con(25, 80);
  UseConsole(con);
  OutputCapture capture(&con);
  MenuBlock block;
  FillBlock(block, At(kLastLeft | kLastUp));
  UseMenuBlock(block);
  StartMenuWindow();
  ShowWindow();
  QueueKeys(con, "Right Right");  // anchored right now, 80 - 26 - 5 = 49 columns from the edge
  con.QueueSizeChange(20, 60);
  QueueKeys(con, "Enter");
  MoveResizeWindow();
  EXPECT_EQ(gPlacement.WinLeft, 0) << "49 columns from the right edge do not fit: the margin gave way";
  EXPECT_EQ(gPlacement.WinRightGap, 34);
  EXPECT_EQ(gPlacement.WinTop, 1);
  EXPECT_EQ(block.HMargin, 49);
  EXPECT_EQ(block.VMargin, 1);
  std::vector<Cell> outline = con.Before.back();
  int corners = 0;
  for (Cell c : outline) corners += CellChar(c) == 0xC9;  // ╔
  EXPECT_EQ(corners, 1);
  EXPECT_EQ(CellChar(outline[static_cast<size_t>(1) * 60 + 0]), 0xC9) << "the outline at the new place";
  EXPECT_EQ(con.Bells, 0);
}

}  // namespace

namespace {

// Ctrl-F5 in the key loop runs the mode; leaving through the QuitRow then
// keeps the new place on screen but not in the margins.
TEST(MoveResizeWindow, CtrlF5FromTheKeyLoop) {
  MemoryConsole con;
  UseConsole(con);
  OutputCapture capture(&con);
  MenuBlock block;
  FillBlock(block, At(3).Cur(6));
  UseMenuBlock(block);
  StartMenuWindow();
  QueueKeys(con, "CtrlF5 Right Down Down Enter Enter");
  RunMenu();
  EXPECT_TRUE(block.Flag & kEnd);
  EXPECT_EQ(block.Flag & 3, 0);
  EXPECT_EQ(gPlacement.WinTop, 3);
  EXPECT_EQ(gPlacement.WinLeft, 4);
  EXPECT_EQ(block.HMargin, 3);
  EXPECT_EQ(block.VMargin, 1);
  EXPECT_EQ(con.Bells, 0);
}

}  // namespace
