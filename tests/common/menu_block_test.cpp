// The MenuBlock layout and the six Item operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/menu_block.h"

namespace {

// Item n carries its letter everywhere: keys, text, span and class bytes, so
// a moved Item can be recognised by any of its parts.
void Tag(MenuBlock& b, int n, char letter) {
  HotKey(b, n) = static_cast<uint8_t>(letter);
  MoveKey(b, n) = static_cast<uint8_t>(letter + 32);
  std::memset(b.ItemChars[n - 1], letter, kItemChars);
  ItemRecord& r = Item(b, n);
  r.SpanStart = static_cast<uint8_t>(letter);
  r.SpanEnd = static_cast<uint8_t>(letter + 1);
  std::memset(r.CharClass, letter, kClassBytes);
}

// The letters of Items 1..VSize, checked to be whole in every part.
std::string Letters(const MenuBlock& b) {
  std::string s;
  for (int n = 1; n <= UsedItems(b); ++n) {
    char c = static_cast<char>(HotKey(b, n));
    bool whole = MoveKey(b, n) == static_cast<uint8_t>(c + 32) && Item(b, n).SpanStart == c &&
                 Item(b, n).SpanEnd == c + 1 && Item(b, n).CharClass[10] == c &&
                 ItemChar(b, n, 1) == c && ItemChar(b, n, 50) == c;
    bool blank = c == ' ' && MoveKey(b, n) == ' ' && Item(b, n).SpanStart == 1 &&
                 Item(b, n).SpanEnd == 1 && Item(b, n).CharClass[10] == 0 &&
                 ItemChar(b, n, 1) == ' ' && ItemChar(b, n, 50) == ' ';
    s += whole ? c : blank ? '_' : '?';
  }
  return s;
}

MenuBlock Tagged(const char* letters) {
  MenuBlock b;
  std::memset(&b, 0xEE, sizeof b);
  b.VSize = static_cast<uint8_t>(std::strlen(letters));
  for (int n = 1; n <= kMaxItems; ++n) Tag(b, n, n <= b.VSize ? letters[n - 1] : 'z');
  return b;
}

TEST(MenuBlockLayout, AccessorsReachTheFieldOffsets) {
  MenuBlock b;
  const uint8_t* base = reinterpret_cast<const uint8_t*>(&b);
  for (int i = 1; i <= kMaxItems; ++i) {
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&Item(b, i)) - base, 244 + 13 * i);
    EXPECT_EQ(&HotKey(b, i) - base, 581 + i);
    EXPECT_EQ(&MoveKey(b, i) - base, 606 + i);
    for (int j = 1; j <= kItemChars; ++j) ASSERT_EQ(&ItemChar(b, i, j) - base, 586 + 50 * i + j);
  }
  EXPECT_EQ(&b.CommandLine[0] - base, 2);
  EXPECT_EQ(&b.VMargin - base, 634);
  EXPECT_EQ(&b.VSize - base, 635);
  EXPECT_EQ(&ItemChar(b, 25, 50) - base, 1886);
}

TEST(FindItemByHotKey, Cases) {
  struct Case {
    const char* letters;  // HotKeys of Items 1..VSize
    char key;
    bool found;
    int number;
  } cases[] = {
      {"", 'Q', true, 2},          // empty menu: only the QuitRow's Q
      {"", 'A', false, 2},
      {"ABQDE", 'Q', true, 3},     // an Item's Q wins over the QuitRow
      {"ABqDE", 'Q', true, 7},     // case matters: q is not Q
      {"ABqDE", 'q', true, 3},
      {"A B C", ' ', true, 2},     // a blank key is found like any other
      {"ABAB", 'B', true, 2},      // the lowest number wins
      {"ABC", 'z', false, 5},      // slots above VSize are never searched
  };
  for (const Case& c : cases) {
    MenuBlock b = Tagged(c.letters);
    uint8_t number = 0;
    EXPECT_EQ(FindItemByHotKey(b, static_cast<uint8_t>(c.key), number), c.found) << c.letters << c.key;
    EXPECT_EQ(number, c.number) << c.letters << " key '" << c.key << "'";
  }
}

