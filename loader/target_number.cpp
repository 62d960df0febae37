#include "loader/menu_line.h"

int TargetNumber(const MenuBlock& b, MenuLine& line, uint8_t first, uint8_t second) {
  if (second < '0' || second > '9') {
    ReportMenuError(line, MenuError::kMissingTarget);
    return 0;
  }
  int n = 10 * (first - '0') + (second - '0');
  if (n > b.VSize + 1) n = b.VSize + 1;
  if (n > kMaxItems) n = kMaxItems;
  // Items are numbered from 1: a target of 0 names none, and is rejected as
  // the number is when it is missing.
  if (n < 1) ReportMenuError(line, MenuError::kMissingTarget);
  return n;
}
