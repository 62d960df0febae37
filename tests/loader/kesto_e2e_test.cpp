// The built kesto on real files, with the block in a file on descriptor 3:
// block bytes, standard output bytes and exit code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "run_kesto.h"
#include "tests/support/bounded_run.h"
#include "tests/support/test_files.h"

namespace {

// The last text byte of Item 25 is at 586 + 50 * 25 + 50 = 1886. Offsets here and in Expect count
// from the Flag at 0.
constexpr size_t kBlock = 1887;
// The refusal, then the line for someone who started kesto by hand.
const std::string kRefusal =
    "\r\nTento file nelze volat z terminalu!!\r\n"
    "kesto loads the menu for wendix, which starts it: run wendix (see man kesto).\r\n";
const std::string kNoMenuCfg =
    "Prom\x88nn\xA0 %MenuCfg% nezn\xA0ma, nahrazeno pomoc\xA1 '%TMP%\\menu.cfg'\a\r\n";

std::string Fixture(const std::string& name) { return FixturePath("loader", name.c_str()); }

// A block that shows any stray write: every byte differs from its neighbours.
std::string PatternBlock(bool talk) {
  std::string b(kBlock, '\0');
  for (size_t i = 0; i < kBlock; ++i) b[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  // Bit 0x40 of the Flag is Talk, and 0xBB has it clear: the byte is 0xFB with Talk and 0xBB
  // without.
  b[0] = static_cast<char>((talk ? 0x40 : 0) | 0xBB);
  return b;
}

// The block bytes that a load of the given header and Items leaves, written
// out field by field at the block's offsets.
struct Expect {
  // Starts as the whole initial block, so a byte that neither Header nor Item writes is expected
  // unchanged.
  std::string bytes;
  explicit Expect(std::string initial) : bytes(std::move(initial)) {}
  Expect& Header(int hmargin, int hsize, int vmargin, int vsize, int ycur, int fileFlag) {
    // The file sets the Flag except Talk, which stays as the block had it: 0x05 over 0xFB gives
    // 0x45, over 0xBB gives 0x05.
    bytes[0] = static_cast<char>((fileFlag & ~0x40) | (bytes[0] & 0x40));
    int values[5] = {hmargin, hsize, vmargin, vsize, ycur};
    for (int i = 0; i < 5; ++i) bytes[632 + i] = static_cast<char>(values[i]);
    return *this;
  }
  // n counts from 1. Item 2 has its span at 270 and 271, its HotKey at 583, its MoveKey at 608 and
  // its text at 687 to 736, padded with blanks.
  Expect& Item(int n, char key, const std::string& text) {
    bytes[244 + 13 * n] = 1;  // SpanStart
    bytes[245 + 13 * n] = 1;  // SpanEnd
    for (int k = 0; k < 11; ++k) bytes[246 + 13 * n + k] = 0;
    bytes[581 + n] = key;
    bytes[606 + n] = ' ';
    for (int j = 1; j <= 50; ++j) bytes[586 + 50 * n + j] = j <= static_cast<int>(text.size()) ? text[j - 1] : ' ';
    return *this;
  }
};

// A one-Item configuration recognisable by its HMargin.
std::string TinyConfig(int hmargin) {
  // Only HMargin varies, so byte 632 of the block tells which file was loaded.
  return std::to_string(hmargin) + "\r\n40\r\n0\r\n0\r\n1\r\n$05\r\n01=A   x\r\n";
}
std::string TinyLoaded(const std::string& initial, int hmargin) {
  // VSize is 1 although the file's header says 0, because the load counts the Item line.
  return Expect(initial).Header(hmargin, 40, 0, 1, 1, 0x05).Item(1, 'A', "x").bytes;
}
std::string DefaultMenu(const std::string& initial) {
  return Expect(initial).Header(0, 50, 0, 0, 2, 0x05).bytes;
}

// Gives each test a fresh tree: menu serves as MenuDir, cfg as the place of ConfigPath, work as
// the current directory, and block.bin is opened as descriptor 3. Tests with a block at an offset
// or of a wrong size write block.bin themselves instead of calling Run.
class KestoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = Tmp.Path;
    // With an empty root the next lines would make /menu, /cfg and /work at the top of the file
    // system.
    ASSERT_FALSE(root.empty());
    std::filesystem::create_directories(root + "/menu");
    std::filesystem::create_directories(root + "/cfg");
    std::filesystem::create_directories(root + "/work");
    block = root + "/block.bin";
  }

