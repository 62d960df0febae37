// The six header values, their limits and stops, and the load around the
// menu lines: blank keys, the Flag merge keeping Talk.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "loader/loader.h"
#include "loader_test_support.h"
#include "platform/start_up.h"
#include "tests/support/memory_console.h"

namespace {

// One header text with the outcome the load must have; stop and location together name the value
// that failed, and both stay empty-handed (0 and "") when the load finishes.
struct HeaderCase {
  const char* name;
  std::string file;
  int values[6];  // HMargin, HSize, VMargin, VSize, YCur, Flag afterwards
  int stop;       // 0 or the exit code
  const char* location;
  std::string talk;
};

// As an expected value it means the load stopped before reaching that field. The VSize column
// cannot show this, because 0 stands there before the load as well.
const int kOld = 0xEE;  // what BlockWithItems leaves in the header (VSize there is 0)
// Both messages have to be defined above kCases: the table copies them during its own
// initialisation, and the objects of one file are initialised from top to bottom.
const std::string kHSizeMsg = "HSize prilis velka, redukovano na maximum\r\n";
const std::string kVSizeMsg = "VSize prilis velka, redukovano na maximum\r\n";

// A value is cut to its low byte before the limits apply: 51 becomes 50 with a report, 256 becomes
// 0 without one, and -$10 is 240, which drops to 25. An unreadable value leaves 0 in its field (in
// Flag, just the block's Talk), keeps the later fields as they were and stops the load. A file
// that ends early gives 0 for the rest and no stop. The literal is split behind \x1A because the
// escape would otherwise take in the 3 that follows.
const HeaderCase kCases[] = {
    {"plain decimal", "1\r\n2\r\n3\r\n0\r\n5\r\n6\r\n", {1, 2, 3, 0, 5, 6 | kTalk}, 0, "", ""},
    {"7 in every spelling, with legends and blank lines",
     "7\r\n\r\n  +7  HSize\r\n\t$07\r\n\r\n\r\n  7  VSize \xAF - chr(175)\r\n$7\n-$F9 Flag\r\n",
     {7, 7, 7, 7, 7, 7 | kTalk}, 0, "", ""},
    {"modulo 256", "300\r\n-1\r\n$C5\r\n-$10\r\n123456789012345678901234567890\r\n$ff\r\n",
     {44, 50, 197, 25, 210, 0xFF}, 0, "", kHSizeMsg + kVSizeMsg},
    {"the limits are tested on the byte", "0\r\n51\r\n0\r\n256\r\n0\r\n0\r\n", {0, 50, 0, 0, 0, kTalk}, 0,
     "", kHSizeMsg},
    {"at most 32 bytes of a run", "1" + std::string(31, '0') + "x\r\n0\r\n0\r\n0\r\n0\r\n0\r\n",
     {0, 0, 0, 0, 0, kTalk}, 0, "", ""},
    {"values all on one line are one value", "1 2 3 4 5 6\r\n", {1, 0, 0, 0, 0, kTalk}, 0, "", ""},
    {"the file ends after three values", "1\r\n2\r\n3\r\n", {1, 2, 3, 0, 0, kTalk}, 0, "", ""},
    {"Ctrl-Z ends the header", "1\r\n2\r\n\x1A" "3\r\n4\r\n", {1, 2, 0, 0, 0, kTalk}, 0, "", ""},
    {"7x stops with 106", "1\r\n7x\r\n3\r\n", {1, 0, kOld, 0, kOld, kTalk}, 106, "ReadHeader (HSize)", ""},
    {"a sign alone is no number", "1\r\n2\r\n3\r\n4\r\n5\r\n+\r\n", {1, 2, 3, 4, 5, kTalk}, 106,
     "ReadHeader (Flag)", ""},
    {"$ alone is no number", "$\r\n", {0, kOld, kOld, 0, kOld, kTalk}, 106, "ReadHeader (HMargin)", ""},
    {"a hexadecimal digit without $ is no number", "0\r\n0\r\n0\r\nA\r\n", {0, 0, 0, 0, kOld, kTalk}, 106,
     "ReadHeader (VSize)", ""},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HeaderCase; a failure then shows the case's name.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class ReadHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ReadHeaderTest, Values) {
  const HeaderCase& c = GetParam();
  MenuBlock b = BlockWithItems("");
  b.Flag = kTalk;
  UseMenuBlock(b);
  OutputCapture out;
  const MenuFile f = MakeMenuFile(std::vector<uint8_t>(c.file.begin(), c.file.end()));
  KestoArgs a;
  LoadStop stop = LoadConfiguration(b, f, a);
  // Widened to int so that a mismatch prints as plain numbers, and listed in the order of
  // HeaderCase::values so that one index serves both arrays.
  int got[6] = {b.HMargin, b.HSize, b.VMargin, b.VSize, b.YCur, b.Flag};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], c.values[i]) << "value " << i + 1;
  EXPECT_EQ(stop.Code, c.stop);
  EXPECT_STREQ(stop.Location, c.location);
  // A stopped load prints nothing of the lines; a finished one may add the
  // report of the blank line at the end, which comes after the header's.
  EXPECT_EQ(out.Bytes().substr(0, c.talk.size()), c.talk);
}

