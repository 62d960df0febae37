// The Item editor as a table: (row, mode, keys) -> (row, working span,
// cursor column, HotKey and MoveKey, bells), on a 10-column window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/start_up.h"
#include "menu/item_editor.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/window_test_util.h"

namespace {

constexpr KeyCode kRight = 0xE04D, kLeft = 0xE04B, kCtrlRight = 0xE074, kCtrlLeft = 0xE073,
                  kHome = 0xE047, kEnd = 0xE04F, kIns = 0xE052, kDel = 0xE053, kCtrlIns = 0xE092,
                  kCtrlHome = 0xE077, kCtrlEnd = 0xE075, kUp = 0xE048, kDown = 0xE050,
                  kPgUp = 0xE049, kPgDn = 0xE051, kAltIns = 0x00A2, kAltHome = 0x0097,
                  kAltEnd = 0x009F, kF5 = 0x003F, kPadUp = 0x0048, kPadHome = 0x0047,
                  kAltQ = 0x0010, kAltA = 0x001E, kAltS = 0x001F, kAltN = 0x0031, kAltZ = 0x002C,
                  kAltX = 0x002D, kEnter = 0x0D1C, kCtrlM = 0x0D32, kPadEnter = 0x0DE0,
                  kEsc = 0x1B01, kCtrlBracket = 0x1B1A, kBackspace = 0x080E, kSpace = 0x2039;

struct EditCase {
  const char* Name;
  RowState From;  // Item 1, the current one; Column unused
  uint8_t Flag;   // kInsert and kJustExec as wanted
  std::vector<KeyCode> Keys;
  RowState To;    // the row after the edit, with the cursor's column
  int F, L;       // the working span after the last key
  int Bells;
  RowState BeforeLastKey = {};  // when given: the row as the last key was read
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.Name; }

// The row of the edge cases: a 10-column text with the span [6, 7].
const RowState kSpan67 = {"abcdefghij", "yyyyyYYyyy", "AB"};
const RowState kNoSpan = {"abcdefghij", "yyyyyyyyyy", "AB"};

std::vector<EditCase> Cases() {
  return {
      // The first key with a character of its own replaces the span by one blank.
      {"FirstKeyOverwriteKeepsTheSpanOneCell", kSpan67, 0, {Ch('b'), Ch('c'), kEnter},
       {"abcdechij ", "yyyyyYyyyy", "AB", 6}, 6, 6, 0},
      {"FirstKeyInsertGrowsTheSpan", kSpan67, kInsert, {Ch('b'), Ch('c'), kEnter},
       {"abcdebc hi", "yyyyyYYYyy", "AB", 8}, 6, 8, 0},
      {"FirstKeyUnderJustExecIsGreen", kSpan67, kJustExec, {Ch('b'), kEnter},
       {"abcdebhij ", "gggggGgggg", "AB", 6}, 6, 6, 0},
      {"BackspaceAsFirstKeyReplacesThenBeeps", kSpan67, 0, {kBackspace, kEnter},
       {"abcde hij ", "yyyyyYyyyy", "AB", 6}, 6, 6, 1},
      {"CtrlMAsFirstKeyReplacesAndEnds", kSpan67, 0, {kCtrlM},
       {"abcde hij ", "yyyyyYyyyy", "AB", 6}, 6, 6, 0},
      {"CtrlBracketAsFirstKeyUndoesItsReplacement", kSpan67, 0, {kCtrlBracket},
       {"abcdefghij", "yyyyyYYyyy", "AB", 6}, 6, 7, 0},
      {"GreyFirstKeyKeepsTheSpan", kSpan67, 0, {kRight, Ch('x'), kPadEnter},
       {"abcdefxhij", "yyyyyYYyyy", "AB", 7}, 6, 7, 0},
      {"ReplacementAtTheLastColumns", {"abcdefghij", "yyyyyyyyYY", "AB"}, kInsert,
       {Ch('x'), Ch('y'), Ch('z'), kEnter}, {"abcdefghxz", "yyyyyyyyYY", "AB", 10}, 9, 10, 0},
      // A row without a span cell keeps its text; the key works on the span [1, 1].
      {"NoSpanFirstKeyOverwrite", kNoSpan, 0, {Ch('x'), Ch('y'), kEnter},
       {"ybcdefghij", "Yyyyyyyyyy", "AB", 1}, 1, 1, 0},
      {"NoSpanFirstKeyInsert", kNoSpan, kInsert, {Ch('x'), Ch('y'), kEnter},
       {"xyabcdefgh", "YYyyyyyyyy", "AB", 3}, 1, 3, 0},
      {"NoSpanBackspaceBeeps", kNoSpan, 0, {kBackspace, kEnter},
       {"abcdefghij", "yyyyyyyyyy", "AB", 1}, 1, 1, 1},
      {"NoSpanCtrlEndMarksFromColumn1", kNoSpan, 0, {kCtrlRight, kCtrlRight, kCtrlEnd, kEnter},
       {"abcdefghij", "YYYyyyyyyy", "AB", 3}, 1, 3, 0},
      {"NoSpanCtrlHomeMarksTheCursorCell", kNoSpan, 0, {kCtrlRight, kCtrlHome, kEnter},
       {"abcdefghij", "yYyyyyyyyy", "AB", 2}, 2, 2, 0},

      // Delete and Backspace; the span never vanishes.
      {"DeleteOnTheOnlyCellBlanksIt", {"abcdefghij", "yyyyyMyyyy", "AB"}, 0, {kDel, kEnter},
       {"abcde ghij", "yyyyyYyyyy", "AB", 6}, 6, 6, 0},
      {"BackspaceOnTheOnlyCellBlanksIt", {"abcdefghij", "yyyyyYyyyy", "AB"}, 0,
       {kCtrlRight, kBackspace, kEnter}, {"abcde ghij", "yyyyyYyyyy", "AB", 6}, 6, 6, 0},
      {"DeleteOnTheLastCellFollowsTheEnd", kSpan67, 0, {kEnd, kDel, kEnter},
       {"abcdefhij ", "yyyyyYyyyy", "AB", 6}, 6, 6, 0},
      {"DeleteBeforeTheSpanMovesIt", kSpan67, 0, {kCtrlLeft, kCtrlLeft, kDel, kEnter},
       {"abcefghij ", "yyyyYYyyyy", "AB", 4}, 5, 6, 0},
      {"DeleteInsideTheSpan", {"abcdefghij", "yyyyyYYYyy", "AB"}, 0, {kDel, kEnter},
       {"abcdeghij ", "yyyyyYYyyy", "AB", 6}, 6, 7, 0},
      {"BackspaceInsideTheSpan", {"abcdefghij", "yyyyyYYYyy", "AB"}, 0,
       {kEnd, kBackspace, kEnter}, {"abcdefhij ", "yyyyyYYyyy", "AB", 7}, 6, 7, 0},
      {"BackspaceAtColumn1Beeps", {"abcdefghij", "yyyyyYYyyy", "AB"}, 0,
       {kCtrlLeft, kCtrlLeft, kCtrlLeft, kCtrlLeft, kCtrlLeft, kBackspace, kEnter},
       {"abcdefghij", "yyyyyYYyyy", "AB", 1}, 6, 7, 1},
      {"BackspaceBeforeTheSpanMovesIt", kSpan67, 0, {kCtrlLeft, kBackspace, kEnter},
       {"abcefghij ", "yyyyYYyyyy", "AB", 4}, 5, 6, 0},

      // Cursor keys: Left/Right wrap inside the span, Ctrl+Left/Right over the text.
      {"RightWrapsInsideTheSpan", kSpan67, 0, {kRight, kRight, kEnter},
       {"abcdefghij", "yyyyyYYyyy", "AB", 6}, 6, 7, 0},
      {"LeftWrapsInsideTheSpan", kSpan67, 0, {kLeft, kEnter},
       {"abcdefghij", "yyyyyYYyyy", "AB", 7}, 6, 7, 0},
      {"CtrlRightWrapsToColumn1", kSpan67, 0,
       {kEnd, kCtrlRight, kCtrlRight, kCtrlRight, kCtrlRight, kEnter},
       {"abcdefghij", "yyyyyYYyyy", "AB", 1}, 6, 7, 0},
      {"CtrlLeftWrapsToColumnH", kSpan67, 0,
       {kCtrlLeft, kCtrlLeft, kCtrlLeft, kCtrlLeft, kCtrlLeft, kCtrlLeft, kEnter},
       {"abcdefghij", "yyyyyYYyyy", "AB", 10}, 6, 7, 0},
      {"HomeAndEndGoToTheSpanBounds", kSpan67, 0, {kCtrlLeft, kEnd, kHome, kEnter},
       {"abcdefghij", "yyyyyYYyyy", "AB", 6}, 6, 7, 0},
      {"GreyKeysOutsideTheTableBeep", kSpan67, 0, {kUp, kDown, kPgUp, kPgDn, 0xE0E0, kEnter},
       {"abcdefghij", "yyyyyYYyyy", "AB", 6}, 6, 7, 5},
      {"ExtendedKeysOutsideTheTableDoNothing", kSpan67, 0, {kF5, kPadUp, kPadHome, kAltQ, kEnter},
       {"abcdefghij", "yyyyyYYyyy", "AB", 6}, 6, 7, 0},

      // Typing.
      {"OverwriteMovesOnUpToTheSpanEnd", kSpan67, 0, {kCtrlLeft, Ch('x'), Ch('y'), Ch('z'), Ch('w'), kEnter},
       {"abcdxywhij", "yyyyyYYyyy", "AB", 7}, 6, 7, 0},
      {"OverwriteStopsAtColumnH", kSpan67, 0, {kCtrlLeft, kCtrlLeft, kCtrlLeft, kCtrlLeft,
       kCtrlLeft, kCtrlLeft, Ch('x'), Ch('y'), kEnter},
       {"abcdefghiy", "yyyyyYYyyy", "AB", 10}, 6, 7, 0},
      {"InsertBeforeTheSpanMovesIt", kSpan67, kInsert, {kCtrlLeft, Ch('x'), kEnter},
       {"abcdxefghi", "yyyyyyYYyy", "AB", 6}, 7, 8, 0},
      {"InsertAfterTheSpanLeavesIt", kSpan67, kInsert, {kCtrlRight, kCtrlRight, Ch('x'), kEnter},
       {"abcdefgxhi", "yyyyyYYyyy", "AB", 9}, 6, 7, 0},
      {"InsertBeforeASpanAtColumnHDoesNothing", {"abcdefghij", "yyyyyyyyyY", "AB"}, kInsert,
       {kCtrlLeft, Ch('x'), kEnter}, {"abcdefghij", "yyyyyyyyyY", "AB", 9}, 10, 10, 0},
      {"ControlCharactersAreTyped", kSpan67, 0, {0x090F, kEnter},
       {"abcde\thij ", "yyyyyYyyyy", "AB", 6}, 6, 6, 0},

      // Typing classes and the Insert toggle.
      {"ReferenceThenInsertTypesCommand", kSpan67, 0,
       {kAltIns, Ch('x'), kIns, Ch('y'), kEnter}, {"abcdexyghi", "yyyyyMYYyy", "AB", 8}, 6, 8, 0},
      {"CommentThenInsertTypesCommand", kSpan67, kInsert,
       {kCtrlIns, Ch('x'), kIns, Ch('y'), kEnter}, {"abcdexyghi", "yyyyyDYYyy", "AB", 8}, 6, 8, 0},
      {"CommentTwiceGoesBackToCommand", kSpan67, 0,
       {kCtrlIns, kCtrlLeft, Ch('x'), kCtrlIns, Ch('y'), kEnter},
       {"abcdxyghij", "yyyydYYyyy", "AB", 7}, 6, 7, 0},
      {"ReferenceTwiceGoesBackToCommand", kSpan67, 0,
       {kAltIns, Ch('x'), kAltIns, Ch('y'), kEnter}, {"abcdexyhij", "yyyyyMYyyy", "AB", 7}, 6, 7, 0},

      // The span-bound keys.
      {"CtrlHomeInsideShrinksTheSpan", {"abcdefghij", "yyyyyYYYyy", "AB"}, 0,
       {kRight, kCtrlHome, kEnter}, {"abcdefghij", "yyyyyyYYyy", "AB", 7}, 7, 8, 0},
      {"CtrlHomeBeforeGrowsTheSpan", kSpan67, 0, {kCtrlLeft, kCtrlLeft, kCtrlHome, kEnter},
       {"abcdefghij", "yyyYYYYyyy", "AB", 4}, 4, 7, 0},
      {"CtrlHomeAfterMakesOneCell", kSpan67, 0,
       {kCtrlRight, kCtrlRight, kCtrlRight, kCtrlHome, kEnter},
       {"abcdefghij", "yyyyyyyyYy", "AB", 9}, 9, 9, 0},
      {"CtrlEndAfterGrowsTheSpan", kSpan67, 0,
       {kCtrlRight, kCtrlRight, kCtrlRight, kCtrlEnd, kEnter},
       {"abcdefghij", "yyyyyYYYYy", "AB", 9}, 6, 9, 0},
      {"CtrlEndBeforeMakesOneCell", kSpan67, 0, {kCtrlLeft, kCtrlEnd, kEnter},
       {"abcdefghij", "yyyyYyyyyy", "AB", 5}, 5, 5, 0},
      {"CommentCellsTakeTheSpanColours", {"abcdefghij", "yyyydDDyyy", "AB"}, 0,
       {kCtrlLeft, kCtrlHome, kCtrlRight, kCtrlRight, kCtrlHome, kEnter},
       {"abcdefghij", "yyyyddDyyy", "AB", 7}, 7, 7, 0},

      // Span copy: Item 2 (S) has the span [3, 5] in three classes, Item 3 (Q)
      // has a span too, Item 4 (N) has none.
      {"CopyOverwrites", kSpan67, 0, {kAltS, kEnter},
       {"abcde234ij", "yyyyyYMDyy", "AB", 9}, 6, 8, 0},
      {"CopyInserts", kSpan67, kInsert, {kAltS, kEnter},
       {"abcde234fg", "yyyyyYMDYY", "AB", 9}, 6, 10, 0},
      {"CopyIsCutAtColumnH", {"abcdefghij", "yyyyyyyyYY", "AB"}, 0, {kAltS, kEnter},
       {"abcdefgh23", "yyyyyyyyYM", "AB", 10}, 9, 10, 0},
      {"CopyWithTheCursorOutsideTheSpanBeeps", kSpan67, 0, {kCtrlLeft, kAltS, kEnter},
       {"abcdefghij", "yyyyyYYyyy", "AB", 5}, 6, 7, 1},
      {"CopyOfAnUnknownLetterBeeps", kSpan67, 0, {kAltZ, kEnter},
       {"abcdefghij", "yyyyyYYyyy", "AB", 6}, 6, 7, 1},
      {"CopyFromNoSpanChangesNothingAndEscGoesOn", kSpan67, 0, {kAltN, kEsc, Ch('x'), kEnter},
       {"abcdexghij", "yyyyyYYyyy", "AB", 7}, 6, 7, 0},
      {"CopyFromItselfOverwrite", {"abcdefghij", "yyYYYyyyyy", "AB"}, 0, {kRight, kAltA, kEnter},
       {"abccdeghij", "yyYYYYyyyy", "AB", 7}, 3, 6, 0},
      {"CopyFromItselfInsert", {"abcdefghij", "yyYYYyyyyy", "AB"}, kInsert,
       {kRight, kAltA, kEnter}, {"abccdedefg", "yyYYYYYYyy", "AB", 7}, 3, 8, 0},
      {"TwoCopiesThenTwoEsc", kSpan67, 0, {kAltS, kHome, kRight, kAltS, kEsc, kEsc},
       {"abcdefghij", "yyyyyYYyyy", "AB", 10}, 6, 7, 0, {"abcde234ij", "yyyyyYMDyy", "AB", 10}},
      {"EnterKeepsAPendingCopy", kSpan67, 0, {kAltS, kEnter},
       {"abcde234ij", "yyyyyYMDyy", "AB", 9}, 6, 8, 0},
      {"EscUndoesTheWholeEdit", kSpan67, kInsert, {Ch('x'), Ch('y'), kCtrlHome, kEsc},
       {"abcdefghij", "yyyyyYYyyy", "AB", 8}, 6, 7, 0, {"abcdexy hi", "yyyyyyyYyy", "AB", 8}},

      // HotKey and MoveKey.
      {"HotKeyF5GivesChr7", kSpan67, 0, {kAltHome, kF5, kEnter},
       {"abcdefghij", "yyyyyYYyyy", "\aB", 6}, 6, 7, 0},
      {"HotKeyPlainLetterBeeps", kSpan67, 0, {kAltHome, Ch('z'), kEnter},
       {"abcdefghij", "yyyyyYYyyy", "AB", 6}, 6, 7, 1},
      {"HotKeySpaceThenEscComesBack", kSpan67, 0, {kAltHome, kSpace, kEsc},
       {"abcdefghij", "yyyyyYYyyy", "AB", 6}, 6, 7, 0, {"abcdefghij", "yyyyyYYyyy", " B", 6}},
      {"HotKeyAltLetter", kSpan67, 0, {kAltHome, kAltZ, kEnter},
       {"abcdefghij", "yyyyyYYyyy", "ZB", 6}, 6, 7, 0},
      {"MoveKeyAltLetter", kSpan67, 0, {kAltEnd, kAltX, kEnter},
       {"abcdefghij", "yyyyyYYyyy", "AX", 6}, 6, 7, 0},
      {"MoveKeyGreyKeyBeeps", kSpan67, 0, {kAltEnd, kUp, kEnter},
       {"abcdefghij", "yyyyyYYyyy", "AB", 6}, 6, 7, 1},
  };
}

MenuBlock EditorBlock(const EditCase& c) {
  MenuBlock b = MakeBlock(10, 4, c.Flag, 1, 1, 1);
  SetRow(b, 1, c.From.Keys[0], c.From.Keys[1], c.From.Text, c.From.Attrs);
  SetRow(b, 2, 'S', 'A', "0123456789", "yyYMDyyyyy");
  SetRow(b, 3, 'Q', 'A', "qqqqqqqqqq", "yYYYYYYYYy");
  SetRow(b, 4, 'N', 'A', "nospan    ", "yyyyyyyyyy");
  return b;
}

class EditItemTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditItemTest, Edits) {
  const EditCase& c = GetParam();
  EditorWindow w(EditorBlock(c));
  w.Edit(c.Keys);
  EXPECT_EQ(w.Row(1), c.To);
  EXPECT_EQ(gItemEditor.SpanFirst, c.F);
  EXPECT_EQ(gItemEditor.SpanLast, c.L);
  EXPECT_EQ(gItemEditor.EditColumn, c.To.Column);
  EXPECT_EQ(w.Console.Bells, c.Bells);
  EXPECT_TRUE(w.Console.Keys.empty()) << "the edit ended before its last key";
  EXPECT_EQ(HotKey(w.Block, 1), static_cast<uint8_t>(c.To.Keys[0]));
  EXPECT_EQ(MoveKey(w.Block, 1), static_cast<uint8_t>(c.To.Keys[1]));
  EXPECT_EQ(w.StrayWrites(), "");
  EXPECT_EQ(w.Console.Shape, 0xA080) << "the cursor is hidden again";
  if (!c.BeforeLastKey.Text.empty()) {
    ASSERT_FALSE(w.Console.Seen.empty());
    EXPECT_EQ(w.Console.Seen.back(), c.BeforeLastKey);
  }
}

INSTANTIATE_TEST_SUITE_P(Editor, EditItemTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<EditCase>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
