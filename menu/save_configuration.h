// The configuration writer: the menu saved to ConfigPath on F2, in the format
// the loader reads.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/menu_block.h"

// The bytes of a configuration file. The largest menu (25 Items, every
// position with its own class marker) takes about 3100 bytes.
struct ConfigText {
  static constexpr size_t kCapacity = 4096;
  uint8_t Bytes[kCapacity];
  size_t Len = 0;
  void Put(uint8_t byte);
  void Put(const char* bytes);
};

// A byte as the file can hold it inside a line: CR, LF and Ctrl-Z, which
// would end the line or the file for the reader, become "?".
uint8_t LineByte(uint8_t c);

// Text position j of Item i, preceded by a class marker when its class
// differs from currentClass (which it updates).
void WriteItemChar(ConfigText& out, const MenuBlock& b, int i, int j, uint8_t& currentClass);

// The whole file for block b: six header lines and one line per Item.
void FormatConfiguration(const MenuBlock& b, ConfigText& out);

// F2: window hidden, Items written back, the file at ConfigPath replaced,
// window shown again. The file is written in the encoding named by
// WENDIX_MENU_ENCODING (CP895 without it), and the Controller's note is told.
// A file that cannot be written draws two error lines on standard output (a
// third names the reason when the file rules refuse it: a link or another
// user's file where others can write, no regular file, an owner that would
// change) and leaves the old file whole; with Talk a save says where it
// wrote; a save that left the file in the user's group because the user
// may not give it its old one says so in a line of its own. Lines the window covers show over the screen until the next key
// (window_notice.h): the key loop clears them.
void SaveConfiguration();