// GoogleTest wants names that are unique and made of letters, digits and underscores, so two cases
// must not differ in punctuation alone. "7x stops with 106" becomes 7x_stops_with_106.
INSTANTIATE_TEST_SUITE_P(Header, ReadHeaderTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HeaderCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) {
                             // The cast matters because std::isalnum is undefined for a negative
                             // char.
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

// Talk is bit $40. It comes from the block, and the other seven bits come from the file: $BF on a
// block with Talk gives $FF, $FF on a block without it gives $BF. The last case has both sides at
// once: the old $3F goes, the file's $40 is ignored, and 0 remains.
TEST(LoadConfiguration, FlagMergeKeepsTalk) {
  struct Case {
    uint8_t blockFlag;
    const char* fileFlag;
    uint8_t flag;
  } cases[] = {{kTalk, "$BF", 0xFF}, {kTalk, "$00", kTalk}, {0, "$FF", 0xBF}, {0x3F, "$40", 0}};
  for (const Case& c : cases) {
    std::string file = std::string("0\r\n0\r\n0\r\n0\r\n0\r\n") + c.fileFlag + "\r\n";
    MenuBlock b = BlockWithItems("");
    b.Flag = c.blockFlag;
    UseMenuBlock(b);
    OutputCapture out;
    const MenuFile f = MakeMenuFile(std::vector<uint8_t>(file.begin(), file.end()));
    KestoArgs a;
    ASSERT_EQ(LoadConfiguration(b, f, a).Code, 0);
    EXPECT_EQ(b.Flag, c.flag) << c.fileFlag;
  }
}

TEST(LoadConfiguration, HeaderVSizeItemsKeepTextAndLoseKeys) {
  MenuBlock b = BlockWithItems("abcdef");
  // Gives the six Items a MoveKey that is not blank, so that the blanking of Items 1 to 3 and the
  // sparing of Item 4 can both be seen.
  for (int n = 1; n <= 6; ++n) MoveKey(b, n) = 'm';
  const MenuBlock before = b;
  UseMenuBlock(b);
  OutputCapture out;
  // VSize 3, no menu lines: the blank line at the end finds Item 1 by its
  // now blank key and is dropped without a report.
  std::string file = "0\r\n40\r\n0\r\n3\r\n9\r\n$05\r\n";
  const MenuFile f = MakeMenuFile(std::vector<uint8_t>(file.begin(), file.end()));
  KestoArgs a;
  ASSERT_EQ(LoadConfiguration(b, f, a).Code, 0);
  EXPECT_EQ(DescribeItems(b), (std::vector<std::string>{"__ 1-1 old1", "__ 1-1 old2", "__ 1-1 old3"}));
  EXPECT_EQ(HotKey(b, 4), 'd');  // above VSize: untouched
  EXPECT_EQ(MoveKey(b, 4), 'm');
  EXPECT_EQ(std::memcmp(b.CommandLine, before.CommandLine, 255), 0);
  EXPECT_EQ(b.YCur, 9);  // fixed later, by the main program
  EXPECT_EQ(out.Bytes(), "");
}

TEST(LoadConfiguration, ReportsCountLinesFromBehindTheFlag) {
  MenuBlock b = BlockWithItems("");
  UseMenuBlock(b);
  OutputCapture out;
  std::string file = "\r\n0\r\n\r\n40\r\n0\r\n0\r\n1\r\n$45 legend\r\n\r\n01=A*  t\r\n";
  const MenuFile f = MakeMenuFile(std::vector<uint8_t>(file.begin(), file.end()));
  KestoArgs a;
  ASSERT_EQ(LoadConfiguration(b, f, a).Code, 0);
  EXPECT_EQ(out.Bytes(), MenuReport("01=A*  t", 2, 5, "Pos. 5-Pripustne symboly: ' ','?','!'", true));
}

// The quit row is VSize + 2. A YCur up to VSize stays, 0 included, and anything larger goes to the
// quit row, even VSize + 1: with 5 Items, 5 stays 5, while 6 and 200 become 7.
TEST(FixYCur, BeyondTheItemsIsTheQuitRow) {
  struct Case {
    int vsize, ycur, fixed;
  } cases[] = {{5, 6, 7}, {5, 7, 7}, {5, 200, 7}, {5, 5, 5}, {5, 0, 0}, {0, 1, 2}, {25, 26, 27}};
  for (const Case& c : cases) {
    MenuBlock b{};
    b.VSize = static_cast<uint8_t>(c.vsize);
    b.YCur = static_cast<uint8_t>(c.ycur);
    FixYCur(b);
    EXPECT_EQ(b.YCur, c.fixed) << c.vsize << " " << c.ycur;
  }
}

}  // namespace

