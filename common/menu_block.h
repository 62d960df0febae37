// The MenuBlock: the 1887-byte block that the Controller, the loader and the
// menu share, byte-exact, and the six operations on its Item table.
// Items are numbered 1..25 and text positions 1..50; the accessors below take
// those numbers. Callers keep to the ranges each operation states, but no
// operation writes outside the block whatever VSize holds: item loops stop at
// kMaxItems.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kMaxItems = 25;
constexpr int kItemChars = 50;
constexpr int kClassBytes = 11;
constexpr size_t kMenuBlockSize = 1887;

// Flag bits, from bit 6 down (bit 7 carries no meaning).
constexpr uint8_t kTalk = 0x40;
constexpr uint8_t kHelp = 0x20;
constexpr uint8_t kEnd = 0x10;
constexpr uint8_t kJustExec = 0x08;
constexpr uint8_t kInsert = 0x04;
constexpr uint8_t kLastLeft = 0x02;
constexpr uint8_t kLastUp = 0x01;
// Names the bits set in `flag` as the Flag line of a menu file names them,
// highest first, one space apart ("bit 7" for the bit without a meaning);
// "" for none.
std::string FlagWords(uint8_t flag);

// CharClass values.
constexpr uint8_t kCommand = 0;
constexpr uint8_t kReference = 1;
constexpr uint8_t kComment = 2;

struct ItemRecord {
  uint8_t SpanStart;
  uint8_t SpanEnd;
  uint8_t CharClass[kClassBytes];
};

struct MenuBlock {
  uint8_t Flag;                                // offset 0
  uint8_t CommandLineLen;                      // offset 1
  uint8_t CommandLine[255];                    // offset 2
  ItemRecord Record[kMaxItems];                // offset 257, Item i at 244 + 13*i
  uint8_t HotKeys[kMaxItems];                  // offset 582
  uint8_t MoveKeys[kMaxItems];                 // offset 607
  uint8_t HMargin;                             // offset 632
  uint8_t HSize;                               // offset 633
  uint8_t VMargin;                             // offset 634
  uint8_t VSize;                               // offset 635
  uint8_t YCur;                                // offset 636
  uint8_t ItemChars[kMaxItems][kItemChars];    // offset 637
};

static_assert(sizeof(ItemRecord) == 13, "ItemRecord is 13 bytes");
static_assert(sizeof(MenuBlock) == kMenuBlockSize, "MenuBlock is 1887 bytes");
static_assert(offsetof(MenuBlock, Record) == 257 && offsetof(MenuBlock, HotKeys) == 582 &&
                  offsetof(MenuBlock, MoveKeys) == 607 && offsetof(MenuBlock, HMargin) == 632 &&
                  offsetof(MenuBlock, YCur) == 636 && offsetof(MenuBlock, ItemChars) == 637,
              "MenuBlock offsets");

// Item accessors, n = 1..25, pos = 1..50.
inline uint8_t& HotKey(MenuBlock& b, int n) { return b.HotKeys[n - 1]; }
inline uint8_t& MoveKey(MenuBlock& b, int n) { return b.MoveKeys[n - 1]; }
inline ItemRecord& Item(MenuBlock& b, int n) { return b.Record[n - 1]; }
inline uint8_t& ItemChar(MenuBlock& b, int n, int pos) { return b.ItemChars[n - 1][pos - 1]; }
inline uint8_t HotKey(const MenuBlock& b, int n) { return b.HotKeys[n - 1]; }
inline uint8_t MoveKey(const MenuBlock& b, int n) { return b.MoveKeys[n - 1]; }
inline const ItemRecord& Item(const MenuBlock& b, int n) { return b.Record[n - 1]; }
inline uint8_t ItemChar(const MenuBlock& b, int n, int pos) { return b.ItemChars[n - 1][pos - 1]; }

// Gives the number of Items that may be read as Items: VSize, but never
// beyond the table (a block written by something else may hold a larger VSize).
inline int UsedItems(const MenuBlock& b) { return b.VSize > kMaxItems ? kMaxItems : b.VSize; }
// Gives the text width that may be read: HSize, never beyond 50.
inline int UsedWidth(const MenuBlock& b) { return b.HSize > kItemChars ? kItemChars : b.HSize; }

// Finds the first Item 1..VSize whose HotKey is ch; else gives number
// VSize + 2 (the QuitRow), found only for "Q".
bool FindItemByHotKey(const MenuBlock& b, uint8_t ch, uint8_t& number);
void ClearItem(MenuBlock& b, int n);               // 1 <= n <= 25
void DeleteItem(MenuBlock& b, int n);              // 1 <= n <= VSize
void InsertItem(MenuBlock& b, int n);              // 1 <= n <= VSize + 1, n <= 25
void SetCharClass(MenuBlock& b, int n, int pos, uint8_t cls);  // pos 1..50, cls 0..2
uint8_t GetCharClass(const MenuBlock& b, int n, int pos);      // pos 1..50
