// Menu files in UTF-8 and in CP895 through the loader: every CP895 file
// loads into the block it always did, a UTF-8 file into the block of its
// CP895 form, and the reports name the file's own lines.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "loader/loader.h"
#include "loader/menu_line.h"
#include "loader_test_support.h"
#include "platform/start_up.h"
#include "run_kesto.h"
#include "tests/support/memory_console.h"
#include "tests/support/test_files.h"

namespace {

// Loads menu files held in memory through Load, which runs MakeMenuFile and LoadConfiguration and
// gathers the block, the encoding, the Talk output and the reports in one Loaded. LoadByteForByte
// builds the block to compare with from ReadHeader and ParseMenuLines alone, with no encoding step
// between. Both begin with the same StartBlock, so a differing byte comes from the load itself.
// The first test also runs the built program on its pair files, and the last checks reports and
// Talk output case by case.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// A block with something in every byte, Talk set.
MenuBlock StartBlock() {
  MenuBlock b = BlockWithItems("ABC");
  b.Flag = kTalk;
  return b;
}

struct Loaded {
  MenuBlock Block;
  LoadStop Stop;
  MenuEncoding Encoding = MenuEncoding::kCp895;
  std::string Talk;
  std::vector<LoadReport> Reports;
};

// The context is the Loaded that Load put in notes.Context, so the reports gather there in the
// order they are made.
void Collect(void* context, const LoadReport& r) {
  static_cast<Loaded*>(context)->Reports.push_back(r);
}

Loaded Load(const std::string& file) {
  Loaded l;
  l.Block = StartBlock();
  UseMenuBlock(l.Block);
  // The capture has to be open before LoadConfiguration runs, since Talk is read from it
  // afterwards.
  OutputCapture out;
  LoadNotes notes;
  notes.Report = Collect;
  notes.Context = &l;
  const MenuFile menu = MakeMenuFile(std::vector<uint8_t>(file.begin(), file.end()));
  KestoArgs a;
  l.Stop = LoadConfiguration(l.Block, menu, a, &notes);
  l.Encoding = menu.Encoding;
  l.Talk = out.Bytes();
  return l;
}

// The load as it was before files could be UTF-8: the bytes as they stand.
MenuBlock LoadByteForByte(const std::string& file) {
  MenuBlock b = StartBlock();
  UseMenuBlock(b);
  OutputCapture out;
  LineCursor f = MakeLineCursor(Bytes(file), file.size());
  KestoArgs a;
  uint8_t fileFlag = 0;
  // On a header error the block goes back with what ReadHeader has stored so far: no keys are
  // blanked and no menu line is parsed.
  if (ReadHeader(b, f, fileFlag).Code != 0) return b;
  // The block starts with Items bearing A, B and C. Their keys are blanked before parsing, or a
  // line whose target or condition names a key could meet an Item that the file never made.
  for (int i = 1; i <= UsedItems(b); ++i) HotKey(b, i) = MoveKey(b, i) = ' ';
  // Talk belongs to the caller and the other bits to the file: $05 on a block with Talk set gives
  // 05h plus the Talk bit, whatever the file says about Talk.
  b.Flag = static_cast<uint8_t>((fileFlag & ~kTalk) | (b.Flag & kTalk));
  ParseMenuLines(b, f, a);
  return b;
}

// Compares the whole object, so a stray write into bytes that no Item or header field uses shows
// up too.
bool SameBlock(const MenuBlock& a, const MenuBlock& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

const std::string kHeader = "0\r\n40\r\n0\r\n0\r\n1\r\n$05\r\n";

// DB AF is a well-formed two-byte UTF-8 sequence, U+06EF, which CP895 does not have. Such a file
// must stay CP895, so well-formed bytes alone cannot decide the encoding.
TEST(EncodingLoad, EveryCp895FileLoadsAsItAlwaysDid) {
  // Files whose bytes form UTF-8 pairs, but of characters CP895 lacks.
  const std::vector<std::string> pairs = {
      kHeader + "01=A A \xDB\xAFls -la\r\n",           // █» then text
      kHeader + "01=A A \xDB\xAFls -la\xAE\r\n",       // and the «
      kHeader + "01=D D \xDC\x8D" "a\r\n02=E E \xDF\xA0 b\r\n",
      kHeader + "01=X X \xC2\xAF\xE0\xA0\x80\r\n",
      "  2  HMargin      \xDF - chr(223)\r\n" + kHeader.substr(3) + "01=A A x\r\n",
  };
  std::vector<std::string> files = pairs;
  // The test fixtures and the former example menu, written in CP895.
  for (const auto& e : std::filesystem::recursive_directory_iterator(FixturePath("", ""))) {
    if (e.path().extension() == ".cfg") files.push_back(ReadAll(e.path().string()));
  }
  // The pairs give five files, so at least seven fixtures must have been found; without this an
  // emptied fixture directory would go unnoticed.
  ASSERT_GE(files.size(), 12u);
  for (const std::string& file : files) {
    Loaded l = Load(file);
    EXPECT_EQ(l.Encoding, MenuEncoding::kCp895) << file;
    EXPECT_TRUE(SameBlock(l.Block, LoadByteForByte(file))) << file;
  }
  // The built kesto too, on the file and block that a Controller gives it.
  TempDir tmp("encoding-load");
  for (const std::string& file : pairs) {
    WriteFileBytes(tmp.Path + "/menu.cfg", file);
    const MenuBlock start = StartBlock();
    WriteFileBytes(tmp.Path + "/block.bin", std::string(reinterpret_cast<const char*>(&start), sizeof start));
    KestoRun run;
    run.args = {"WnDx", "3", "0", "&" + tmp.Path + "/menu.cfg"};
    run.blockPath = tmp.Path + "/block.bin";
    ASSERT_EQ(RunKesto(run).exitCode, 0);
    MenuBlock expected = LoadByteForByte(file);
    // LoadByteForByte leaves this step out, while the block written by the program has been
    // through it.
    FixYCur(expected);
    EXPECT_EQ(ReadAll(run.blockPath),
              std::string(reinterpret_cast<const char*>(&expected), sizeof expected))
        << file;
  }
}

TEST(EncodingLoad, AUtf8FileLoadsAsItsCp895Form) {
  const std::string utf8 =
      "  2  HMargin      \u2580 - chr(223)\n 40\n  1\n  2\n  1\n$0F\n"
      "01=D D \u2580Adres\u00e1\u0159 \u2588\u00bbls -la\u00ab\n"
      "02=P P \u2580P\u0159\u00edkaz \u2588echo \u017elu\u0165ou\u010dk\u00fd \u2584D \u2584%HOME%\n";
  // The literals are split behind some escapes because a hex escape takes in every hex digit that
  // follows: "\xDFAdres" would read the A and the d as part of the number.
  const std::string cp895 =
      "  2  HMargin      \xDF - chr(223)\n 40\n  1\n  2\n  1\n$0F\n"
      "01=D D \xDF" "Adres\xA0\xA9 \xDB\xAFls -la\xAE\n"
      "02=P P \xDFP\xA9\xA1kaz \xDB" "echo \x91lu\x9Fou\x87k\x98 \xDC" "D \xDC%HOME%\n";
  const MenuBlock expected = LoadByteForByte(cp895);
  // With the signature the three bytes EF BB BF stand before the first header value and must not
  // disturb HMargin.
  for (bool signature : {false, true}) {
    Loaded l = Load((signature ? "\xEF\xBB\xBF" : "") + utf8);
    EXPECT_EQ(l.Encoding, signature ? MenuEncoding::kUtf8Signature : MenuEncoding::kUtf8);
    EXPECT_TRUE(SameBlock(l.Block, expected)) << DescribeItem(l.Block, 2);
    EXPECT_EQ(l.Talk, "");
    EXPECT_TRUE(l.Reports.empty());
  }
}

// Every report names the file's own line; the framed Talk reports keep
// counting from behind the Flag line.
TEST(EncodingLoad, ReportsNameTheFilesLines) {
  struct Want {
    bool Error;
    uint32_t Line, Pos;
    const char* What;  // the start of it
    char32_t Char;
  };
  struct Case {
    const char* Name;
    std::string File;
    std::vector<Want> Reports;
    std::string Talk;
  } cases[] = {
      {"a lost character on a menu line, another in a legend",
       "0\n40 HSize \u2603\n\n0\n0\n1\n$05\n\n01=A A \u0159 \u2603y\n",
       {{false, 2, 10, "this character has no form", 0x2603},
        {false, 9, 10, "this character has no form", 0x2603}},
       MenuReport("01=A A \xA9 ?y", 2, 10, "Znak nema tvar v CP895, nahrazen '?'", false)},
      {"a line ignored, a text too long",
       kHeader + "\r\n01=A*A x\r\n02=B B " + std::string(51, 'y') + "\r\n",
       {{true, 8, 5, "the condition at position 5", 0},
        {false, 9, 48, "text beyond HSize", 0},
        {false, 9, 58, "the text is longer than 50", 0}},
       MenuReport("01=A*A x", 2, 5, "Pos. 5-Pripustne symboly: ' ','?','!'", true) +
           MenuReport("02=B B " + std::string(51, 'y'), 3, 48,
                      "Text za HSize: nezobrazen, nespusten, neulozen", false) +
           MenuReport("02=B B " + std::string(51, 'y'), 3, 58, "Prilis dlouhy radek", false)},
      {"empty lines at the end", kHeader + "01=A A x\r\n\r\n\r\n",
       {{false, 10, 1, "empty lines end the file", 0}},
       MenuReport(" ", 4, 1, "Pos. 2-Cislo odkazoveho radku chybi", true)},
      {"a header value that is no number", "0\r\n\r\n40\r\nx\r\n", {{true, 4, 0, "this header value", 0}},
       ""},
      {"HSize and VSize reduced", "0\n60\n0\n30\n", {{false, 2, 0, "HSize", 0}, {false, 4, 0, "VSize", 0}},
       "HSize prilis velka, redukovano na maximum\r\nVSize prilis velka, redukovano na maximum\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Loaded l = Load(c.File);
    // Stops here on a different count, because the loop indexes both lists together.
    ASSERT_EQ(l.Reports.size(), c.Reports.size());
    for (size_t i = 0; i < c.Reports.size(); ++i) {
      const LoadReport& r = l.Reports[i];
      const Want& w = c.Reports[i];
      EXPECT_EQ(r.Error, w.Error) << i;
      EXPECT_EQ(r.Line, w.Line) << i;
      EXPECT_EQ(r.Pos, w.Pos) << i;
      // rfind with start 0 can match only at the beginning, so this is a prefix test and the rest
      // of the wording may vary.
      EXPECT_EQ(std::string(r.What).rfind(w.What, 0), 0u) << r.What;
      EXPECT_EQ(r.Char, w.Char) << i;
    }
    EXPECT_EQ(l.Talk, c.Talk);
  }
}

}  // namespace
