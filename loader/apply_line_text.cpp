#include "common/config_format.h"
#include "platform/start_up.h"
#include "loader/menu_line.h"

namespace {

struct TextCursor {
  int TextPos = 1;       // next free text position, 1..51
  uint8_t CurClass = kCommand;
};

void StoreChar(MenuBlock& b, int n, TextCursor& t, uint8_t c) {
  ItemChar(b, n, t.TextPos) = c;
  SetCharClass(b, n, t.TextPos, t.CurClass);
  ++t.TextPos;
}

// A "%" reference; the cursor stands on the "%". Leaves the cursor on the
// digit, or on the blank or "%" that ended the name.
void ApplyReference(MenuBlock& b, MenuLine& line, int n, TextCursor& t, const KestoArgs& a) {
  NextChar(line);
  Text value;
  uint8_t c = line.LineChar;
  if (c >= '0' && c <= '9') {
    int d = c - '0';
    if (d > a.ParCount) {
      ReportMenuError(line, MenuError::kParameterMissing);
    } else if (d == 0) {
      ReportMenuError(line, MenuError::kParameterZero);
    } else {
      value = a.Params[d - 1];
    }
  } else {
    while (line.LineChar != ' ' && line.LineChar != '%') {
      AppendChar(value, line.LineChar);
      NextChar(line);
    }
    if (t.CurClass == kReference) {
      // Kept as written; the menu expands it when it composes the command.
      Text quoted = MakeText("%");
      AppendText(quoted, value);
      AppendChar(quoted, '%');
      value = quoted;
    } else {
      value = EnvValue(value);
    }
  }
  // What does not fit is dropped without a report.
  for (int i = 0; i < value.Len && t.TextPos <= kItemChars; ++i) StoreChar(b, n, t, value.Chars[i]);
}

}  // namespace

void ApplyLineText(MenuBlock& b, MenuLine& line, int n, const KestoArgs& a) {
  TextCursor t;
  NextChar(line);
  while (line.LineOk) {
    uint8_t c = line.LineChar;
    switch (c) {
      case kMarkCommand:
        t.CurClass = kCommand;
        break;
      case kMarkReference:
        t.CurClass = kReference;
        break;
      case kMarkComment:
        t.CurClass = kComment;
        break;
      case kMarkSpanStart:
        Item(b, n).SpanStart = static_cast<uint8_t>(t.TextPos);
        break;
      case kMarkSpanEnd:
        Item(b, n).SpanEnd = static_cast<uint8_t>(t.TextPos - 1);
        t.CurClass = kCommand;
        break;
      case '%':
        ApplyReference(b, line, n, t, a);
        break;
      default:
        if (t.TextPos <= kItemChars) {
          StoreChar(b, n, t, c);
        } else {
          ReportMenuError(line, MenuError::kLineTooLong);
        }
        break;
    }
    NextChar(line);
  }
}
