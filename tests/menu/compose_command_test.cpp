// Command composition: Items -> command line and reports, without a console;
// then the key loop's use of it: CommandLine, the echo, the MoveKey's YCur.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/compose_command.h"
#include "menu/run_menu.h"
#include "platform/dos_environment.h"
#include "platform/start_up.h"
#include "screen/screen_access.h"
#include "tests/support/window_test_util.h"

namespace {

struct ItemSetup {
  char HotKey;
  char MoveKey;
  std::string Text;
  std::string Classes;
  int SpanStart;
  int SpanEnd;
};

struct ComposeCase {
  const char* Name;
  int HSize;
  std::vector<ItemSetup> Items;  // Item 1 is composed
  std::string Line;              // the command line expected
  std::string Output;            // Talk lines and bells (chr 7) reported, in order
  int YCur;                      // YCur expected after the MoveKey's step
  std::string Circular = "";     // the hot keys reported in circular references
  std::string MoveOutput = "";   // standard output of the MoveKey's step
};

// The reports as the standard output of a run with Talk set would hold them,
// and the circular references apart (those go to the screen).
class RecordedReports : public ComposeReports {
 public:
  void Talk(const Text& line) override {
    Out.append(reinterpret_cast<const char*>(line.Chars), line.Len);
    Out += "\r\n";
  }
  void Bell() override { Out += '\x07'; }
  void CircularReference(uint8_t hotKey) override { Circular += static_cast<char>(hotKey); }
  std::string Out;
  std::string Circular;
};

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// Item 1 refers to A..D (50 characters each) and then to E, whose span
// holds eLen Command characters, beside 45 Command characters of its own.
ComposeCase LongItemCase(const char* name, int eLen, bool accepted) {
  ComposeCase c{name, 50, {}, "", "", 1};
  c.Items.push_back({'1', '1', "ABCDE" + Repeat('x', 45), "11111", 1, 1});
  std::string all;
  for (char k : std::string("ABCD")) {
    c.Items.push_back({k, ' ', Repeat(static_cast<char>(k + 32), 50), "", 1, 50});
    all += Repeat(static_cast<char>(k + 32), 50);
  }
  c.Items.push_back({'E', ' ', Repeat('e', eLen), "", 1, eLen});
  all += Repeat('e', eLen) + Repeat('x', 45);
  c.Line = accepted ? all : "";
  c.Output = accepted ? "" : "Menu error 1 - too long Dos Line, too many references\r\n";
  return c;
}

// Item 1 refers to A..D and then to %V%, whose value is vLen characters.
ComposeCase LongVariableCase(const char* name, int vLen, bool accepted) {
  ComposeCase c{name, 50, {}, "", "", 1};
  c.Items.push_back({'1', '1', "ABCD%V%" + Repeat('x', 43), "1111111", 1, 1});
  std::string spans;
  for (char k : std::string("ABCD")) {
    c.Items.push_back({k, ' ', Repeat(static_cast<char>(k + 32), 50), "", 1, 50});
    spans += Repeat(static_cast<char>(k + 32), 50);
  }
  // Refused, the value is left out and the scan stops, but the line is used.
  c.Line = spans + (accepted ? Repeat('v', vLen) : "") + Repeat('x', 43);
  c.Output = accepted ? "" : "Menu error 1 - too long Dos Line, too many references\r\n";
  return c;
}

std::vector<ComposeCase> Cases() {
  std::vector<ComposeCase> v = {
      {"AllCommandKeepsTrailingBlanks", 10, {{'D', 'D', "dir /w", "", 1, 1}}, "dir /w    ", "", 1},
      {"CommentsLeaveNoGap", 6, {{'D', 'D', "abxycd", "002200", 1, 1}}, "abcd", "", 1},
      {"ItemReferenceInsertsSpan", 3,
       {{'D', 'D', "aXb", "010", 1, 1}, {'X', ' ', "dir", "", 1, 3}}, "adirb", "", 1},
      {"SpanOfOneCommandCharacter", 3,
       {{'D', 'D', "aX", "01", 1, 1}, {'X', ' ', "dir", "", 1, 1}}, "ad ", "", 1},
      {"SpanOfOneCommentCharacter", 3,
       {{'D', 'D', "aX", "01", 1, 1}, {'X', ' ', "dir", "2", 1, 1}}, "a ", "", 1},
      {"NestedSpans", 8,
       {{'D', 'D', "<X>", "010", 1, 1}, {'X', ' ', "a[Y]b", "00100", 1, 5},
        {'Y', ' ', "c%V%d", "01110", 1, 5}},
       "<a[cvald]b>     ", "", 1},
      {"VariableInReferenceCharacters", 10, {{'D', 'D', "x%V%y", "01110", 1, 1}}, "xvaly     ", "", 1},
      {"VariableNameInLowerCase", 10, {{'D', 'D', "%v%", "111", 1, 1}}, "val       ", "", 1},
      {"UnsetVariableDisappears", 10, {{'D', 'D', "a%NOPE%b", "01111110", 1, 1}}, "ab  ", "", 1},
      {"ClosingPercentOfCommandClassStaysInPlace", 6, {{'D', 'D', "%V%ab", "11000", 1, 1}},
       "val%ab ", "", 1},
      {"LonePercentAtTheEnd", 3, {{'D', 'D', "ab%", "001", 1, 1}}, "ab",
       "\x07Invalid Dos varialble reference :S\r\n", 1},
      {"PercentWithoutCloseBeforeOtherClass", 6, {{'D', 'D', "%Vxy", "1100", 1, 1}}, "xy  ",
       "\x07Invalid Dos varialble reference :S\r\n", 1},
      {"InvalidReference", 3, {{'D', 'D', "aZ", "01", 1, 1}}, "a ", "Z - Invalid reference\r\n\x07", 1},
      {"QReferenceIsInvalidButQMoveReachesQuitRow", 3, {{'D', 'Q', "aQ", "01", 1, 1}}, "a ",
       "Q - Invalid reference\r\n\x07", 3},
      {"PercentHotKeyTakesEveryPercent", 5,
       {{'D', 'D', "%V%", "111", 1, 1}, {'%', ' ', "p", "", 1, 1}}, "pp  ",
       "V - Invalid reference\r\n\x07", 1},
      {"SelfReferenceOutsideSpanInsertsOnce", 4, {{'D', 'D', "abX", "001", 1, 2}, {'X', ' ', "", "", 1, 1}},
       "ab  ", "", 1},
      {"SelfReferenceInsideSpanIsCircular", 3, {{'D', 'D', "aD", "01", 1, 2}}, "", "", 1, "D"},
      {"MutualReferencesAreCircular", 3,
       {{'A', 'A', "aB", "01", 1, 2}, {'B', ' ', "bA", "01", 1, 2}}, "", "", 1, "B"},
      {"MoveKeyNamesAnotherItem", 3, {{'D', 'X', "cmd", "", 1, 1}, {'X', ' ', "", "", 1, 1}}, "cmd",
       "", 2},
      {"BlankMoveKeyFindsBlankHotKey", 3, {{'D', ' ', "cmd", "", 1, 1}, {' ', ' ', "", "", 1, 1}}, "cmd",
       "", 2},
      {"MoveKeyFindingNothing", 3, {{'D', ' ', "cmd", "", 1, 1}}, "cmd", "", 1, "",
       "  - Invalid move\r\n\x07"},
  };
  v.push_back(LongItemCase("SpanReaching249IsAccepted", 4, true));
  v.push_back(LongItemCase("SpanReaching250FailsTheLine", 5, false));
  v.push_back(LongVariableCase("VariableReaching249IsAccepted", 6, true));
  v.push_back(LongVariableCase("VariableReaching250StopsTheScan", 7, false));
  return v;
}

void PrintTo(const ComposeCase& c, std::ostream* os) { *os << c.Name; }

class ComposeTest : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeTest, Composes) {
  const ComposeCase& c = GetParam();
  const std::string value = c.Name == std::string("VariableReaching249IsAccepted")  ? Repeat('v', 6)
                            : c.Name == std::string("VariableReaching250StopsTheScan") ? Repeat('v', 7)
                                                                                       : "val";
  const std::string entry = "V=" + value;
  const char* env[] = {entry.c_str(), nullptr};
  SetDosEnvironment(env);
  MenuBlock b = MakeBlock(c.HSize, static_cast<int>(c.Items.size()), kTalk, 0, 0, 1);
  for (size_t k = 0; k < c.Items.size(); ++k) {
    const ItemSetup& s = c.Items[k];
    SetItem(b, static_cast<int>(k) + 1, s.HotKey, s.MoveKey, s.Text, s.Classes, s.SpanStart, s.SpanEnd);
  }