TEST(ItemOperations, DeleteInsertClear) {
  struct Case {
    const char* before;
    char op;  // D delete, I insert, C clear
    int n;
    const char* after;  // Items 1..VSize afterwards, _ for a blank Item
  } cases[] = {
      {"ABCDE", 'D', 5, "ABCD"},   // the last Item: cleared and counted off
      {"ABCDE", 'D', 2, "ACDE"},
      {"A", 'D', 1, ""},
      {"ABC", 'I', 4, "ABC_"},     // VSize + 1 appends a blank Item
      {"ABC", 'I', 1, "_ABC"},
      {"ABC", 'I', 2, "A_BC"},
      {"", 'I', 1, "_"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", 'I', 1, "_ABCDEFGHIJKLMNOPQRSTUVWX"},  // 25: Y is lost
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", 'I', 25, "ABCDEFGHIJKLMNOPQRSTUVWX_"},
      {"ABC", 'C', 2, "A_C"},
  };
  for (const Case& c : cases) {
    MenuBlock b = Tagged(c.before);
    MenuBlock untouched = b;
    if (c.op == 'D') DeleteItem(b, c.n);
    if (c.op == 'I') InsertItem(b, c.n);
    if (c.op == 'C') ClearItem(b, c.n);
    EXPECT_EQ(Letters(b), c.after) << c.before << " " << c.op << c.n;
    // Nothing outside the Item table and VSize changes.
    EXPECT_EQ(std::memcmp(&b, &untouched, 257), 0);
    EXPECT_EQ(std::memcmp(&b.HMargin, &untouched.HMargin, 3), 0);
    EXPECT_EQ(b.YCur, untouched.YCur);
  }
}

TEST(ItemOperations, ClearedItemIsBlankInEveryPart) {
  MenuBlock b = Tagged("ABC");
  ClearItem(b, 2);
  for (int j = 1; j <= kItemChars; ++j) ASSERT_EQ(ItemChar(b, 2, j), ' ');
  for (int k = 0; k < kClassBytes; ++k) ASSERT_EQ(Item(b, 2).CharClass[k], 0);
  EXPECT_EQ(b.VSize, 3);
  ClearItem(b, 25);  // any slot up to 25, whatever VSize says
  EXPECT_EQ(HotKey(b, 25), ' ');
}

TEST(ItemOperations, DeleteClearsTheSlotLeftBehind) {
  MenuBlock b = Tagged("ABC");
  DeleteItem(b, 1);
  EXPECT_EQ(HotKey(b, 3), ' ');
  EXPECT_EQ(ItemChar(b, 3, 50), ' ');
  EXPECT_EQ(HotKey(b, 4), 'z');  // beyond the old VSize: untouched
}

TEST(ItemOperations, OversizedVSizeNeverLeavesTheTable) {
  MenuBlock b = Tagged("ABCDEFGHIJKLMNOPQRSTUVWXY");
  b.VSize = 200;  // a block written by something else
  InsertItem(b, 26);
  DeleteItem(b, 30);
  uint8_t number;
  EXPECT_FALSE(FindItemByHotKey(b, 'z', number));
  InsertItem(b, 1);
  EXPECT_EQ(b.VSize, 25);
  DeleteItem(b, 25);
  EXPECT_EQ(b.VSize, 24);
}

TEST(CharClass, PackingDigits) {
  struct Case {
    int pos;
    uint8_t cls;
    int byte;
    uint8_t stored;  // the byte after setting from 0
  } cases[] = {
      {1, 1, 0, 1}, {1, 2, 0, 2}, {2, 1, 0, 3}, {5, 2, 0, 162},
      {6, 1, 1, 1}, {7, 1, 1, 3}, {10, 2, 1, 162},
      {46, 1, 9, 1}, {50, 1, 9, 81}, {50, 2, 9, 162},
  };
  for (const Case& c : cases) {
    MenuBlock b = Tagged("A");
    std::memset(Item(b, 1).CharClass, 0, kClassBytes);
    SetCharClass(b, 1, c.pos, c.cls);
    EXPECT_EQ(Item(b, 1).CharClass[c.byte], c.stored) << "pos " << c.pos;
    for (int pos = 1; pos <= kItemChars; ++pos) {
      ASSERT_EQ(GetCharClass(b, 1, pos), pos == c.pos ? c.cls : 0) << c.pos << " read at " << pos;
    }
    EXPECT_EQ(Item(b, 1).CharClass[10], 0);  // holds no position
  }
}

TEST(CharClass, SettingOneDigitKeepsTheOthers) {
  MenuBlock b = Tagged("A");
  std::memset(Item(b, 1).CharClass, 0, kClassBytes);
  uint8_t want[kItemChars + 1] = {};
  // Every position through every class, in an order that mixes them.
  for (int round = 0; round < 3; ++round) {
    for (int pos = 1; pos <= kItemChars; ++pos) {
      uint8_t cls = static_cast<uint8_t>((pos * 7 + round) % 3);
      SetCharClass(b, 1, pos, cls);
      want[pos] = cls;
    }
  }
  for (int pos = 1; pos <= kItemChars; ++pos) ASSERT_EQ(GetCharClass(b, 1, pos), want[pos]) << pos;
  for (int k = 0; k < 10; ++k) EXPECT_LE(Item(b, 1).CharClass[k], 242);
  EXPECT_EQ(Item(b, 1).CharClass[10], 0);
  EXPECT_EQ(GetCharClass(b, 1, 6), want[6]);
}

}  // namespace
