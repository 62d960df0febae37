#include "loader/menu_line.h"

#include "common/config_format.h"
#include "platform/messages.h"
#include "platform/start_up.h"
#include "platform/std_output.h"

void ParseMenuLines(MenuBlock& b, LineCursor& f, const KestoArgs& a, MenuSource* source) {
  MenuLine line;
  line.LineNo = 0;
  line.Source = source;
  // At least one line, also when the file is at its end from the start.
  do {
    ReadMenuLine(b, f, line);
    ApplyMenuLine(b, line, a);
  } while (!AtEnd(f));
}

// ---- One line ----

namespace {

// The lost characters that lie in the line read from offset start on: each
// reported at its position; those beyond the line's cut are left out, as
// the rest of the line is.
void ReportLostChars(const MenuBlock& b, MenuLine& line, size_t start) {
  MenuSource& s = *line.Source;
  const size_t end = start + line.LineText.Len;
  while (s.NextLost < s.LostCount && s.Lost[s.NextLost].Offset < end) {
    const LostChar& lost = s.Lost[s.NextLost++];
    if (lost.Offset < start) continue;  // in the header, or an empty line's end
    line.LinePos = static_cast<uint8_t>(lost.Offset - start + 1);
    ReportMenuError(b, line, MenuError::kNoCp895Form);
  }
  line.LinePos = 0;
}

}  // namespace

void ReadMenuLine(const MenuBlock& b, LineCursor& f, MenuLine& line) {
  uint8_t bytes[kTextMax];
  size_t n = 0;
  size_t start = 0;
  for (;;) {
    line.AtFileEnd = AtEnd(f);
    start = f.Pos;
    line.FileLine = f.Line;
    if (line.AtFileEnd) {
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
  // LF bytes at the start of a line have ended lines already (ReadLine takes
  // LF alone as a line end), so the line's text begins at start.
  if (line.Source != nullptr && !line.AtFileEnd) ReportLostChars(b, line, start);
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
      if (FindItemByHotKey(b, k, number)) {
        ReportMenuError(b, line, MenuError::kLineLeftOut);
        line.LineOk = false;
      }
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
  bool BeyondHSize = false;  // text beyond HSize reported for this line
};

// Character c at TextPos of Item n with the current class; TextPos moves on.
// The first character of the line that is no blank and lies beyond HSize,
// where the window never shows it, a command never runs it and F2 never
// writes it, is reported.
void StoreChar(MenuBlock& b, MenuLine& line, int n, TextCursor& t, uint8_t c) {
  if (t.TextPos > b.HSize && c != ' ' && !t.BeyondHSize) {
    t.BeyondHSize = true;
    ReportMenuError(b, line, MenuError::kBeyondHSize);
  }
  ItemChar(b, n, t.TextPos) = c;
  SetCharClass(b, n, t.TextPos, t.CurClass);
  ++t.TextPos;
}

// A "%" reference; the cursor stands on the "%". Leaves the cursor on the
// digit, or on the blank or "%" that ended the name.
void ApplyReference(MenuBlock& b, MenuLine& line, int n, TextCursor& t, const KestoArgs& a) {
  const uint8_t at = line.LinePos;  // the "%"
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
      // Replaced here, once: a report for those who meant the menu to
      // look it up when the Item runs, or meant a "%" of the command.
      const uint8_t end = line.LinePos;
      line.LinePos = at;
      ReportMenuError(b, line, MenuError::kNameAtLoad);
      line.LinePos = end;
      value = EnvValue(value);
    }
  }
  // What does not fit is dropped without a report.
  for (int i = 0; i < value.Len && t.TextPos <= kItemChars; ++i) StoreChar(b, line, n, t, value.Chars[i]);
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
          StoreChar(b, line, n, t, c);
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
  const char* Message;  // as Talk prints it
  bool Rejects;
  const char* What;     // in English, for the note and the menu tool (looked up)
};

