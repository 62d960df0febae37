// Command composition. Every scanned range (the current Item's text, or a
// referenced Item's span) takes two passes: its Command characters go into
// the line at once, in order; then a second pass walks the range again,
// moves the insertion point over each Command character and inserts the
// replacement of each Reference there.
#include "menu/compose_command.h"

namespace {

// One composition: what it reads, and the line as it grows.
struct Composer {
  Composer(const MenuBlock& b, EnvLookup env, ComposeReports& reports) : B(b), Env(env), Reports(reports) {}
  const MenuBlock& B;
  EnvLookup Env;
  ComposeReports& Reports;
  Text Line;                       // the line being built
  int InsertPos = 0;               // characters before the next insertion
  bool Expanding[kMaxItems] = {};  // set while that Item's span is expanded
  bool Failed = false;             // circular reference, or an Item span too long
};

bool ScanReferences(Composer& c, int n, int first, int last);
void ExpandItem(Composer& c, int m);

}  // namespace

// ---- The composition --------------------------------------------------------

// Item n's Command characters in order, then its references replaced; a
// failure empties the line. The caller stores, echoes and applies the result.
Composition ComposeCommand(const MenuBlock& b, int n, EnvLookup env, ComposeReports& reports) {
  Composition out;
  if (n < 1 || n > UsedItems(b)) {
    out.Failed = true;  // only an Item is composed
    return out;
  }
  Composer c(b, env, reports);
  const int h = UsedWidth(b);
  for (int j = 1; j <= h; ++j) {
    if (GetCharClass(b, n, j) == kCommand) AppendChar(c.Line, ItemChar(b, n, j));
  }
  (void)ScanReferences(c, n, 1, h);
  out.Failed = c.Failed;
  if (!c.Failed) out.Line = c.Line;
  out.HotKey = HotKey(b, n);
  out.MoveKey = MoveKey(b, n);
  return out;
}

namespace {

// ---- The second pass --------------------------------------------------------

// Inserts value at InsertPos and moves InsertPos behind it; the caller has
// checked the limit.
void InsertAtPos(Composer& c, const Text& value) {
  InsertText(c.Line, static_cast<size_t>(c.InsertPos), value);
  c.InsertPos += value.Len;
}

// The second pass over positions first..last of Item n: InsertPos moved over
// Command characters, references replaced. Returns false when the scan was
// stopped (a failed expansion, or a variable's value too long).
bool ScanReferences(Composer& c, int n, int first, int last) {
  const MenuBlock& b = c.B;
  int j = first;
  while (j <= last) {
    const uint8_t cls = GetCharClass(b, n, j);
    const uint8_t ch = ItemChar(b, n, j);
    if (cls == kCommand) {
      ++c.InsertPos;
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
    if (FindItemByHotKey(b, ch, m) && m >= 1 && m <= UsedItems(b)) {
      ExpandItem(c, m);
      if (c.Failed) return false;
      ++j;
      continue;
    }
    if (ch == '%') {
      Text name;
      int q = j + 1;
      while (q < last && ItemChar(b, n, q) != '%' && GetCharClass(b, n, q) == kReference) {
        AppendChar(name, ItemChar(b, n, q));
        ++q;
      }
      if (q <= last && ItemChar(b, n, q) == '%') {
        Text value = c.Env(name);
        if (c.Line.Len + value.Len >= kComposeLimit) {
          c.Reports.Talk(TrCp895(kComposeTooLong));
          return false;
        }
        InsertAtPos(c, value);
        // A closing "%" of the Command class went into the line with the
        // other Command characters; the insertion point passes over it so
        // that what follows keeps its reading order.
        if (GetCharClass(b, n, q) == kCommand) ++c.InsertPos;
        j = q + 1;
        continue;
      }
      c.Reports.Bell();
      c.Reports.Talk(TrCp895("Invalid Dos varialble reference :S"));
      j = q;  // the name is skipped; position q is handled as any other
      continue;
    }
    Text msg;
    AppendChar(msg, ch);
    AppendText(msg, TrCp895(" - Invalid reference"));
    c.Reports.Talk(msg);
    c.Reports.Bell();
    ++j;
  }
  return true;
}

// ---- Item references --------------------------------------------------------

// Inserts the span of Item m (1..UsedItems) at InsertPos with its references
// expanded; sets Failed on a circular reference or a line too long.
void ExpandItem(Composer& c, int m) {
  const MenuBlock& b = c.B;
  if (c.Expanding[m - 1]) {
    c.Reports.CircularReference(HotKey(b, m));
    c.Failed = true;
    return;
  }
  c.Expanding[m - 1] = true;
  // A span is kept to the text's 50 positions whatever the block holds.
  const int first = Item(b, m).SpanStart < 1 ? 1 : Item(b, m).SpanStart;
  const int last = Item(b, m).SpanEnd > kItemChars ? kItemChars : Item(b, m).SpanEnd;
  Text text;
  for (int k = first; k <= last; ++k) {
    if (GetCharClass(b, m, k) == kCommand) AppendChar(text, ItemChar(b, m, k));
  }
  if (text.Len + c.Line.Len >= kComposeLimit) {
    c.Reports.Talk(TrCp895(kComposeTooLong));
    c.Failed = true;
    return;
  }
  InsertText(c.Line, static_cast<size_t>(c.InsertPos), text);
  if (!ScanReferences(c, m, first, last) && c.Failed) return;
  c.Expanding[m - 1] = false;
}

}  // namespace
