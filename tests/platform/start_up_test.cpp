// The shared start-up services: environment lookup, MenuDir, ConfigPath,
// Talk output and the frame colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_environment.h"
#include "platform/start_up.h"
#include "tests/support/memory_console.h"

namespace {

// Copies by Len, so the comparison covers exactly the bytes the Text counts and needs no
// terminator.
std::string Str(const Text& t) { return std::string(reinterpret_cast<const char*>(t.Chars), t.Len); }

class StartUpTest : public ::testing::Test {
 protected:
  // The block is registered once here; tests then change block.Flag directly and the services see
  // the new value without another UseMenuBlock call.
  void SetUp() override {
    block = MenuBlock{};
    UseMenuBlock(block);
  }
  void TearDown() override { SetDosEnvironment(nullptr); }
  void Env(std::vector<const char*> entries) {
    // The array is passed without a count, so the null marks its end. For an empty list it is the
    // only element.
    entries.push_back(nullptr);
    SetDosEnvironment(entries.data());
  }
  MenuBlock block;
};

TEST_F(StartUpTest, EnvValueTakesNamesAsDosDoes) {
  // The 40 n's are upper-cased and cut to 31, which is exactly the name in entry31; a cut at 30 or
  // 32 would match nothing.
  const std::string longName(40, 'n');
  const std::string entry31 = std::string(31, 'N') + "=short";
  Env({"path=/bin", "Path=/usr/bin", "TMP=/t", "tmp2=x", "EMPTY=", entry31.c_str(),
       "NAME=Proměnná"});
  EXPECT_EQ(Str(EnvValue("PATH")), "/bin");  // host names in any case; the first wins
  EXPECT_EQ(Str(EnvValue("tmp")), "/t");     // the name asked for is upper-cased too
  EXPECT_EQ(Str(EnvValue("TM")), "");        // whole names only
  EXPECT_EQ(Str(EnvValue("EMPTY")), "");
  EXPECT_EQ(Str(EnvValue("NOSUCH")), "");
  EXPECT_EQ(Str(EnvValue("")), "");
  EXPECT_EQ(Str(EnvValue(longName.c_str())), "short");  // only 31 characters count
  // The host string is UTF-8, so each accented letter shrinks from two bytes to one: 10 bytes in,
  // 8 out.
  EXPECT_EQ(Str(EnvValue("name")), "Prom\x88nn\xA0");    // values in CP895
}

TEST_F(StartUpTest, ResolveMenuDir) {
  struct Case {
    std::vector<const char*> env;
    const char* menuDir;
  } cases[] = {
      {{"GRALLO=/m/dir", "WENDIXDIR=/w"}, "/m/dir"},  // used unchanged, no \menu
      {{"WENDIXDIR=/w"}, "/w\\menu"},
      {{"WENDIXDIR=/w\\"}, "/w\\\\menu"},             // nothing is normalised
      {{}, "\\Wendix\\menu"},
  };
  for (const Case& c : cases) {
    Env(c.env);
    ResolveMenuDir();
    EXPECT_EQ(Str(gStartUp.MenuDir), c.menuDir);
  }
}

TEST_F(StartUpTest, ResolveConfigPathWithItsTalkMessages) {
  // %MenuCfg% and %TMP% are printed literally, not expanded. Each hex escape here is followed by a
  // character that is no hex digit; otherwise the escape would swallow it.
  const std::string noMenuCfg =
      "Prom\x88nn\xA0 %MenuCfg% nezn\xA0ma, nahrazeno pomoc\xA1 '%TMP%\\menu.cfg'\a\r\n";
  const std::string noTmp = "Prom\x88nn\xA0 TMP nezn\xA0ma, nahrazeno 'C:\\TEMP'\a\r\n";
  struct Case {
    std::vector<const char*> env;
    const char* configPath;
    std::string talk;  // printed while Talk is set
    // One bell for each message: with neither variable set, both are printed, the MENUCFG one
    // first.
    int bells;
  } cases[] = {
      {{"MENUCFG=/c/my.cfg", "TMP=/t"}, "/c/my.cfg", "", 0},
      {{"TMP=/t"}, "/t\\menu.cfg", noMenuCfg, 1},
      {{"TMP=/t\\"}, "/t\\\\menu.cfg", noMenuCfg, 1},
      {{}, "C:\\TEMP\\menu.cfg", noMenuCfg + noTmp, 2},
  };
  for (const Case& c : cases) {
    Env(c.env);
    for (bool talk : {true, false}) {
      // The quiet pass sets all the other low bits, so only kTalk can be what silences the output.
      // The path must come out the same in both passes.
      block.Flag = talk ? kTalk : 0xFF & ~kTalk;
      MemoryConsole console;
      OutputCapture out(&console);
      ResolveConfigPath();
      EXPECT_EQ(Str(gStartUp.ConfigPath), c.configPath);
      EXPECT_EQ(out.Bytes(), talk ? c.talk : "");
      EXPECT_EQ(console.Bells, talk ? c.bells : 0);
    }
  }
}

TEST_F(StartUpTest, TalkWritesOnlyWhileTalkIsSet) {
  OutputCapture out;
  block.Flag = 0xFF & ~kTalk;
  TalkLine("line");
  TalkText("text");
  TalkLine("");
  EXPECT_EQ(out.Bytes(), "");  // not even the line end
  block.Flag = kTalk;
  TalkLine("line");
  TalkText("text");
  TalkLine("");
  // TalkText adds no line end; the one after "text" comes from TalkLine("").
  EXPECT_EQ(out.Bytes(), "line\r\ntext\r\n");
}

TEST_F(StartUpTest, FrameColourFollowsJustExec) {
  block.Flag = kJustExec;
  SetFrameColour();
  EXPECT_EQ(gStartUp.FrameColour, 2);
  // Every other bit is set, so a test of the wrong bit would still give 2.
  block.Flag = 0xFF & ~kJustExec;
  SetFrameColour();
  EXPECT_EQ(gStartUp.FrameColour, 6);
}

}  // namespace
