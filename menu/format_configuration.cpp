/*
 * Writes the block as configuration text: five decimal header lines, the Flag in hexadecimal, then
 * one line for each used Item with its number, keys and text. Earlier contents of out are dropped.
 */
#include <cstdio>

#include "common/config_format.h"
#include "menu/save_configuration.h"

void FormatConfiguration(const MenuBlock& b, ConfigText& out) {
  out.Len = 0;
  const uint8_t values[5] = {b.HMargin, b.HSize, b.VMargin, b.VSize, b.YCur};
  for (int k = 0; k < 5; ++k) {
    char number[8];
    std::snprintf(number, sizeof number, "%3u", static_cast<unsigned>(values[k]));
    out.Put(number);
    out.Put(kHeaderLegend[k]);
    out.Put("\r\n");
  }
  // A Flag of A5h is written as $A5; the $ makes ReadHeaderValue take the digits as base 16.
  out.Put('$');
  out.Put(static_cast<uint8_t>(kHexDigits[b.Flag >> 4]));
  out.Put(static_cast<uint8_t>(kHexDigits[b.Flag & 0x0F]));
  out.Put(kHeaderLegend[5]);
  out.Put("\r\n");

  const int v = UsedItems(b);
  const int h = UsedWidth(b);
  for (int i = 1; i <= v; ++i) {
    out.Put(static_cast<uint8_t>('0' + i / 10));  // "01" to "25"
    out.Put(static_cast<uint8_t>('0' + i % 10));
    out.Put('=');
    out.Put(LineByte(HotKey(b, i)));
    out.Put(' ');
    out.Put(LineByte(MoveKey(b, i)));
    out.Put(' ');
    // The span as the block holds it, kept to the text's 50 positions.
    const int first = Item(b, i).SpanStart < 1 ? 1 : Item(b, i).SpanStart;
    const int last = Item(b, i).SpanEnd > kItemChars ? kItemChars : Item(b, i).SpanEnd;
    uint8_t current = kCommand;
    // A SpanStart past the text would carry this loop beyond its last position, hence the second
    // bound.
    for (int j = 1; j <= first - 1 && j <= kItemChars; ++j) WriteItemChar(out, b, i, j, current);
    out.Put(kMarkSpanStart);
    for (int j = first; j <= last; ++j) WriteItemChar(out, b, i, j, current);
    out.Put(kMarkSpanEnd);
    // The class is carried from the text before the span into the span, but starts again as
    // Command behind the end mark.
    current = kCommand;
    for (int j = last + 1; j <= h; ++j) WriteItemChar(out, b, i, j, current);
    out.Put("\r\n");
  }
}
