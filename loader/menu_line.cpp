#include "loader/menu_line.h"

#include "common/config_format.h"
#include "platform/start_up.h"
#include "platform/std_output.h"

void ParseMenuLines(MenuBlock& b, TextFile& f, const KestoArgs& a) {
  MenuLine line;
  line.LineNo = 0;
  // At least one line, also when the file is at its end from the start.
  do {
    ReadMenuLine(f, line);
    ApplyMenuLine(b, line, a);
  } while (!AtEnd(f));
}

// ---- One line ----

void ReadMenuLine(TextFile& f, MenuLine& line) {
  uint8_t bytes[kTextMax];
  size_t n = 0;
  for (;;) {
    if (AtEnd(f)) {
      bytes[0] = ' ';
      n = 1;
    } else {
      n = ReadLine(f, bytes, kTextMax);  // the rest of a longer line is skipped
    }
    ++line.LineNo;
    if (n < kTextMax) bytes[n++] = ' ';  // a full line has no room for it
    // An empty line is now one blank: skipped, but counted.
    if (!(n == 1 && bytes[0] == ' ')) break;
  }
  // Drops the blank added above, or the 255th byte of a full line.
  line.LineText = MakeText(bytes, n - 1);
  line.LinePos = 0;
  line.LineChar = ' ';
  line.LineOk = true;
}

void NextChar(MenuLine& line) {
  if (line.LinePos < line.LineText.Len) {
    line.LineChar = line.LineText.Chars[line.LinePos];
    ++line.LinePos;
  } else {
    line.LineOk = false;
    line.LineChar = ' ';
  }
}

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
    if (n > b.VSize) ReportMenuError(b, line, MenuError::kMissingTarget);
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
      ReportMenuError(b, line, MenuError::kBadCondition);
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
        ReportMenuError(b, line, MenuError::kTooManyLines);
      } else {
        if (n <= b.VSize) ++n;
        InsertItem(b, n);
      }
      break;
    default:
      ReportMenuError(b, line, MenuError::kBadOperation);
      break;
  }
  if (!line.LineOk) return;

  HotKey(b, n) = k;
  NextChar(line);
  MoveKey(b, n) = line.LineChar;
  NextChar(line);  // the separator
  ApplyLineText(b, line, n, a);
}

int TargetNumber(const MenuBlock& b, MenuLine& line, uint8_t first, uint8_t second) {
  if (second < '0' || second > '9') {
    ReportMenuError(b, line, MenuError::kMissingTarget);
    return 0;
  }
  int n = 10 * (first - '0') + (second - '0');
  if (n > b.VSize + 1) n = b.VSize + 1;
  if (n > kMaxItems) n = kMaxItems;
  // Items are numbered from 1: a target of 0 names none, and is rejected as
  // the number is when it is missing.
  if (n < 1) ReportMenuError(b, line, MenuError::kMissingTarget);
  return n;
}

// ---- The text part ----

namespace {

// Where the next text character goes, and its class.
struct TextCursor {
  int TextPos = 1;       // next free text position, 1..51
  uint8_t CurClass = kCommand;
};

// Character c at TextPos of Item n with the current class; TextPos moves on.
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
      ReportMenuError(b, line, MenuError::kParameterMissing);
    } else if (d == 0) {
      ReportMenuError(b, line, MenuError::kParameterZero);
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
          ReportMenuError(b, line, MenuError::kLineTooLong);
        }
        break;
    }
    NextChar(line);
  }
}

// ---- Reports ----

namespace {

struct ErrorKind {
  const char* Message;
  bool Rejects;
};

// Indexed by MenuError.
constexpr ErrorKind kKinds[] = {
    {"Pos. 2-Cislo odkazoveho radku chybi", true},
    {"Pos. 5-Pripustne symboly: ' ','?','!'", true},
    {"Pos. 3-Pripustne symboly: '=','>','<'", true},
    {"Prilis mnoho radek do menu", true},
    {"Vstupni radek neobsahoval tolik parametru", false},
    {"Zakazany parametr '%0'", false},
    {"Prilis dlouhy radek", false},
};

// Decimal digits of value, without leading zeros.
void AppendDecimal(Text& t, uint32_t value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) AppendChar(t, static_cast<uint8_t>(digits[--n]));
}

}  // namespace

void ReportMenuError(const MenuBlock& b, MenuLine& line, MenuError kind) {
  const ErrorKind& k = kKinds[static_cast<int>(kind)];
  if (k.Rejects) line.LineOk = false;
  // Talk as this block has it; the lines are those TalkLine and TalkText
  // would print.
  if ((b.Flag & kTalk) == 0) return;
  WriteOutputString("\r\n");
  WriteOutputText(line.LineText);
  WriteOutputString("\r\n");
  WriteOutputString("   ***** Menu error *****   v radku ");
  Text at;
  AppendDecimal(at, line.LineNo);
  AppendString(at, " na pozici ");
  AppendDecimal(at, line.LinePos);
  AppendString(at, ". \r\n");
  WriteOutputText(at);
  WriteOutputString(k.Message);
  if (k.Rejects) WriteOutputString(", ignoruji radek.");
  WriteOutputString("\r\n");
}