  // Runs kesto on a fresh pattern block; returns the result and leaves the
  // block's bytes in `after`.
  KestoResult Run(KestoRun run, bool talk, std::string& initial, std::string& after) {
    // Written anew for each run, so a second run does not start from the first one's result. The
    // caller gets `initial` back because the expected block is built from it.
    initial = PatternBlock(talk);
    WriteFileBytes(block, initial);
    run.blockPath = block;
    // work holds no files, so a relative name such as inmenu.cfg is not found there and the search
    // goes on to MenuDir.
    if (run.cwd.empty()) run.cwd = root + "/work";
    KestoResult r = RunKesto(run);
    after = ReadAll(block);
    return r;
  }

  TempDir Tmp{"kesto"};  // removed with all it holds after each test
  std::string root, block;
};

TEST_F(KestoTest, RefusesAWrongCallerOrABlockItCannotHave) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // 65536 is tried on 70000 bytes, where 65536 + 1887 = 67423 would fit, so only the 16-bit
    // limit can refuse it. Offset 200 needs 2087 bytes and the file has 2000.
    size_t fileSize;  // 0: descriptor 3 is not open
    std::string out;
  } cases[] = {
      {"no parameters", {}, kBlock, kRefusal},
      {"marker in the wrong case", {"wndx", "3", "0"}, kBlock, kRefusal},
      {"marker alone", {"WnDx"}, kBlock, "No MenuBlock: parameter 2 is not a descriptor number.\r\n"},
      {"descriptor not a number", {"WnDx", "x3", "0"}, kBlock,
       "No MenuBlock: parameter 2 is not a descriptor number.\r\n"},
      {"offset not a number", {"WnDx", "3", "-5"}, kBlock,
       "No MenuBlock: parameter 3 is not an offset of 0 to 65535.\r\n"},
      {"offset beyond 16 bits", {"WnDx", "3", "65536"}, 70000,
       "No MenuBlock: parameter 3 is not an offset of 0 to 65535.\r\n"},
      {"descriptor not open", {"WnDx", "3", "0"}, 0, "No MenuBlock: descriptor 3 is not open.\r\n"},
      {"file too short", {"WnDx", "3", "0"}, 1000,
       "No MenuBlock: descriptor 3 holds 1000 bytes, too short for 1887 bytes at offset 0.\r\n"},
      {"offset too far", {"WnDx", "3", "200"}, 2000,
       "No MenuBlock: descriptor 3 holds 2000 bytes, too short for 1887 bytes at offset 200.\r\n"},
  };
  // A loadable menu exists both as the named file and in MenuDir, so an untouched block shows a
  // refusal and not a failed search.
  WriteFileBytes(root + "/menu/standard.cfg", TinyConfig(44));
  for (const Case& c : cases) {
    std::string initial = PatternBlock(true);
    // Cuts the pattern to 1000 bytes or pads it to 2000 or 70000. Without a descriptor the file
    // still gets 1887 bytes for the comparison below.
    initial.resize(c.fileSize ? c.fileSize : kBlock, 'p');
    WriteFileBytes(block, initial);
    KestoRun run;
    run.args = c.args;
    run.args.push_back("&" + root + "/menu/standard.cfg");
    run.env = {"GRALLO=" + root + "/menu"};
    if (c.fileSize != 0) run.blockPath = block;
    KestoResult r = RunKesto(run);
    EXPECT_EQ(r.exitCode, 1) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(ReadAll(block), initial) << c.name << ": the block was touched";
  }
}

