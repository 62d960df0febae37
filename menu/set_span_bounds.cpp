#include "platform/start_up.h"
#include "menu/item_editor.h"

void StartSpanAtCursor(ItemEditor& e) {
  const int i = Block().YCur;
  const int c = e.EditColumn;
  const RowSpan span = FindRowSpan(i);
  if (span.First < c) {
    for (int j = span.First; j <= c - 1; ++j) UnmarkSpanCell(i, j);
  } else {
    for (int j = c; j <= span.First - 1; ++j) MarkSpanCell(i, j);
  }
  e.SpanFirst = c;
  e.SpanLast = span.Last;
  // The old span ended before the cursor: the span is the cursor's cell.
  if (e.SpanLast < e.SpanFirst) {
    e.SpanLast = e.SpanFirst;
    MarkSpanCell(i, c);
  }
}

void EndSpanAtCursor(ItemEditor& e) {
  const int i = Block().YCur;
  const int c = e.EditColumn;
  const RowSpan span = FindRowSpan(i);
  if (span.Last > c) {
    for (int j = c + 1; j <= span.Last; ++j) UnmarkSpanCell(i, j);
  } else {
    for (int j = span.Last + 1; j <= c; ++j) MarkSpanCell(i, j);
  }
  e.SpanLast = c;
  e.SpanFirst = span.First;
  // The old span started after the cursor: the span is the cursor's cell.
  if (e.SpanLast < e.SpanFirst) {
    e.SpanFirst = e.SpanLast;
    MarkSpanCell(i, c);
  }
}
