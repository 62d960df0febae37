// The image read back into the block, anchor marks, cursor modes and an
// out-of-range block drawn without leaving the buffers.
#include <gtest/gtest.h>

#include <cstring>

#include "menu/run_menu.h"
#include "menu/save_configuration.h"
#include "platform/start_up.h"
#include "screen/screen_access.h"
#include "tests/support/window_test_util.h"
#include "window/help_screen.h"
#include "window/window_geometry.h"
#include "window/window_image.h"

namespace {

void Build(MemoryConsole& con, MenuBlock& b) {
  UseConsole(con);
  UseMenuBlock(b);
  StartMenuWindow();
}

TEST(ImageToBlock, SpansAndClassesComeBackFromTheCells) {
  MemoryConsole con(25, 80);
  MenuBlock b = MakeBlock(8, 3, kJustExec, 0, 0, 1);
  SetItem(b, 1, 'A', 'B', "abcdefgh", "01200120", 3, 5);
  SetItem(b, 2, 'B', ' ', "xy", "", 5, 2);  // empty span
  SetItem(b, 3, 'C', ' ', "pq", "21", 1, 1);
  MenuBlock original = b;
  Build(con, b);
  // A cell coloured 07h (not drawn by the menu) keeps the class it had.
  gWindowImage.Set(3, 1, MakeCell('P', 0x07));
  gWindowImage.Set(1, -1, MakeCell('Z', 0x04));
  ImageToBlock();
  EXPECT_EQ(Item(b, 1).SpanStart, 3);
  EXPECT_EQ(Item(b, 1).SpanEnd, 5);
  for (int j = 1; j <= 8; ++j) EXPECT_EQ(GetCharClass(b, 1, j), GetCharClass(original, 1, j)) << j;
  EXPECT_EQ(Item(b, 2).SpanStart, 1);
  EXPECT_EQ(Item(b, 2).SpanEnd, 1);
  EXPECT_EQ(ItemChar(b, 3, 1), 'P');
  EXPECT_EQ(GetCharClass(b, 3, 1), kComment);
  EXPECT_EQ(GetCharClass(b, 3, 2), kReference);
  EXPECT_EQ(HotKey(b, 1), 'Z');
  EXPECT_EQ(MoveKey(b, 1), 'B');
}

TEST(ImageToBlock, CommandInBothFrameColoursReadsAsCommand) {
  MemoryConsole con(25, 80);
  MenuBlock b = MakeBlock(4, 1, 0, 0, 0, 1);
  SetItem(b, 1, 'A', ' ', "abcd", "1111", 1, 1);
  Build(con, b);
  gWindowImage.Set(1, 1, MakeCell('a', 0x82));
  gWindowImage.Set(1, 2, MakeCell('b', 0x06));
  ImageToBlock();
  EXPECT_EQ(GetCharClass(b, 1, 1), kCommand);
  EXPECT_EQ(GetCharClass(b, 1, 2), kCommand);
  EXPECT_EQ(GetCharClass(b, 1, 3), kReference);
}

// A screen of 8 x 14 shows 3 of the 4 Items and 8 of the 12 columns. Read back
// untouched, the block is what it was, margins included; the cells shown
// come back, and a span that goes on past the last column shown keeps its
// end there unless the user ended it before.
TEST(ImageToBlock, ReducedWindowReadsBackOnlyWhatItShows) {
  MemoryConsole con(8, 14);
  MenuBlock b = MakeBlock(12, 4, kLastUp | kLastLeft, 2, 1, 4);
  SetItem(b, 1, 'A', 'B', "abcdefghijkl", "000000001122", 3, 10);  // span past the edge
  SetItem(b, 2, 'B', ' ', "mnopqrstuvwx", "", 10, 11);            // span wholly beyond it
  SetItem(b, 3, 'C', ' ', "012345678901", "", 2, 4);
  SetItem(b, 4, 'D', 'A', "hidden item", "", 1, 6);
  const MenuBlock original = b;
  Build(con, b);
  ASSERT_EQ(gPlacement.ShownVSize, 3);
  ASSERT_EQ(gPlacement.ShownHSize, 8);
  EXPECT_EQ(CurrentRow(), 5) << "Item 4 is not shown: the QuitRow stands for it";
  ImageToBlock();
  EXPECT_EQ(std::memcmp(&b, &original, sizeof b), 0) << "nothing shown changed, nothing stored changes";

  // Edits on the window: Item 1's span ended at column 5, Item 3's first
  // character typed over, Item 2 given a span of its own at 1..2.
  for (int j = 6; j <= 8; ++j) gWindowImage.Set(1, j, gWindowImage.Get(1, j) & 0x7FFF);
  gWindowImage.Set(3, 1, MakeCell('X', 0x06));
  gWindowImage.Set(2, 1, gWindowImage.Get(2, 1) | 0x8000);
  gWindowImage.Set(2, 2, gWindowImage.Get(2, 2) | 0x8000);
  ImageToBlock();
  EXPECT_EQ(Item(b, 1).SpanStart, 3);
  EXPECT_EQ(Item(b, 1).SpanEnd, 5);
  EXPECT_EQ(Item(b, 2).SpanStart, 1);
  EXPECT_EQ(Item(b, 2).SpanEnd, 2);
  EXPECT_EQ(ItemChar(b, 3, 1), 'X');
  MenuBlock expected = original;
  Item(expected, 1).SpanEnd = 5;
  Item(expected, 2).SpanStart = 1;
  Item(expected, 2).SpanEnd = 2;
  ItemChar(expected, 3, 1) = 'X';
  EXPECT_EQ(std::memcmp(&b, &expected, sizeof b), 0) << "the text beyond column 8, classes and Item 4 stay";
}

TEST(AnchorMark, EraseGivesThePlainFrameInEveryCorner) {
  for (uint8_t anchor = 0; anchor < 4; ++anchor) {
    MemoryConsole con(25, 80);
    MenuBlock b = MakeBlock(6, 2, anchor, 0, 0, 1);
    Build(con, b);
    WindowBuffer marked = gWindowImage;
    EraseAnchorMark();
    // The plain frame: the mark's cells hold frame pieces or blanks, and the
    // QuitRow's "Q" is never touched.
    EXPECT_EQ(gWindowImage.Get(4, -1), MakeCell('Q', 0x04)) << int(anchor);
    EXPECT_EQ(gWindowImage.Get(-1, -1), MakeCell(196, 0x06)) << int(anchor);
    EXPECT_EQ(gWindowImage.Get(5, 8), MakeCell(196, 0x06)) << int(anchor);
    EXPECT_EQ(gWindowImage.Get(5, -1), MakeCell(196, 0x06)) << int(anchor);
    EXPECT_EQ(gWindowImage.Get(4, -2), MakeCell(179, 0x06)) << int(anchor);
    DrawAnchorMark();
    EXPECT_EQ(0, std::memcmp(&marked, &gWindowImage, sizeof marked)) << int(anchor);
  }
}

struct ModeCase {
  uint8_t Mode;
  bool Insert;
  uint16_t Shape;
  uint8_t Typing;
};

TEST(CursorMode, ShapesAndTypingColours) {
  const ModeCase cases[] = {
      {0, false, 0xA080, 7},  {1, false, 0x808F, 6}, {1, true, 0x8E8F, 6},  {2, false, 0x8890, 5},
      {2, true, 0x8788, 5},   {3, false, 0x8087, 8}, {3, true, 0x8182, 8},
  };
  for (const ModeCase& c : cases) {
    MemoryConsole con(25, 80);
    MenuBlock b = MakeBlock(6, 1, c.Insert ? kInsert : 0, 0, 0, 1);
    Build(con, b);
    SetCursorMode(static_cast<CursorMode>(c.Mode));
    EXPECT_EQ(con.Shape, c.Shape) << int(c.Mode) << c.Insert;
    EXPECT_EQ(TypingColour(gCursorMode, gStartUp.FrameColour), c.Typing) << int(c.Mode) << c.Insert;
  }
  MemoryConsole con(25, 80);
  MenuBlock b = MakeBlock(6, 1, 0, 0, 0, 1);
  Build(con, b);
  SetCursorMode(CursorMode::kCommand);
  OutputCapture out(&con);
  SetCursorMode(static_cast<CursorMode>(4));
  EXPECT_EQ(con.Bells, 1);
  EXPECT_EQ(con.Shape, 0x808F) << "mode 4 changes nothing";
  EXPECT_EQ(TypingColour(gCursorMode, gStartUp.FrameColour), 6);
}

// Every class's colour, in the span and out, in either frame colour, reads
// back as its class, and the span goes on and off without changing it.
TEST(CellRules, AClassColourReadsBackAsItsClass) {
  for (uint8_t frame : {0x02, 0x06}) {
    for (uint8_t charClass : {kCommand, kReference, kComment}) {
      const uint8_t plain = ClassAttribute(charClass, false, frame);
      const uint8_t marked = ClassAttribute(charClass, true, frame);
      for (uint8_t attr : {plain, marked}) {
        uint8_t back = 0xFF;
        EXPECT_TRUE(ClassOfAttribute(attr, back)) << int(attr);
        EXPECT_EQ(back, charClass) << int(attr);
      }
      EXPECT_EQ(MarkSpan(MakeCell('x', plain)), MakeCell('x', marked)) << int(charClass);
      EXPECT_EQ(UnmarkSpan(MakeCell('x', marked)), MakeCell('x', plain)) << int(charClass);
      EXPECT_FALSE(InSpan(MakeCell('x', plain)));
      EXPECT_TRUE(InSpan(MakeCell('x', marked)));
    }
  }
  uint8_t back = kReference;
  EXPECT_FALSE(ClassOfAttribute(0x4E, back)) << "a colour the menu does not draw text in";
  EXPECT_EQ(back, kReference);
}

// A block that the loader did not write: every size and span at 255. The
// window keeps to the table's limits; composing and writing stay inside the
// Items (the sanitizer build checks every access).
TEST(OutOfRange, HugeSizesAndSpansStayInsideTheBuffers) {
  MemoryConsole con(60, 200);
  MenuBlock b;
  std::memset(&b, 0xFF, sizeof b);
  b.Flag = 0;
  b.YCur = 0;
  Build(con, b);
  EXPECT_EQ(b.VSize, 25);
  EXPECT_EQ(b.HSize, 50);
  EXPECT_EQ(b.YCur, 27) << "line 0 names no Item: the QuitRow";
  ShowWindow();
  HideWindow();
  b.YCur = 1;
  for (int n = 1; n <= kMaxItems; ++n) {
    Item(b, n).SpanStart = 255;
    Item(b, n).SpanEnd = 255;
  }
  OutputCapture out(&con);
  ComposeCurrentItem();
  ConfigText text;
  FormatConfiguration(b, text);
  EXPECT_LE(text.Len, ConfigText::kCapacity);
  ImageToBlock();
  EXPECT_LE(Item(b, 1).SpanEnd, 50);
}

}  // namespace