// The steps are the name as given, the name in MenuDir, ConfigPath, standard.cfg in MenuDir and
// the default menu. Their files have HMargin 11, 22, 33 and 44 in that order, and the default menu
// has 0.
TEST_F(KestoTest, FindsTheFileInOrder) {
  const std::string menu = root + "/menu";
  WriteFileBytes(root + "/named.cfg", TinyConfig(11));
  WriteFileBytes(menu + "/inmenu.cfg", TinyConfig(22));
  WriteFileBytes(root + "/cfg/menu.cfg", TinyConfig(33));
  const std::string standard = menu + "/standard.cfg";
  auto err = [](char n, const std::string& path) {
    // n is the step that failed, 1 to 4. Paths that kesto joins itself are printed with a
    // backslash, though the files lie under slashes.
    return std::string("****  Kesto Error ") + n + "  ****: Nemohu najit soubor: " + path + "\r\n";
  };
  const std::string tooMany =
      "   ****  Menu Error  ****\r\n Prilis mnoho konfiguracnich souboru.\r\n"
      " Pouzit pouze prvni konfiguracni soubor.\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    bool withStandard;
    int loaded;  // HMargin of the file loaded, 0 for the default menu
    // The output with Talk on. The %MenuCfg% message comes only where the search reaches
    // ConfigPath: the last case sets no MENUCFG either and does not print it. A name with a drive
    // letter goes on to ConfigPath with neither Error 1 nor Error 2.
    std::string talk;
  } cases[] = {
      {"the named file", {"&" + root + "/named.cfg"}, {"GRALLO=" + menu, "MENUCFG=" + root + "/cfg/menu.cfg"},
       true, 11, ""},
      {"the name in MenuDir", {"&inmenu.cfg"}, {"Grallo=" + menu, "MenuCfg=" + root + "/cfg/menu.cfg"}, true,
       22, err('1', "inmenu.cfg")},
      {"named nowhere: ConfigPath", {"&nowhere.cfg"}, {"GRALLO=" + menu, "MENUCFG=" + root + "/cfg/menu.cfg"},
       true, 33, err('1', "nowhere.cfg") + err('2', menu + "\\nowhere.cfg")},
      {"a drive letter is not looked for in MenuDir", {"&C:inmenu.cfg"},
       {"GRALLO=" + menu, "MENUCFG=" + root + "/cfg/menu.cfg"}, true, 33, ""},
      {"ConfigPath from TMP", {}, {"GRALLO=" + menu, "TMP=" + root + "/cfg"}, true, 33, kNoMenuCfg},
      {"standard.cfg", {}, {"GRALLO=" + menu, "MENUCFG=" + root + "/none.cfg"}, true, 44,
       err('3', root + "/none.cfg")},
      {"standard.cfg under Wendixdir", {}, {"WENDIXDIR=" + root, "MENUCFG=" + root + "/none.cfg"}, true, 44,
       err('3', root + "/none.cfg")},
      {"nothing: the default menu", {"/x"}, {"GRALLO=" + menu, "TMP=" + root + "/none"}, false, 0,
       kNoMenuCfg + err('3', root + "/none\\menu.cfg") + err('4', menu + "\\standard.cfg")},
      {"two named files: the first", {"&" + root + "/named.cfg", "&" + menu + "/inmenu.cfg"},
       {"GRALLO=" + menu}, true, 11, tooMany},
  };
  for (const Case& c : cases) {
    // Drops the standard.cfg of the case before; the default menu is reached only without one.
    // Removing a file that is not there is no error.
    std::filesystem::remove(standard);
    if (c.withStandard) WriteFileBytes(standard, TinyConfig(44));
    for (bool talk : {true, false}) {
      KestoRun run;
      run.args = {"WnDx", "3", "0"};
      run.args.insert(run.args.end(), c.args.begin(), c.args.end());
      run.env = c.env;
      std::string initial, after;
      KestoResult r = Run(run, talk, initial, after);
      EXPECT_EQ(r.exitCode, 0) << c.name;
      EXPECT_EQ(r.out, talk ? c.talk : "") << c.name << (talk ? " (Talk)" : "");
      EXPECT_EQ(after, c.loaded ? TinyLoaded(initial, c.loaded) : DefaultMenu(initial)) << c.name;
    }
  }
}

