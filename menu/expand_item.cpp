/*
 * Inserts an Item's span into the line being composed and lets ScanReferences expand what it
 * refers to; the Expanding marks stop an Item that comes up inside itself.
 */
#include "platform/start_up.h"
#include "menu/compose_command.h"
#include "screen/screen_access.h"

void ExpandItem(int m) {
  const MenuBlock& b = Block();
  if (gCompose.Expanding[m - 1]) {
    Text msg = MakeText("Circular reference! ");
    AppendChar(msg, HotKey(b, m));
    AppendChar(msg, '\r');
    WriteText(msg, 0x05, ReadCursor());
    LineFeed();
    gCompose.ComposeFailed = true;
    return;
  }
  gCompose.Expanding[m - 1] = true;
  // A span is kept to the text's 50 positions whatever the block holds.
  const int first = Item(b, m).SpanStart < 1 ? 1 : Item(b, m).SpanStart;
  const int last = Item(b, m).SpanEnd > kItemChars ? kItemChars : Item(b, m).SpanEnd;
  Text text;
  for (int k = first; k <= last; ++k) {
    if (GetCharClass(b, m, k) == kCommand) AppendChar(text, ItemChar(b, m, k));
  }
  // Checked before the insertion: with 200 characters in the line, 49 more fit and 50 are refused.
  if (text.Len + gCompose.Line.Len >= kComposeLimit) {
    TalkLine(kComposeTooLong);
    gCompose.ComposeFailed = true;
    return;
  }
  InsertText(gCompose.Line, static_cast<size_t>(gCompose.InsertPos), text);
  if (!ScanReferences(m, first, last) && gCompose.ComposeFailed) return;
  // Without its mark the Item can be referenced again later in the line; only nesting counts as
  // circular.
  gCompose.Expanding[m - 1] = false;
}
