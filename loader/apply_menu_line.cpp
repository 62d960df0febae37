#include "loader/menu_line.h"

void ApplyMenuLine(MenuBlock& b, MenuLine& line, const KestoArgs& a) {
  NextChar(line);
  uint8_t c1 = line.LineChar;
  NextChar(line);
  uint8_t c2 = line.LineChar;

  int n = 0;
  uint8_t number = 0;
  if (c1 >= '0' && c1 <= '2') {
    n = TargetNumber(b, line, c1, c2);
  } else if (FindItemByHotKey(b, c1, number)) {
    n = number;
    // "Q" that no Item bears answers with the QuitRow, where no operation is
    // defined: the line is rejected as one without a target number.
    if (n > b.VSize) ReportMenuError(line, MenuError::kMissingTarget);
  } else {
    n = TargetNumber(b, line, '0', c2);
  }
  if (!line.LineOk) return;

  NextChar(line);
  uint8_t operation = line.LineChar;
  NextChar(line);
  uint8_t k = line.LineChar;
  NextChar(line);
  uint8_t condition = line.LineChar;
  switch (condition) {
    case ' ':
      break;
    case '?':
      // A "Q" that no Item bears counts as present: the QuitRow answers to it.
      if (FindItemByHotKey(b, k, number)) line.LineOk = false;
      break;
    case '!':
      // Only an Item that bears k is deleted; the QuitRow's "Q" is none.
      if (FindItemByHotKey(b, k, number) && number <= b.VSize) {
        int m = number;
        if (n == m) {
          operation = '=';
        } else {
          if (n > m) --n;
          DeleteItem(b, m);
        }
      }
      break;
    default:
      ReportMenuError(line, MenuError::kBadCondition);
      break;
  }
  if (!line.LineOk) return;

  // Here 1 <= n <= VSize + 1 and n <= 25.
  switch (operation) {
    case '<':
      InsertItem(b, n);
      break;
    case '=':
      if (n > b.VSize) {
        InsertItem(b, n);
      } else {
        ClearItem(b, n);
      }
      break;
    case '>':
      if (n >= kMaxItems) {
        ReportMenuError(line, MenuError::kTooManyLines);
      } else {
        if (n <= b.VSize) ++n;
        InsertItem(b, n);
      }
      break;
    default:
      ReportMenuError(line, MenuError::kBadOperation);
      break;
  }
  if (!line.LineOk) return;

  HotKey(b, n) = k;
  NextChar(line);
  MoveKey(b, n) = line.LineChar;
  NextChar(line);  // the separator
  ApplyLineText(b, line, n, a);
}