// A menu file another user could have put there is not loaded: a link or
// another user's file in a directory others can write (here TMP is sticky,
// as /tmp is, and kesto runs as a second user), and nothing that is not a
// regular file, which would never end (/dev/zero) or wait for a writer (a
// FIFO). Each counts as not found, with one more Talk line saying why; the
// user's own file there is loaded as before.
TEST_F(KestoTest, LoadsNoFileThatCouldBeTurnedAgainstTheUser) {
  const std::string menu = root + "/menu";
  const std::string shared = root + "/shared";
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);  // the second user reaches it
  ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
  // mkdir's mode is reduced by the umask, so chmod sets the sticky, world-writable mode.
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(::mkdir((root + "/home").c_str(), 0755), 0);
  // The planted link's target is a valid menu, so following the link would show as HMargin 66
  // instead of 44.
  WriteFileBytes(root + "/home/mine.cfg", TinyConfig(66));
  // Where the search goes on to: the TMP cases that refuse a file end at this one, the device and
  // the FIFO at cfg/menu.cfg with 33.
  WriteFileBytes(menu + "/standard.cfg", TinyConfig(44));
  WriteFileBytes(root + "/cfg/menu.cfg", TinyConfig(33));
  ASSERT_EQ(::mkfifo((root + "/fifo").c_str(), 0666), 0);
  const std::string sharedCfg = shared + "\\menu.cfg";
  auto err = [](char n, const std::string& path) {
    return std::string("****  Kesto Error ") + n + "  ****: Nemohu najit soubor: " + path + "\r\n";
  };
  auto notLoaded = [](const char* why, const std::string& path) {
    return std::string(" Not loaded (") + why + "): " + path + "\r\n";
  };
  const char* planted = "a link in a directory other users can write";
  struct Case {
    const char* name;
    bool asTestUser;  // needs root
    void (*plant)(const std::string& shared, const std::string& root);
    std::vector<std::string> args;
    std::vector<std::string> env;
    int loaded;  // HMargin of the file loaded
    std::string talk;
  } cases[] = {
      {"a link another user planted at ConfigPath", true,
       [](const std::string& sh, const std::string& r) {
         ASSERT_EQ(::symlink((r + "/home/mine.cfg").c_str(), (sh + "/menu.cfg").c_str()), 0);
         // lchown changes the owner of the link itself; chown would change mine.cfg behind it.
         ASSERT_EQ(::lchown((sh + "/menu.cfg").c_str(), kTestOther, kTestOther), 0);
       },
       {}, {"GRALLO=" + menu, "TMP=" + shared}, 44,
       kNoMenuCfg + notLoaded(planted, sharedCfg) + err('3', sharedCfg)},
      {"another user's menu at ConfigPath", true,
       [](const std::string& sh, const std::string&) {
         // A valid menu, so the owner alone decides. The next case puts a file of kTestUser in the
         // same place, and that one is loaded.
         WriteFileBytes(sh + "/menu.cfg", TinyConfig(77));
         ASSERT_EQ(::chown((sh + "/menu.cfg").c_str(), kTestOther, kTestOther), 0);
       },
       {}, {"GRALLO=" + menu, "TMP=" + shared}, 44,
       kNoMenuCfg + notLoaded("another user's file in a directory other users can write", sharedCfg) +
           err('3', sharedCfg)},
      {"the user's own menu at ConfigPath", true,
       [](const std::string& sh, const std::string&) {
         WriteFileBytes(sh + "/menu.cfg", TinyConfig(88));
         ASSERT_EQ(::chown((sh + "/menu.cfg").c_str(), kTestUser, kTestUser), 0);
       },
       {}, {"GRALLO=" + menu, "TMP=" + shared}, 88, kNoMenuCfg},
      {"a device named", false, nullptr, {"&/dev/zero"},
       {"GRALLO=" + menu, "MENUCFG=" + root + "/cfg/menu.cfg"}, 33,
       notLoaded("not a regular file", "/dev/zero") + err('1', "/dev/zero") +
           err('2', menu + "\\/dev/zero")},
      {"a FIFO without a writer named", false, nullptr, {"&" + root + "/fifo"},
       {"GRALLO=" + menu, "MENUCFG=" + root + "/cfg/menu.cfg"}, 33,
       notLoaded("not a regular file", root + "/fifo") + err('1', root + "/fifo") +
           err('2', menu + "\\" + root + "/fifo")},
      {"a directory at ConfigPath", false, nullptr, {}, {"GRALLO=" + menu, "MENUCFG=" + root + "/cfg"}, 44,
       notLoaded("not a regular file", root + "/cfg") + err('3', root + "/cfg")},
  };
  int skipped = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Changing owners and running kesto as a second user need root. Without it the other cases
    // still run, and the test ends as skipped.
    if (c.asTestUser && !RunningAsRoot()) {
      ++skipped;
      continue;
    }
    std::filesystem::remove(shared + "/menu.cfg");
    if (c.plant != nullptr) c.plant(shared, root);
    for (bool talk : {true, false}) {
      KestoRun run;
      run.args = {"WnDx", "3", "0"};
      run.args.insert(run.args.end(), c.args.begin(), c.args.end());
      run.env = c.env;
      run.asTestUser = c.asTestUser;
      std::string initial, after;
      KestoResult r = Run(run, talk, initial, after);
      EXPECT_EQ(r.exitCode, 0);
      EXPECT_EQ(r.out, talk ? c.talk : "") << (talk ? "(Talk)" : "");
      EXPECT_EQ(after, TinyLoaded(initial, c.loaded));
    }
  }
  if (skipped > 0) GTEST_SKIP() << skipped << " cases need root to act as a second user";
}