// Indexed by MenuError.
constexpr ErrorKind kKinds[] = {
    {TrId("Pos. 2-Cislo odkazoveho radku chybi"), true,
     TrId("positions 1-2 name no Item: neither a number 01-25 nor the hot key of an Item; the line is "
          "ignored")},
    {TrId("Pos. 5-Pripustne symboly: ' ','?','!'"), true,
     TrId("the condition at position 5 must be ' ', '?' or '!'; the line is ignored")},
    {TrId("Pos. 3-Pripustne symboly: '=','>','<'"), true,
     TrId("the operation at position 3 must be '=', '<' or '>'; the line is ignored")},
    {TrId("Prilis mnoho radek do menu"), true,
     TrId("'>' behind Item 25: there is no room for another Item; the line is ignored")},
    {TrId("Vstupni radek neobsahoval tolik parametru"), false,
     TrId("no such positional parameter was given; nothing is inserted")},
    {TrId("Zakazany parametr '%0'"), false,
     // xgettext:no-c-format
     TrId("'%0' is no parameter; nothing is inserted")},
    {TrId("Prilis dlouhy radek"), false, TrId("the text is longer than 50 characters; this one is dropped")},
    {TrId("Znak nema tvar v CP895, nahrazen '?'"), false,
     TrId("this character has no form in the menu's code page (CP895); it became '?'")},
    {TrId("Text za HSize: nezobrazen, nespusten, neulozen"), false,
     TrId("text beyond HSize: not shown, not run, not saved")},
    {nullptr, false,
     TrId("'%' in command or comment text: %NAME% is replaced once, as the file loads, by the "
          "variable's value (an unset one gives nothing), and F2 saves the value; in reference text "
          "(\u2584) it stays and is looked up each time the Item runs")},
    {nullptr, false,
     TrId("the condition '?' leaves this line out: an Item already has the hot key at position 4 "
          "(Q: the Quit line)")},
};
static_assert(sizeof kKinds / sizeof kKinds[0] == static_cast<size_t>(MenuError::kLineLeftOut) + 1,
              "one row for each MenuError");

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

const char* MenuErrorWhat(MenuError kind) { return kKinds[static_cast<int>(kind)].What; }

void ReportMenuError(const MenuBlock& b, MenuLine& line, MenuError kind) {
  const ErrorKind& k = kKinds[static_cast<int>(kind)];
  if (k.Rejects) line.LineOk = false;
  if (line.Source != nullptr && line.Source->Notes != nullptr && line.Source->Notes->Report) {
    LoadReport r;
    // The blank line read at the end of a file that ends in empty lines
    // changes nothing: its report is no error of the file.
    r.Error = k.Rejects && !line.AtFileEnd;
    r.Line = line.FileLine;
    r.Pos = line.LinePos;
    r.LineText = line.LineText;
    r.What = line.AtFileEnd && k.Rejects ? TrId("empty lines end the file: the loader reads one more line, "
                                                "a blank, and ignores it")
                                         : k.What;
    // The character lost is the one ReportLostChars has just taken.
    if (kind == MenuError::kNoCp895Form) r.Char = line.Source->Lost[line.Source->NextLost - 1].Char;
    line.Source->Notes->Report(line.Source->Notes->Context, r);
  }
  // Talk as this block has it; the lines are those TalkLine and TalkText
  // would print.
  if ((b.Flag & kTalk) == 0 || k.Message == nullptr) return;
  WriteOutputString("\r\n");
  WriteOutputText(line.LineText);
  WriteOutputString("\r\n");
  WriteOutputText(TrCp895("   ***** Menu error *****   v radku "));
  Text at;
  AppendDecimal(at, line.LineNo);
  AppendText(at, TrCp895(" na pozici "));
  AppendDecimal(at, line.LinePos);
  AppendString(at, ". \r\n");
  WriteOutputText(at);
  WriteOutputText(TrCp895(k.Message));
  if (k.Rejects) WriteOutputText(TrCp895(", ignoruji radek."));
  WriteOutputString("\r\n");
}
