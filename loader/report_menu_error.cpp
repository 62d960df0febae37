/*
 * Rejects a menu line for the kinds of error that call for it and, when Talk is on, prints the
 * line, the place of the error and its message.
 */
#include "platform/start_up.h"
#include "loader/menu_line.h"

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
  // Digits come lowest first, 305 as 5, 0, 3, and are appended from the back; a value of 0 still
  // gives one digit.
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) AppendChar(t, static_cast<uint8_t>(digits[--n]));
}

}  // namespace

void ReportMenuError(MenuLine& line, MenuError kind) {
  const ErrorKind& k = kKinds[static_cast<int>(kind)];
  // Before the Talk test, so a line is rejected in silence too; the other kinds leave LineOk as it
  // was.
  if (k.Rejects) line.LineOk = false;
  if ((Block().Flag & kTalk) == 0) return;  // what follows prints nothing without Talk

  TalkLine("");
  TalkLine(line.LineText);
  TalkText("   ***** Menu error *****   v radku ");
  Text at;
  AppendDecimal(at, line.LineNo);
  AppendString(at, " na pozici ");
  TalkText(at);
  Text pos;
  AppendDecimal(pos, line.LinePos);
  AppendString(pos, ". ");
  TalkLine(pos);
  TalkText(k.Message);
  if (k.Rejects) TalkText(", ignoruji radek.");
  TalkLine("");
}
