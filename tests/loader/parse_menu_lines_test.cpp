// The menu line parser: lines in, Items and reports out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "loader/loader.h"
#include "loader/menu_line.h"
#include "loader_test_support.h"
#include "platform/dos_environment.h"
#include "platform/start_up.h"
#include "tests/support/memory_console.h"

namespace {

// Feeds menu lines to ParseMenuLines on a block with known Items and compares the resulting Items
// and the printed report with a table. A row of kCases gives the HotKeys beforehand, the bytes of
// the lines and what is expected; Olds, Warnings and MenuReport build the expected parts. The
// fixture supplies the environment, and Parse binds a second block, captures the output and runs
// the parser. ItemsAndReports runs a row with Talk and again without, and the two blocks must come
// out equal.
const std::string kMissing = "Pos. 2-Cislo odkazoveho radku chybi";
const std::string kBadCond = "Pos. 5-Pripustne symboly: ' ','?','!'";
// The 3 is part of the message and not the reported position: the rows with a bad operation expect
// the report at position 5.
const std::string kBadOp = "Pos. 3-Pripustne symboly: '=','>','<'";
const std::string kTooMany = "Prilis mnoho radek do menu";
const std::string kParMissing = "Vstupni radek neobsahoval tolik parametru";
const std::string kPar0 = "Zakazany parametr '%0'";
const std::string kTooLong = "Prilis dlouhy radek";

// Items 1.. of BlockWithItems(keys) as they were, starting with "old<first>".
std::vector<std::string> Olds(const std::string& keys, int first = 1) {
  std::vector<std::string> items;
  for (size_t i = 0; i < keys.size(); ++i) {
    // DescribeItem shows a blank key as "_", so a blank HotKey is translated here; the "_" added
    // below is the blank MoveKey. The text carries the old number, so Olds("c", 3) gives "c_ 1-1
    // old3" and an Item that has moved can still be recognised.
    char key = keys[i] == ' ' ? '_' : keys[i];
    items.push_back(std::string(1, key) + "_ 1-1 old" + std::to_string(first + i));
  }
  return items;
}

// The left side is taken by value and extended, so the rows can chain several lists in order
// without changing any of them.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string Warnings(const std::string& line, int from, int to) {
  std::string s;
  // One report for each position from first to last, both included: 58 to 60 gives three.
  for (int pos = from; pos <= to; ++pos) s += MenuReport(line, 1, pos, kTooLong, false);
  return s;
}

