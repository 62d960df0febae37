#include "common/menu_block.h"

#include <cstring>

std::string FlagWords(uint8_t flag) {
  static const char* const kNames[8] = {"LastUp", "LastLeft", "Insert", "JustExec",
                                        "End",    "Help",     "Talk",   "bit 7"};
  std::string s;
  for (int bit = 7; bit >= 0; --bit) {
    if (flag & (1u << bit)) s += std::string(s.empty() ? "" : " ") + kNames[bit];
  }
  return s;
}

namespace {

constexpr unsigned kClassPowers[6] = {1, 3, 9, 27, 81, 243};

// Gives digit d of a CharClass byte. Each divisor is a constant, so no
// division instruction is needed (a loaded menu sets one class per text
// position).
unsigned ClassDigit(unsigned byte, int d) {
  switch (d) {
    case 0:
      return byte % 3;
    case 1:
      return byte / 3 % 3;
    case 2:
      return byte / 9 % 3;
    case 3:
      return byte / 27 % 3;
    default:
      return byte / 81 % 3;
  }
}

// Copies Item `from` into Item `to`: keys, text and record.
void CopyItem(MenuBlock& b, int to, int from) {
  HotKey(b, to) = HotKey(b, from);
  MoveKey(b, to) = MoveKey(b, from);
  std::memcpy(b.ItemChars[to - 1], b.ItemChars[from - 1], kItemChars);
  b.Record[to - 1] = b.Record[from - 1];
}

}  // namespace

bool FindItemByHotKey(const MenuBlock& b, uint8_t ch, uint8_t& number) {
  int used = UsedItems(b);
  for (int i = 1; i <= used; ++i) {
    if (HotKey(b, i) == ch) {
      number = static_cast<uint8_t>(i);
      return true;
    }
  }
  number = static_cast<uint8_t>(b.VSize + 2);
  return ch == 'Q';
}

void ClearItem(MenuBlock& b, int n) {
  if (n < 1 || n > kMaxItems) return;
  HotKey(b, n) = ' ';
  MoveKey(b, n) = ' ';
  std::memset(b.ItemChars[n - 1], ' ', kItemChars);
  ItemRecord& r = Item(b, n);
  r.SpanStart = 1;
  r.SpanEnd = 1;
  std::memset(r.CharClass, 0, kClassBytes);
}

void DeleteItem(MenuBlock& b, int n) {
  int used = UsedItems(b);
  if (n < 1 || n > used) return;
  for (int i = n; i <= used - 1; ++i) CopyItem(b, i, i + 1);
  ClearItem(b, used);
  b.VSize = static_cast<uint8_t>(used - 1);
}

void InsertItem(MenuBlock& b, int n) {
  int used = UsedItems(b);
  if (n < 1 || n > used + 1 || n > kMaxItems) return;
  if (used < kMaxItems) ++used;
  b.VSize = static_cast<uint8_t>(used);
  for (int i = used; i >= n + 1; --i) CopyItem(b, i, i - 1);
  ClearItem(b, n);
}

void SetCharClass(MenuBlock& b, int n, int pos, uint8_t cls) {
  if (n < 1 || n > kMaxItems || pos < 1 || pos > kItemChars || cls > 2) return;
  int k = (pos - 1) / 5;
  int d = (pos - 1) % 5;
  unsigned byte = Item(b, n).CharClass[k];
  // The same as cls * 3^d + byte mod 3^d + 3^(d+1) * (byte div 3^(d+1)):
  // digit d replaced, the other four kept.
  unsigned value = byte - ClassDigit(byte, d) * kClassPowers[d] + cls * kClassPowers[d];
  Item(b, n).CharClass[k] = static_cast<uint8_t>(value);
}

uint8_t GetCharClass(const MenuBlock& b, int n, int pos) {
  if (n < 1 || n > kMaxItems || pos < 1 || pos > kItemChars) return kCommand;
  return static_cast<uint8_t>(ClassDigit(Item(b, n).CharClass[(pos - 1) / 5], (pos - 1) % 5));
}
