// What `wendix-menu show` says an Item runs, held against what the menu
// itself leaves for the Controller when that Item is chosen: the same
// Items, the same environment (the one wendix gives the menu for `wendix
// &FILE`), the menu run on the in-memory console, its CommandLine taken as
// wendix takes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "common/menu_block.h"
#include "controller/run_controller.h"
#include "loader/loader.h"
#include "menu/run_menu.h"
#include "platform/dos_environment.h"
#include "platform/start_up.h"
#include "screen/key_codes.h"
#include "screen/screen_access.h"
#include "tests/support/memory_console.h"
#include "tests/support/test_files.h"

namespace {

const std::string kHeader = "  0\n 30\n  0\n  0\n  1\n$05\n";

// The "runs" line of every Item that `wendix-menu show file` lists, with
// env set for it.
std::vector<std::string> ShownRuns(const std::string& file, const std::vector<std::string>& env,
                                   const std::string& out) {
  std::string cmd = "env";
  for (const std::string& e : env) cmd += " '" + e + "'";
  cmd += " '" MENU_BIN_DIR "/wendix-menu' show '" + file + "' > '" + out + "' 2>/dev/null";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  std::vector<std::string> runs;
  std::istringstream lines(ReadAll(out));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("    runs", 0) == 0) runs.push_back(line.substr(4));
  }
  return runs;
}

// What the menu leaves for Item n of the file's menu, chosen with Enter,
// as the "runs" line says it: "runs: COMMAND" or "runs nothing".
std::string MenuRuns(const MenuBlock& loaded, int n) {
  static MenuBlock b;
  b = loaded;
  b.YCur = static_cast<uint8_t>(n);
  UseMenuBlock(b);
  MemoryConsole con(25, 80);
  UseConsole(con);
  con.Keys.push_back(kKeyEnter);
  OutputCapture out(&con);
  RunMenuProgram();
  std::string command = TakeCommand(b);
  while (!command.empty() && command.back() == ' ') command.pop_back();
  return command.empty() ? "runs nothing" : "runs: " + command;
}

TEST(ShowRuns, EveryRunsLineIsWhatTheMenuRuns) {
  TempDir tmp("show-runs");
  const std::string file = tmp.Path + "/menu.cfg";
  const std::string v300(300, 'v');
  struct Case {
    const char* Name;
    std::string Lines;  // behind the header
    std::vector<std::string> Env;
  } cases[] = {
      {"references that insert nothing beside a command",
       "01=A A \u2588date \u2584+%%H:%%M\n02=B B \u2584+%%H:%%M\n", {}},
      {"a variable too long: the command is cut there",
       "01=A A \u2588echo \u2584%LONG%\u2588 end\n", {"LONG=" + v300}},
      // The line holds "echo " and the text's 19 blanks behind the reference.
      {"a variable that just fits, one character more",
       "01=A A \u2588echo \u2584%FITS%\n02=B B \u2588echo \u2584%OVER%\n",
       {"FITS=" + std::string(225, 'f'), "OVER=" + std::string(226, 'o')}},
      {"a lone % at the end of reference text", "01=A A \u2588echo \u2584x%\n", {}},
      {"spans that make the command too long, and a circle",
       "01=A A \u00bb" + std::string(30, 'a') + "\u00ab\n02=B B \u2588ls \u2584AAAAAAAAA\n"
       "03=C C \u00bbx\u2584D\u00ab\n04=D D \u00bby\u2584C\u00ab\n",
       {}},
      {"a span beyond HSize, and one ended before it started",
       "01=A A echo 1234567890123456789012345678901\u00bbxyz\u00ab\n"
       "02=B B \u2588echo \u2584A\n03=C C \u00abx\u00bbyz\n04=D D \u2588echo \u2584C\n",
       {}},
      {"the file's own name and the menu directory",
       "01=A A \u2588vi \u2584%MenuCfg%\n02=B B \u2588ls \u2584%Grallo%\n", {"GRALLO=/m/menu"}},
      {"comment only, blanks only, letters of the code page",
       "01=A A \u2580only a label\n02=B B \n03=C C \u2588echo p\u0159\u00edli\u0161\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string menu = kHeader + c.Lines;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << menu;
    // The tool's environment: the case's, a per-user place of the test's own.
    std::vector<std::string> env = c.Env;
    env.push_back("HOME=" + tmp.Path);
    env.push_back("XDG_CONFIG_HOME=" + tmp.Path + "/config");
    const std::vector<std::string> shown = ShownRuns(file, env, tmp.Path + "/out");

    // The menu's: what wendix hands it for `wendix &FILE`.
    env.push_back("MENUCFG=" + file);
    if (c.Env.empty() || c.Env.back().rfind("GRALLO=", 0) != 0) {
      env.push_back("GRALLO=" + tmp.Path + "/config/wendix/menu");
    }
    std::vector<const char*> entries;
    for (const std::string& e : env) entries.push_back(e.c_str());
    entries.push_back(nullptr);
    SetDosEnvironment(entries.data());
    static MenuBlock loaded;
    loaded = MenuBlock{};
    UseMenuBlock(loaded);
    const MenuFile f = MakeMenuFile(std::vector<uint8_t>(menu.begin(), menu.end()));
    KestoArgs args;
    ASSERT_EQ(LoadConfiguration(loaded, f, args).Code, 0);
    FixYCur(loaded);
    ASSERT_EQ(shown.size(), static_cast<size_t>(loaded.VSize));
    for (int n = 1; n <= loaded.VSize; ++n) {
      const std::string menuRuns = MenuRuns(loaded, n);
      // show may say why nothing runs, or that the command was cut.
      EXPECT_EQ(shown[n - 1].substr(0, menuRuns.size()), menuRuns) << "Item " << n;
      if (menuRuns == "runs nothing") {
        EXPECT_EQ(shown[n - 1].rfind("runs nothing", 0), 0u);
      }
    }
    SetDosEnvironment(nullptr);
  }
}

}  // namespace