namespace {

// A menu as the writer leaves it: the header with its legends, then one "="
// line per Item with both span markers and class markers where classes change.
TEST(LoadConfiguration, AWrittenMenuOf25ItemsReadsBackInPlace) {
  std::string file =
      "  3  HMargin      \xDF - chr(223)\r\n 12  HSize        \xDB - chr(219)\r\n"
      "  4  VMargin      \xDC - chr(220)\r\n 25  VSize        \xAF - chr(175)\r\n"
      " 20  YCur         \xAE - chr(174)\r\n$4D  Flag (0,Talk,Help,End,JustExec,Insert,LastLeft,LastUp)\r\n";
  for (int n = 1; n <= 25; ++n) {
    char number[3] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10), 0};
    char key = static_cast<char>('A' + n - 1);
    // For n = 7 this gives 07=G, a blank, g, a blank, then "itX" between the span markers and
    // "c07" as comment. The blank behind the hot key fills position 5, where only a few symbols
    // are allowed.
    file += std::string(number) + "=" + key + " " + static_cast<char>('a' + n - 1) + " " + kSpanOn + "it" +
            kRef + "X" + kSpanOff + kCom + "c" + number + "\r\n";
  }
  MenuBlock b = BlockWithItems("");
  b.Flag = 0;
  UseMenuBlock(b);
  OutputCapture out;
  const MenuFile f = MakeMenuFile(std::vector<uint8_t>(file.begin(), file.end()));
  KestoArgs a;
  ASSERT_EQ(LoadConfiguration(b, f, a).Code, 0);
  EXPECT_EQ(out.Bytes(), "");
  EXPECT_EQ(b.VSize, 25);
  EXPECT_EQ(b.YCur, 20);
  EXPECT_EQ(b.Flag, 0x0D);  // Talk stays as the block had it
  for (int n = 1; n <= 25; ++n) {
    std::string number = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
    // The markers take no place in the text, so the span covers columns 1 to 3 and six characters
    // carry six classes: CC for "it", R for X and three dashes for the comment.
    std::string want = std::string(1, static_cast<char>('A' + n - 1)) + static_cast<char>('a' + n - 1) +
                       " 1-3 itXc" + number + "/CCR---";
    EXPECT_EQ(DescribeItem(b, n), want);
  }
}

}  // namespace
