/*
 * Appends menu characters to a bounded text, putting a class marker only where the class differs
 * from the caller's current one.
 */
#include "common/config_format.h"
#include "menu/save_configuration.h"

void ConfigText::Put(uint8_t byte) {
  if (Len < kCapacity) Bytes[Len++] = byte;
}

void ConfigText::Put(const char* bytes) {
  while (*bytes != '\0') Put(static_cast<uint8_t>(*bytes++));
}

// A raw line end or Ctrl-Z would break the line when read back.
uint8_t LineByte(uint8_t c) { return (c == '\r' || c == '\n' || c == kCtrlZ) ? '?' : c; }

void WriteItemChar(ConfigText& out, const MenuBlock& b, int i, int j, uint8_t& currentClass) {
  const uint8_t c = GetCharClass(b, i, j);
  if (c != currentClass) {
    currentClass = c;
    out.Put(kClassMarker[c]);
  }
  out.Put(LineByte(ItemChar(b, i, j)));
}