// A new behaviour needs only a new row. params has a default, so rows without positional
// parameters leave it out.
struct Case {
  const char* name;
  std::string before;  // HotKeys of the Items before the lines
  std::string file;    // the menu lines as bytes
  std::vector<std::string> items;
  std::string report;
  std::vector<std::string> params = {};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case;
// without it a failing row would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The text begins at position 8, so its 51st character is at 58 and its 53rd at 60.
const std::string k53 = "01=A   " + std::string(53, 'a');
const std::string k60 = "01=A   " + std::string(60, 'a');
// Seven leading characters, 50 of text and 196 markers make 253, so kSpanOn is character 254 and
// kSpanOff 255. Only the first is still read: the span starts at 51 and its end stays 1. The
// markers take no room in the text, hence no warning.
const std::string kLong = "01=A   " + std::string(50, 'a') + std::string(196, '\xDF') + kSpanOn + kSpanOff;

// Positions 1 and 2 are the target, 3 the operation, 4 the HotKey, 5 the condition, 6 the MoveKey,
// and the text starts at 8. The "!" row on AXCDEF shows the order of work: deleting X from place 2
// moves old5 to place 4, the target 05 moves with it, and the new X replaces old5 there. As the
// condition acts before the operation is checked, a bad operation does not bring the deleted Item
// back.
const Case kCases[] = {
    // Line shape and target
    {"five characters make an Item", "", "01=A \r\n", {"A_ 1-1 "}, ""},
    {"four characters change nothing", "", "01=A\r\n", {}, ""},
    {"one unknown character: no target number", "", "x\r\n", {}, MenuReport("x", 1, 1, kMissing, true)},
    {"moves key and text", "", "01=A B text\r\n", {"AB 1-1 text"}, ""},
    {"lines apply in order", "",
     "01=A   a\r\n02=B   b\r\n01<C   c\r\n03>D   d\r\nB >E   e\r\n",
     {"C_ 1-1 c", "A_ 1-1 a", "B_ 1-1 b", "E_ 1-1 e", "D_ 1-1 d"}, ""},
    {"a key target inserts behind its Item", "xyAz", "A >K   ins\r\n",
     Olds("xyA") + std::vector<std::string>{"K_ 1-1 ins"} + Olds("z", 4), ""},
    {"3 then 5 is Item 5 when no Item bears 3", "abcde", "35=N   t\r\n",
     Olds("abcd") + std::vector<std::string>{"N_ 1-1 t"}, ""},
    {"3 then 5 is the Item bearing 3", "ab3de", "35=N   t\r\n",
     Olds("ab") + std::vector<std::string>{"N_ 1-1 t"} + Olds("de", 4), ""},
    {"2 then 5 is limited to VSize + 1", "ab", "25=N   t\r\n",
     Olds("ab") + std::vector<std::string>{"N_ 1-1 t"}, ""},
    {"2 then a letter has no target number even if an Item bears 2", "2", "2x=A   t\r\n", Olds("2"),
     MenuReport("2x=A   t", 1, 2, kMissing, true)},
    {"a full table loses its last Item on insertion", "abcdefghijklmnopqrstuvwxy", "01<A   t\r\n",
     std::vector<std::string>{"A_ 1-1 t"} + Olds("abcdefghijklmnopqrstuvwx"), ""},
    {"26 on a full table replaces Item 25", "abcdefghijklmnopqrstuvwxy", "26=A   t\r\n",
     Olds("abcdefghijklmnopqrstuvwx") + std::vector<std::string>{"A_ 1-1 t"}, ""},
    {"insert after 25 is too many lines", "abcdefghijklmnopqrstuvwx", "25>A   t\r\n",
     Olds("abcdefghijklmnopqrstuvwx"), MenuReport("25>A   t", 1, 5, kTooMany, true)},
    {"a bad operation", "a", "01*A   t\r\n", Olds("a"), MenuReport("01*A   t", 1, 5, kBadOp, true)},

    // Target 0 and the QuitRow name no Item: rejected before the condition
    {"target 00", "ab", "00=A   t\r\n", Olds("ab"), MenuReport("00=A   t", 1, 2, kMissing, true)},
    {"target 0 behind a key no Item bears", "ab", "x0>A   t\r\n", Olds("ab"),
     MenuReport("x0>A   t", 1, 2, kMissing, true)},
    {"the QuitRow's Q as target", "aXc", "Q =X!  t\r\n", Olds("aXc"),
     MenuReport("Q =X!  t", 1, 2, kMissing, true)},
    {"an Item's Q is a target like any key", "aQc", "Q =A   t\r\n",
     Olds("a") + std::vector<std::string>{"A_ 1-1 t"} + Olds("c", 3), ""},

    // Conditions
    {"? drops the line when the key exists", "aK", "01=K?  t\r\n", Olds("aK"), ""},
    {"? counts the QuitRow's Q as present", "ab", "01=Q?  t\r\n", Olds("ab"), ""},
    {"? applies the line when the key is new", "ab", "01=Z?  t\r\n",
     std::vector<std::string>{"Z_ 1-1 t"} + Olds("b", 2), ""},
    {"! deletes the bearer and follows the shifted target", "AXCDEF", "05=X!  new\r\n",
     {"A_ 1-1 old1", "C_ 1-1 old3", "D_ 1-1 old4", "X_ 1-1 new", "F_ 1-1 old6"}, ""},
    {"! deletion stands when the operation is bad", "abX", "01*X!  t\r\n", Olds("ab"),
     MenuReport("01*X!  t", 1, 5, kBadOp, true)},
    {"! on the target itself replaces it", "abX", "03*X!  t\r\n",
     Olds("ab") + std::vector<std::string>{"X_ 1-1 t"}, ""},
    {"! with the QuitRow's Q deletes nothing", "ab", "01=Q!  t\r\n",
     std::vector<std::string>{"Q_ 1-1 t"} + Olds("b", 2), ""},
    {"a letter as condition, after two empty lines", "", "\r\n\r\n01=AxB rest\r\n", {},
     MenuReport("01=AxB rest", 3, 5, kBadCond, true)},

    // The end of the file
    {"empty file: one blank line without a target", "ab", "", Olds("ab"),
     MenuReport(" ", 1, 1, kMissing, true)},
    {"empty lines at the end: numbered after the last", "", "01=A   t\r\n\r\n\n\r",
     {"A_ 1-1 t"}, MenuReport(" ", 5, 1, kMissing, true)},
    {"the blank line finds an Item with a blank key", "a ", "", Olds("a "), ""},
    {"Ctrl-Z ends the lines", "", "01=A   t\r\n\x1A" "02=B   u\r\n", {"A_ 1-1 t"}, ""},

    // Text, classes and spans
    {"classes and span markers", "",
     "01=A   " + kCom + "ab" + kCmd + kSpanOn + "cd" + kSpanOff + kRef + "e\r\n", {"A_ 3-4 abcde/--CCR"}, ""},
    {"span end resets the class", "", "01=A   " + kRef + "a" + kSpanOff + "b\r\n", {"A_ 1-1 ab/RC"}, ""},
    {"span end first: an empty span", "", "01=A   " + kSpanOff + "x\r\n", {"A_ 1-0 x"}, ""},
    {"53 characters: 50 and three warnings", "", k53 + "\r\n", {"A_ 1-1 " + std::string(50, 'a')},
     Warnings(k53, 58, 60)},
    {"60 characters: ten warnings", "", k60 + "\r\n", {"A_ 1-1 " + std::string(50, 'a')},
     Warnings(k60, 58, 67)},
    {"markers work beyond 50; the line ends at 254", "", kLong + "\r\n",
     {"A_ 51-1 " + std::string(50, 'a')}, ""},

    // References
    {"%% is nothing in Command, %% in Reference", "",
     "01=A   x%%y\r\n02=B   " + kRef + "x%%y\r\n", {"A_ 1-1 xy", "B_ 1-1 x%%y/RRRR"}, ""},
    {"a name ended by a blank swallows it", "",
     "01=A   %TMP rest\r\n02=B   " + kRef + "%TMP rest\r\n",
     {"A_ 1-1 /trest", "B_ 1-1 %TMP%rest/RRRRRRRRR"}, ""},
    {"names are looked up in capitals", "", "01=A   %tmp%!\r\n", {"A_ 1-1 /t!"}, ""},
    {"a name at the end of the line", "", "01=A   %TMP\r\n02=B   " + kRef + "%TMP\r\n",
     {"A_ 1-1 /t", "B_ 1-1 %TMP%/RRRRR"}, ""},
    {"a percent sign last", "", "01=A   x%\r\n02=B   " + kRef + "x%\r\n",
     {"A_ 1-1 x", "B_ 1-1 x%%/RRR"}, ""},
    {"markers inside a name belong to it", "",
     "01=A   %A" + kCmd + "B%x\r\n02=B   " + kRef + "%A" + kCmd + "B%x\r\n",
     {"A_ 1-1 x", "B_ 1-1 %A" + kCmd + "B%x/RRRRRR"}, ""},
    {"an unset variable inserts nothing", "", "01=A   [%NOSUCH%]\r\n", {"A_ 1-1 []"}, ""},
    {"inserted text is cut at 50 without a warning", "",
     "01=A   " + std::string(49, 'a') + "%TMP%x\r\n", {"A_ 1-1 " + std::string(49, 'a') + "/"},
     MenuReport("01=A   " + std::string(49, 'a') + "%TMP%x", 1, 62, kTooLong, false)},
    {"positional parameters in the current class", "",
     "01=A   x%5y%2" + kRef + "%1\r\n", {"A_ 1-1 xyp2p1/CCCCRR"},
     MenuReport("01=A   x%5y%2" + kRef + "%1", 1, 10, kParMissing, false), {"p1", "p2", "p3"}},
    {"%0 is forbidden", "", "01=A   a%0b\r\n", {"A_ 1-1 ab"}, MenuReport("01=A   a%0b", 1, 10, kPar0, false)},
    {"%8 with seven parameters", "", "01=A   %7%8\r\n", {"A_ 1-1 p7"},
     MenuReport("01=A   %7%8", 1, 11, kParMissing, false), {"p1", "p2", "p3", "p4", "p5", "p6", "p7"}},
};

class ParseMenuLinesTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // TMP is the one variable set, so %TMP% gives the two characters "/t" and %NOSUCH% gives
    // nothing. The shortness matters to the row with 49 letters, where only the "/" still fits.
    const char* env[] = {"TMP=/t", nullptr};
    SetDosEnvironment(env);
  }
  void TearDown() override { SetDosEnvironment(nullptr); }

  // Parses the case's lines into a block built from before; returns what was
  // printed. The bound block says the opposite about Talk: only b counts.
  static std::string Parse(const Case& c, MenuBlock& b) {
    KestoArgs a;
    // The first parameter lands at index 0, and %1 in a line stands for it. ParCount must keep
    // step, since a number above it is reported as missing: %5 with three parameters.
    for (const std::string& p : c.params) a.Params[a.ParCount++] = MakeText(p.c_str());
    // Being static, the bound block does not go away when Parse returns.
    static MenuBlock decoy;
    decoy = b;
    // A parser that asked the bound block about Talk would be silent in the first run and print in
    // the second, so both comparisons of the output would fail.
    decoy.Flag ^= kTalk;
    UseMenuBlock(decoy);
    OutputCapture out;
    // The length is passed along with the bytes, so the row with an empty file gives a cursor over
    // zero bytes.
    LineCursor f = MakeLineCursor(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size());
    ParseMenuLines(b, f, a);
    return out.Bytes();
  }
};

