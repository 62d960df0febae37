/*
 * Trims the menu's command bytes in place by pointer and length, converting them only at the end.
 */
#include "controller/take_command.h"

#include "common/menu_block.h"
#include "platform/cp895.h"

std::string TakeCommand(const MenuBlock& block) {
  const uint8_t* text = block.CommandLine;
  size_t n = block.CommandLineLen;
  if (n >= 3 && text[0] == '/' && text[1] == 'C' && text[2] == ' ') {
    text += 3;
    n -= 3;
  }
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == 0) {
      n = i;
      break;
    }
  }
  bool blank = true;
  // Only spaces count as blank, so a lone tab is still returned as a command.
  for (size_t i = 0; i < n && blank; ++i) blank = text[i] == ' ';
  if (blank) return std::string();
  return Cp895ToUtf8(text, n, /*glyphs=*/false);
}
