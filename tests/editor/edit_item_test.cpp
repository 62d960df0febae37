// The Item editor as key scripts (tests/fixtures/editor/edit_item.keys):
// (row, mode, keys) -> (row, working span, cursor column, HotKey and MoveKey,
// bells), on a 10-column window. A failure names the case's file and line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/item_editor.h"
#include "platform/start_up.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/key_script.h"
#include "tests/support/window_test_util.h"

namespace {

// A row field: text, attribute letters, keys, and (withColumn) the column.
bool ReadRow(const ScriptField* f, bool withColumn, RowState& row) {
  const size_t want = withColumn ? 4 : 3;
  // Keys must be exactly two characters, because EditorBlock and the test index Keys[0] and
  // Keys[1] without a further check.
  if (f == nullptr || f->Values.size() != want || f->Values[2].Text.size() != 2) return false;
  row.Text = f->Values[0].Text;
  row.Attrs = f->Values[1].Text;
  row.Keys = f->Values[2].Text;
  // A row read without a column gets 0, which is never compared, since only "expect" and "before"
  // rows serve as expected values.
  row.Column = withColumn ? std::stoi(f->Values[3].Text) : 0;
  return true;
}

// A missing field means no flags. An unknown word fails the test but adds no bit, and reading goes
// on with the next word.
uint8_t ReadFlag(const ScriptField* f) {
  uint8_t flag = 0;
  if (f == nullptr) return flag;
  for (const ScriptWord& w : f->Values) {
    if (w.Text == "Insert") flag |= kInsert;
    else if (w.Text == "JustExec") flag |= kJustExec;
    else ADD_FAILURE() << "unknown flag " << w.Text;
  }
  return flag;
}

// k counts from 0. A missing or too short field gives otherwise, so a case without "bells" expects
// silence.
int ReadNumber(const ScriptField* f, size_t k, int otherwise) {
  return f != nullptr && f->Values.size() > k ? std::stoi(f->Values[k].Text) : otherwise;
}

// Row 1 comes from the case and is the one edited. The others have fixed spans: columns 3 to 5 in
// row 2, 2 to 9 in row 3, and an empty one in row 4, whose attributes have no capital.
MenuBlock EditorBlock(const RowState& from, uint8_t flag) {
  MenuBlock b = MakeBlock(10, 4, flag, 1, 1, 1);
  SetRow(b, 1, from.Keys[0], from.Keys[1], from.Text, from.Attrs);
  SetRow(b, 2, 'S', 'A', "0123456789", "yyYMDyyyyy");
  SetRow(b, 3, 'Q', 'A', "qqqqqqqqqq", "yYYYYYYYYy");
  SetRow(b, 4, 'N', 'A', "nospan    ", "yyyyyyyyyy");
  return b;
}

class EditItemTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(EditItemTest, Edits) {
  const ScriptCase& c = GetParam();
  SCOPED_TRACE(c.Where());
  RowState from, to, before;
  ASSERT_TRUE(ReadRow(c.Find("row"), false, from)) << "row: text attrs keys";
  ASSERT_TRUE(ReadRow(c.Find("expect"), true, to)) << "expect: text attrs keys column";
  ASSERT_NE(c.Find("keys"), nullptr);
  const ScriptField* span = c.Find("span");
  ASSERT_TRUE(span != nullptr && span->Values.size() == 2) << "span: first last";

  const std::vector<KeyCode> keys = Keys(c.Find("keys")->Rest);
  // A failure reported while the keys were parsed stops the case here, before a half-read script
  // can drive the editor.
  ASSERT_FALSE(HasFailure()) << "the key script";

  EditorWindow w(EditorBlock(from, ReadFlag(c.Find("flag"))));
  w.Edit(keys);
  EXPECT_EQ(w.Row(1), to);
  EXPECT_EQ(w.Editor.SpanFirst, ReadNumber(span, 0, 0));
  EXPECT_EQ(w.Editor.SpanLast, ReadNumber(span, 1, 0));
  // Row(1) took its column from the screen cursor, so this also ties the editor's own column to
  // the cursor.
  EXPECT_EQ(w.Editor.EditColumn, to.Column);
  EXPECT_EQ(w.Console.Bells, ReadNumber(c.Find("bells"), 0, 0));
  EXPECT_TRUE(w.Console.Keys.empty()) << "the edit ended before its last key";
  // Row(1) read the key characters off the screen; these two lines check that the block holds the
  // same ones.
  EXPECT_EQ(HotKey(w.Block, 1), static_cast<uint8_t>(to.Keys[0]));
  EXPECT_EQ(MoveKey(w.Block, 1), static_cast<uint8_t>(to.Keys[1]));
  EXPECT_EQ(w.StrayWrites(), "");
  EXPECT_EQ(w.Console.Shape, 0xA080) << "the cursor is hidden again";
  // "before" is optional and shows the row before the final key acts, such as an Enter that ends
  // the edit. It needs at least two keys in the script, because the first is handed to EditItem
  // directly and leaves no entry in Seen.
  if (c.Find("before") != nullptr) {
    ASSERT_TRUE(ReadRow(c.Find("before"), true, before)) << "before: text attrs keys column";
    ASSERT_FALSE(w.Console.Seen.empty());
    EXPECT_EQ(w.Console.Seen.back(), before) << "the row as the last key was read";
  }
}

// Each case becomes a test named after it, so names must be unique and fit gtest's rules for test
// names.
INSTANTIATE_TEST_SUITE_P(Editor, EditItemTest,
                         ::testing::ValuesIn(ReadScriptCases("editor", "edit_item.keys")),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) { return info.param.Name; });

}  // namespace