TEST_P(ParseMenuLinesTest, ItemsAndReports) {
  const Case& c = GetParam();
  // The Flag is filler like the rest, EEh or 1110 1110 in binary, in which the Talk bit 40h is
  // set. That is why nothing is assigned here.
  MenuBlock talking = BlockWithItems(c.before);
  const MenuBlock before = talking;
  EXPECT_EQ(Parse(c, talking), c.report);
  EXPECT_EQ(DescribeItems(talking), c.items);
  // Only the Item table and VSize change.
  EXPECT_EQ(std::memcmp(&talking, &before, 257), 0);
  // The three bytes are HMargin, HSize and VMargin. VSize comes next and is left out, as a line
  // may add or delete an Item.
  EXPECT_EQ(std::memcmp(&talking.HMargin, &before.HMargin, 3), 0);
  EXPECT_EQ(talking.YCur, before.YCur);

  // Without Talk nothing is printed, and the lines do exactly the same.
  MenuBlock quiet = BlockWithItems(c.before);
  // Every bit but Talk is set, so no other flag can switch the printing on.
  quiet.Flag = 0xFF & ~kTalk;
  EXPECT_EQ(Parse(c, quiet), "");
  // The Flags differ on purpose and are made equal first, so that the comparison covers what the
  // lines did to the whole block.
  quiet.Flag = talking.Flag;
  EXPECT_EQ(std::memcmp(&quiet, &talking, sizeof quiet), 0);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p) {
    // GoogleTest accepts only letters, digits and underscores here, and the names must be unique,
    // so two rows may not differ in punctuation alone. The cast is needed because isalnum is
    // undefined for a negative char.
    name += (std::isalnum(static_cast<unsigned char>(*p)) != 0) ? *p : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Lines, ParseMenuLinesTest, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