// A lone & is an empty name. HMargin 55 can come only from standard input, and no search message
// may appear although Talk is on and MENUCFG is not set.
TEST_F(KestoTest, AnEmptyNameReadsStandardInput) {
  KestoRun run;
  run.args = {"WnDx", "3", "0", "&"};
  run.env = {"GRALLO=" + root + "/menu"};
  run.stdinBytes = TinyConfig(55);
  std::string initial, after;
  KestoResult r = Run(run, true, initial, after);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(after, TinyLoaded(initial, 55));
}

TEST_F(KestoTest, ABlockAtAnOffsetLeavesTheBytesAroundIt) {
  const size_t offset = 1234, size = 5000;
  std::string file(size, '\0');
  // Steps by 13 where the block steps by 7, so the two patterns can be told apart.
  for (size_t i = 0; i < size; ++i) file[i] = static_cast<char>((i * 13 + 5) & 0xFF);
  std::string initial = PatternBlock(false);
  file.replace(offset, kBlock, initial);
  WriteFileBytes(block, file);
  WriteFileBytes(root + "/named.cfg", TinyConfig(11));
  KestoRun run;
  run.args = {"WnDx", "3", std::to_string(offset), "&" + root + "/named.cfg"};
  run.blockPath = block;
  KestoResult r = RunKesto(run);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  std::string after = ReadAll(block);
  // Checked before the substr calls, which throw when they start beyond the end.
  ASSERT_EQ(after.size(), size);
  EXPECT_EQ(after.substr(0, offset), file.substr(0, offset));
  EXPECT_EQ(after.substr(offset + kBlock), file.substr(offset + kBlock));
  EXPECT_EQ(after.substr(offset, kBlock), TinyLoaded(initial, 11));
}

TEST_F(KestoTest, AHeaderValueThatIsNoNumberStopsWith106) {
  for (bool talk : {true, false}) {
    KestoRun run;
    run.args = {"WnDx", "3", "0", "&" + Fixture("header_not_a_number.cfg")};
    std::string initial, after;
    KestoResult r = Run(run, talk, initial, after);
    EXPECT_EQ(r.exitCode, 106);
    // The stop is not a Talk message: it is always written.
    EXPECT_EQ(r.out, "Runtime error 106 at ReadHeader (VSize).\r\n");
    // HMargin, HSize and VMargin are in; the bad VSize is 0; nothing else moved.
    std::string want = initial;
    // YCur, the Flag and the Items keep their pattern: header values are stored one by one as they
    // are read, and the Flag and the Items change only after a complete header.
    want[632] = 3;
    want[633] = 40;
    want[634] = 2;
    want[635] = 0;
    EXPECT_EQ(after, want);
  }
}

