#include "platform/start_up.h"
#include "menu/compose_command.h"
#include "platform/std_output.h"
#include "screen/screen_access.h"

namespace {

// Inserts value at InsertPos and moves InsertPos behind it; the caller has
// checked the limit.
void InsertAtPos(const Text& value) {
  InsertText(gCompose.Line, static_cast<size_t>(gCompose.InsertPos), value);
  gCompose.InsertPos += value.Len;
}

}  // namespace

bool ScanReferences(int n, int first, int last) {
  const MenuBlock& b = Block();
  int j = first;
  while (j <= last) {
    const uint8_t cls = GetCharClass(b, n, j);
    const uint8_t c = ItemChar(b, n, j);
    if (cls == kCommand) {
      ++gCompose.InsertPos;
      ++j;
      continue;
    }
    if (cls != kReference) {
      ++j;
      continue;
    }
    // The Item test comes first: a "%" that is a hot key is an Item
    // reference. "Q" for the QuitRow names no Item.
    uint8_t m = 0;
    if (FindItemByHotKey(b, c, m) && m >= 1 && m <= UsedItems(b)) {
      ExpandItem(m);
      if (gCompose.ComposeFailed) return false;
      ++j;
      continue;
    }
    if (c == '%') {
      Text name;
      int q = j + 1;
      while (q < last && ItemChar(b, n, q) != '%' && GetCharClass(b, n, q) == kReference) {
        AppendChar(name, ItemChar(b, n, q));
        ++q;
      }
      if (q <= last && ItemChar(b, n, q) == '%') {
        Text value = EnvValue(name);
        if (gCompose.Line.Len + value.Len >= kComposeLimit) {
          TalkLine(kComposeTooLong);
          return false;
        }
        InsertAtPos(value);
        // A closing "%" of the Command class went into the line with the
        // other Command characters; the insertion point passes over it so
        // that what follows keeps its reading order.
        if (GetCharClass(b, n, q) == kCommand) ++gCompose.InsertPos;
        j = q + 1;
        continue;
      }
      Beep();
      TalkLine("Invalid Dos varialble reference :S");
      j = q;  // the name is skipped; position q is handled as any other
      continue;
    }
    Text msg;
    AppendChar(msg, c);
    AppendString(msg, " - Invalid reference");
    TalkLine(msg);
    Beep();
    ++j;
  }
  return true;
}