  // The composition alone: the block and the environment in, no console.
  RecordedReports reports;
  const Composition got = ComposeCommand(b, 1, EnvValue, reports);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.Line.Chars), got.Line.Len), c.Line);
  EXPECT_LE(got.Line.Len, 249);
  EXPECT_EQ(got.Failed, c.Line.empty()) << "in this table only a failure leaves the line empty";
  EXPECT_EQ(reports.Out, c.Output);
  EXPECT_EQ(reports.Circular, c.Circular);
  EXPECT_EQ(got.MoveKey, static_cast<uint8_t>(c.Items[0].MoveKey));

  // The key loop's step after it: CommandLine, and YCur from the MoveKey.
  MemoryConsole con(25, 80);
  UseConsole(con);
  ReadScreenInfo();
  UseMenuBlock(b);
  OutputCapture out(&con);
  ComposeCurrentItem();
  SetDosEnvironment(nullptr);
  EXPECT_EQ(CommandLineText(b), c.Line);
  EXPECT_EQ(out.Bytes(), c.Output + c.MoveOutput);
  EXPECT_EQ(b.YCur, c.YCur);
}

INSTANTIATE_TEST_SUITE_P(Compose, ComposeTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ComposeCase>& info) {
                           return std::string(info.param.Name);
                         });