TEST_F(KestoTest, AnInputErrorStopsWithItsCode) {
  KestoRun run;
  run.args = {"WnDx", "3", "0", "&"};
  run.stdinPath = root;  // a directory: reading it fails
  std::string initial, after;
  KestoResult r = Run(run, true, initial, after);
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.out, "Runtime error 5 at ReadHeader (HMargin).\r\n");
  std::string want = initial;
  // The value that could not be read is stored as 0. It was the first, so nothing else moves.
  want[632] = 0;
  EXPECT_EQ(after, want);
}

// A menu file is read whole, so it has a bound: a file above 1 MiB is found
// but not read, and kesto stops with DOS error 8 (not enough memory) with the
// block untouched, whether the file is a sparse one of gigabytes, a real one
// a byte too long, or standard input without end. Memory stays bounded.
TEST_F(KestoTest, AFileAboveTheBoundStopsWith8) {
  const std::string sparse = root + "/sparse.cfg";
  const int fd = ::open(sparse.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 8LL << 30), 0);
  ::close(fd);
  // 1 MiB exactly loads: its lines replace Item 1 again and again.
  std::string full = TinyConfig(12);
  const std::string line = "01=A   y\r\n";
  while (full.size() + line.size() <= (1u << 20)) full += line;
  full.append((1u << 20) - full.size(), ' ');
  WriteFileBytes(root + "/full.cfg", full);
  WriteFileBytes(root + "/over.cfg", full + " ");
  const std::string tooLarge = "larger than 1048576 bytes (1 MiB), the most a menu file may hold";
  const std::string stop = "Runtime error 8 at LoadConfiguration (a file above 1 MiB).\r\n";
  struct Case {
    const char* name;
    std::string arg;
    std::string stdinPath;
    std::string shown;  // the name the Talk line gives
  } cases[] = {
      {"a sparse file of 8 GiB", "&" + sparse, "", sparse},
      {"a file one byte above", "&" + root + "/over.cfg", "", root + "/over.cfg"},
      {"standard input without end", "&", "/dev/zero", ""},
  };
  for (const Case& c : cases) {
    for (bool talk : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (talk ? " (Talk)" : ""));
      KestoRun run;
      run.args = {"WnDx", "3", "0", c.arg};
      run.stdinPath = c.stdinPath;
      std::string initial, after;
      KestoResult r = Run(run, talk, initial, after);
      EXPECT_EQ(r.exitCode, 8);
      EXPECT_EQ(r.out, (talk ? " Not loaded (" + tooLarge + "): " + c.shown + "\r\n" : "") + stop);
      EXPECT_EQ(after, initial);
      EXPECT_LT(r.peakMb, kBoundedPeakMb);
    }
  }
  KestoRun run;
  run.args = {"WnDx", "3", "0", "&" + root + "/full.cfg"};
  std::string initial, after;
  KestoResult r = Run(run, false, initial, after);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(after, Expect(initial).Header(12, 40, 0, 1, 1, 0x05).Item(1, 'A', "y").bytes);
}

TEST_F(KestoTest, PositionalParametersSkipSwitchesAndStopAtSeven) {
  KestoRun run;
  // /x is a switch and takes no number, so a to g are %1 to %7. h would be the eighth and is
  // dropped, which leaves %8 without a value.
  run.args = {"WnDx", "3", "0", "&" + Fixture("positional_parameters.cfg"), "a", "/x", "b", "c", "d", "e",
              "f", "g", "h"};
  std::string initial, after;
  KestoResult r = Run(run, true, initial, after);
  EXPECT_EQ(r.exitCode, 0);
  // Position 11, counted from 1, is the 8 of %8. The line is reported and still loaded, with the g
  // of %7 as its text.
  EXPECT_EQ(r.out,
            "\r\n02=B   %7%8\r\n   ***** Menu error *****   v radku 2 na pozici 11. \r\n"
            "Vstupni radek neobsahoval tolik parametru\r\n");
  EXPECT_EQ(after, Expect(initial).Header(0, 40, 0, 2, 1, 0).Item(1, 'A', "ab").Item(2, 'B', "g").bytes);
}

