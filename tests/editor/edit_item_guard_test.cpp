// The editor's limits and cursor: rows it must refuse, a block whose HSize
// lies beyond the table, the key tables themselves, and the cursor shapes
// and typing colours of the four modes.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "menu/item_editor.h"
#include "platform/start_up.h"
#include "screen/key_codes.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/key_script.h"
#include "tests/support/window_test_util.h"
#include "window/window_image.h"

namespace {

// Nothing of the window or the cursor changes, one bell, no key is read.
void ExpectRefused(EditorWindow& w, KeyCode first) {
  const size_t shapes = w.Console.Shapes.size();
  w.Console.Keys = {kKeyEnter};
  w.Edit({first});
  EXPECT_EQ(w.Console.Bells, 1);
  EXPECT_EQ(w.Console.Grid, w.Before);
  EXPECT_EQ(w.Console.Shapes.size(), shapes);
  EXPECT_EQ(w.Console.Keys.size(), 1u);
}

TEST(EditItemGuard, NoTextColumnsRefusesTheEdit) {
  MenuBlock b = MakeBlock(0, 2, 0, 1, 1, 1);
  EditorWindow w(b);
  ExpectRefused(w, CharKey('x'));
}

TEST(EditItemGuard, QuitRowIsNoItemToEdit) {
  MenuBlock b = MakeBlock(10, 2, 0, 1, 1, 4);
  EditorWindow w(b);
  ExpectRefused(w, CharKey('x'));
}

// A block changed behind the window's back to an HSize past the table: the
// editor keeps to the 50 columns the image holds.
TEST(EditItemGuard, HSizeBeyondTheTableStaysInFiftyColumns) {
  MenuBlock b = MakeBlock(50, 2, 0, 0, 0, 1);
  SetRow(b, 1, 'A', 'B', "abc", "Y");
  EditorWindow w(b, 25, 80);
  w.Block.HSize = 200;
  w.Edit(Keys("CtrlLeft x Insert y Delete CtrlEnd AltEnd AltX Enter"));
  w.Block.HSize = 50;
  EXPECT_EQ(w.StrayWrites(), "");
  const RowState row = w.Row(1);
  EXPECT_EQ(row.Keys, "AX");
  EXPECT_EQ(row.Column, 50);
  EXPECT_EQ(row.Attrs, std::string(50, 'Y'));
  EXPECT_EQ(row.Text.substr(0, 4), "abc ");
  EXPECT_EQ(row.Text[49], ' ');  // y typed on column 50, then deleted
}

TEST(EditorKeys, TablesHoldEachKeyOnceInItsOwnClass) {
  std::set<KeyCode> seen;
  for (size_t n = 0; n < kGreyEditKeyCount; ++n) {
    const EditKey& k = kGreyEditKeys[n];
    EXPECT_EQ(k.Key >> 8, 0xE0) << std::hex << k.Key;
    EXPECT_TRUE(seen.insert(k.Key).second) << "twice: " << std::hex << k.Key;
  }
  for (size_t n = 0; n < kExtendedEditKeyCount; ++n) {
    const EditKey& k = kExtendedEditKeys[n];
    EXPECT_EQ(k.Key >> 8, 0x00) << std::hex << k.Key;
    EXPECT_FALSE(k.Key >= kFirstCopyKey && k.Key <= kLastCopyKey) << std::hex << k.Key;
    EXPECT_TRUE(seen.insert(k.Key).second) << "twice: " << std::hex << k.Key;
  }
  EXPECT_EQ(EditActionOf(kKeyAltQ), EditAction::kNone);  // Alt+Q never copies
  EXPECT_EQ(EditActionOf(0xE0E0), EditAction::kRefuse);  // a grey key no table has
}

// Entry shows Command typing; Reference, Comment and Insert each change the
// shape; the edit ends with the cursor hidden.
TEST(EditItemCursor, ModesShowInTheShape) {
  MenuBlock b = MakeBlock(10, 2, 0, 1, 1, 1);
  EditorWindow w(b);
  const size_t from = w.Console.Shapes.size();
  w.Edit(Keys("AltInsert CtrlInsert Insert Enter"));
  const std::vector<uint16_t> shapes(w.Console.Shapes.begin() + static_cast<long>(from),
                                     w.Console.Shapes.end());
  // Full block; lower half; upper half; bottom two lines (Insert); hidden.
  EXPECT_EQ(shapes, (std::vector<uint16_t>{0x808F, 0x8890, 0x8087, 0x8E8F, 0xA080}));
  EXPECT_EQ(gCursorMode, CursorMode::kHidden);
  EXPECT_NE(w.Block.Flag & kInsert, 0);
  EXPECT_EQ(w.Console.Bells, 0);
}

// The cursor stands on the HotKey cell while that key is read, on the
// MoveKey cell while that one is, and on the text column otherwise.
TEST(EditItemCursor, KeyEditsPutTheCursorOnTheKeyCell) {
  MenuBlock b = MakeBlock(10, 2, 0, 1, 1, 1);
  EditorWindow w(b);
  w.Edit(Keys("AltHome AltZ AltEnd AltX Enter"));
  ASSERT_EQ(w.Console.Seen.size(), 4u);
  EXPECT_EQ(w.Console.Seen[0].Column, -1);
  EXPECT_EQ(w.Console.Seen[1].Column, 1);
  EXPECT_EQ(w.Console.Seen[2].Column, 12);
  EXPECT_EQ(w.Console.Seen[3].Column, 1);
  EXPECT_EQ(w.Row(1).Keys, "ZX");
}

}  // namespace