// Only an Item is composed: line 0 and the lines past the Items give a
// failed, empty composition with nothing reported.
TEST(Compose, NoItemNoComposition) {
  MenuBlock b = MakeBlock(4, 2, kTalk, 0, 0, 1);
  SetItem(b, 1, 'A', 'A', "ab%Z", "0011", 1, 2);
  SetItem(b, 2, 'B', 'B', "cd", "", 1, 2);
  for (int n : {0, 3, 4, 255}) {
    RecordedReports reports;
    const Composition got = ComposeCommand(b, n, EnvValue, reports);
    EXPECT_TRUE(got.Failed) << n;
    EXPECT_EQ(got.Line.Len, 0) << n;
    EXPECT_EQ(reports.Out + reports.Circular, "") << n;
  }
}

// The echo and the circular-reference report are on the screen, always,
// whatever Talk says; the invalid move goes to standard output.
TEST(Compose, EchoAndCircularReportOnScreen) {
  MemoryConsole con(6, 30);
  con.Cursor = 0x0000;
  UseConsole(con);
  ReadScreenInfo();
  MenuBlock b = MakeBlock(4, 2, 0, 0, 0, 1);
  SetItem(b, 1, 'A', 'M', "aB", "01", 1, 2);
  SetItem(b, 2, 'B', ' ', "bA", "01", 1, 2);
  UseMenuBlock(b);
  OutputCapture out(&con);
  ComposeCurrentItem();
  EXPECT_EQ(con.RowText(0).substr(0, 22), "Circular reference! B ");
  EXPECT_EQ(CellAttr(con.GetCell(0, 0)), 0x05);
  EXPECT_EQ(con.RowText(2).substr(0, 5), "A  M ") << "hot key, empty command, move key";
  EXPECT_EQ(CellAttr(con.GetCell(2, 0)), 0x04);
  EXPECT_EQ(CellAttr(con.GetCell(2, 3)), 0x03);
  EXPECT_EQ(con.Cursor, 0x0300) << "the cursor below the echo";
  EXPECT_EQ(out.Bytes(), "M - Invalid move\r\n\x07") << "written without Talk";
}

}  // namespace