TEST_F(KestoTest, MessagesAreCp895RedirectedAndUtf8OnATerminal) {
  WriteFileBytes(root + "/cfg/menu.cfg", TinyConfig(33));
  for (bool terminal : {false, true}) {
    KestoRun run;
    run.args = {"WnDx", "3", "0"};
    run.env = {"GRALLO=" + root + "/menu", "TMP=" + root + "/cfg"};
    // Redirected output keeps the CP895 bytes; a terminal gets the same text in UTF-8, with bell
    // and CR LF alike. The loaded block does not depend on it.
    run.terminal = terminal;
    std::string initial, after;
    KestoResult r = Run(run, true, initial, after);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, terminal ? "Proměnná %MenuCfg% neznáma, nahrazeno pomocí '%TMP%\\menu.cfg'\a\r\n"
                              : kNoMenuCfg);
    EXPECT_EQ(after, TinyLoaded(initial, 33));
  }
}

// A bad line is reported with the line as the file holds it: redirected byte
// for byte, on a terminal shown and never obeyed (an OSC that would set the
// window's title, an SGR, a NUL), as the PC's teletype shows control codes.
TEST_F(KestoTest, ABadLineReachesATerminalAsGlyphsNeverAsEscapes) {
  const std::string line = std::string("01=A*A \x1b]0;PWNED\x07\x1b[41mX\x01") + std::string(1, '\0') + "\x7f\x9b";
  WriteFileBytes(root + "/cfg/menu.cfg", "0\r\n40\r\n0\r\n0\r\n1\r\n$05\r\n" + line + "\r\n");
  for (bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "terminal" : "pipe");
    KestoRun run;
    run.args = {"WnDx", "3", "0"};
    run.env = {"GRALLO=" + root + "/menu", "MENUCFG=" + root + "/cfg/menu.cfg"};
    run.terminal = terminal;
    std::string initial, after;
    KestoResult r = Run(run, true, initial, after);
    EXPECT_EQ(r.exitCode, 0);
    if (!terminal) {
      EXPECT_NE(r.out.find("\r\n" + line + "\r\n"), std::string::npos) << r.out;
      continue;
    }
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\0'), std::string::npos) << r.out;
    // ESC as its arrow, the BEL rung, Ctrl-A as a face, NUL a blank, DEL a
    // house, 9Bh (a C1 CSI to some terminals) the Czech letter it is.
    EXPECT_NE(r.out.find("01=A*A \u2190]0;PWNED\a\u2190[41mX\u263a \u2302\u0160\r\n"), std::string::npos)
        << r.out;
  }
}

TEST_F(KestoTest, TheExampleMenusLoadWithoutAReport) {
  struct Case {
    const char* File;
    std::string Label;  // Item 1's label, in CP895
  } cases[] = {
      {"standard.cfg", "Directory"},
      {"cesky.cfg", "Adres\xA0\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    KestoRun run;
    run.args = {"WnDx", "3", "0", std::string("&" MENU_SOURCE_DIR "/examples/menu/") + c.File};
    run.env = {"HOME=/home/user"};
    std::string initial, after;
    KestoResult r = Run(run, true, initial, after);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(after.size(), kBlock);
    // Talk, 0x40, comes from the block and 0x0F from the file.
    EXPECT_EQ(static_cast<uint8_t>(after[0]), 0x4F);
    EXPECT_EQ(after.substr(582, 8), "DFGUPHES");
    EXPECT_EQ(after.substr(1, 256), initial.substr(1, 256));  // CommandLine untouched
    EXPECT_EQ(after.substr(637, c.Label.size()), c.Label);
    // %HOME% is a Reference, left for the menu to expand when it composes the
    // command: a long home directory is never cut at the window's width.
    EXPECT_EQ(after.substr(637 + 5 * 50 + 16, 14), "ls -la %HOME% ");
  }
}

}  // namespace
