// The environment kesto and grallo get out of the box: the per-user place,
// made safe and seeded, and the user's settings winning.
#include "controller/menu_environment.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "controller/environment_list.h"
#include "tests/support/test_files.h"

namespace {

TEST(BuildMenuEnvironment, TheUsersSettingsWin) {
  TempDir temp("wendix-env");
  const std::string dir = temp.Path;
  std::string self = MENU_BIN_DIR;  // the examples lie at ../../examples/menu
  const std::string examples = std::string(MENU_SOURCE_DIR) + "/examples/menu";
  const std::string menuDir = dir + "/wendix/menu";
  std::string config = "XDG_CONFIG_HOME=" + dir;
  struct Case {
    std::vector<std::string> Host;
    bool GralloAdded;     // GRALLO set to the per-user menu directory
    bool MenuCfgAdded;
    size_t Entries;       // nothing else is added
  } cases[] = {
      {{config}, true, true, 3},
      {{config, "Grallo=/mine"}, false, true, 3},
      {{config, "wendixdir=/w"}, false, true, 3},
      {{config, "GRALLO="}, true, true, 3},  // empty counts as unset (and is replaced)
      {{config, "MenuCfg=/my.cfg"}, true, false, 3},
      {{config, "TMP=/tmp"}, true, false, 3},
      {{config, "TMP=/tmp", "Grallo=/mine"}, false, false, 3},
  };
  for (const Case& c : cases) {
    std::vector<std::string> env;
    std::string problem;
    ASSERT_TRUE(BuildMenuEnvironment(c.Host, self, env, problem)) << problem;
    EXPECT_EQ(env.size(), c.Entries);
    std::string value;
    bool grallo = FindEnvEntry(env, "GRALLO", value) && value == menuDir;
    EXPECT_EQ(grallo, c.GralloAdded) << value;
    bool added = FindEnvEntry(env, "MENUCFG", value) && value == dir + "/wendix/menu.cfg";
    EXPECT_EQ(added, c.MenuCfgAdded) << value;
  }
  for (const char* d : {"/wendix", "/wendix/menu"}) {
    struct stat st;
    ASSERT_EQ(::stat((dir + d).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
  }
  // Seeded with copies of the example menu and its help screen.
  for (const char* name : {"/standard.cfg", "/menu.hlp"}) {
    EXPECT_EQ(ReadAll(menuDir + name), ReadAll(examples + name)) << name;
    EXPECT_FALSE(ReadAll(menuDir + name).empty()) << name;
  }
  // The user's own files are never replaced, and a link at a seed's name is
  // not written through; what is missing is copied again.
  std::ofstream(menuDir + "/standard.cfg", std::ios::trunc) << "mine";
  ASSERT_EQ(::unlink((menuDir + "/menu.hlp").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "/elsewhere").c_str(), (menuDir + "/menu.hlp").c_str()), 0);
  std::vector<std::string> env;
  std::string problem;
  ASSERT_TRUE(BuildMenuEnvironment({config}, self, env, problem)) << problem;
  EXPECT_EQ(ReadAll(menuDir + "/standard.cfg"), "mine");
  struct stat st;
  EXPECT_NE(::stat((dir + "/elsewhere").c_str(), &st), 0);
  ASSERT_EQ(::unlink((menuDir + "/menu.hlp").c_str()), 0);
  ASSERT_TRUE(BuildMenuEnvironment({config}, self, env, problem)) << problem;
  EXPECT_EQ(ReadAll(menuDir + "/menu.hlp"), ReadAll(examples + "/menu.hlp"));

  // A menu directory others may write is refused, and so is a link planted
  // in place of the per-user directory.
  ASSERT_EQ(::chmod(menuDir.c_str(), 0777), 0);
  EXPECT_FALSE(BuildMenuEnvironment({config}, self, env, problem));
  EXPECT_NE(problem.find("can be written by other users; set Grallo"), std::string::npos) << problem;
  EXPECT_TRUE(BuildMenuEnvironment({config, "Grallo=/mine"}, self, env, problem)) << problem;
  ASSERT_EQ(std::system(("rm -rf '" + dir + "/wendix'").c_str()), 0);
  ASSERT_EQ(::symlink("/tmp", (dir + "/wendix").c_str()), 0);
  EXPECT_FALSE(BuildMenuEnvironment({config}, self, env, problem));
  EXPECT_NE(problem.find("wendix (a link to /tmp) can be written by other users"), std::string::npos)
      << problem;
}

// At first use the per-user menu.cfg is the menu directory's standard.cfg,
// so that F2 and an editor find the file the menu came from; a menu.cfg
// there is the user's, and a menu directory of the user's own is left to
// its standard.cfg.
TEST(BuildMenuEnvironment, FirstUseCopiesTheMenuToMenuCfg) {
  TempDir temp("wendix-first");
  const std::string config = "XDG_CONFIG_HOME=" + temp.Path;
  const std::string menuCfg = temp.Path + "/wendix/menu.cfg";
  const std::string examples = std::string(MENU_SOURCE_DIR) + "/examples/menu";
  std::vector<std::string> env;
  std::string problem;

  ASSERT_TRUE(BuildMenuEnvironment({config, "Grallo=/mine"}, MENU_BIN_DIR, env, problem)) << problem;
  EXPECT_EQ(ReadAll(menuCfg), "");
  ASSERT_TRUE(BuildMenuEnvironment({config}, MENU_BIN_DIR, env, problem)) << problem;
  EXPECT_EQ(ReadAll(menuCfg), ReadAll(examples + "/standard.cfg"));
  EXPECT_EQ(ReadAll(temp.Path + "/wendix/menu/cesky.cfg"), ReadAll(examples + "/cesky.cfg"));
  std::ofstream(menuCfg, std::ios::trunc) << "mine";
  ASSERT_TRUE(BuildMenuEnvironment({config}, MENU_BIN_DIR, env, problem)) << problem;
  EXPECT_EQ(ReadAll(menuCfg), "mine");
}

}  // namespace
