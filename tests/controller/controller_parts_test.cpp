// The Controller's small procedures: the command taken from the block, the
// interpreter, the arguments and the out-of-the-box environment.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "common/menu_block.h"
#include "controller/command_interpreter.h"
#include "controller/environment_list.h"
#include "controller/menu_environment.h"
#include "controller/take_command.h"
#include "controller/wendix_options.h"
#include "tests/support/test_files.h"

namespace {

TEST(TakeCommand, RemovesTheSwitchAndConvertsToUtf8) {
  struct Case {
    const char* Bytes;
    const char* Command;
  } cases[] = {
      {"/C ls -la", "ls -la"},
      {"/C ", ""},             // a failed composition
      {"/C    ", ""},          // blanks only
      {"", ""},
      {"ls", "ls"},            // no switch: taken as it is
      {"/c ls", "/c ls"},      // the switch is upper case
      {"/C echo \x87\x82", "echo \xC4\x8D\xC3\xA9"},  // CP895 č é as UTF-8
  };
  for (const Case& c : cases) {
    MenuBlock b;
    std::memset(&b, 0, sizeof b);
    b.CommandLineLen = static_cast<uint8_t>(std::strlen(c.Bytes));
    std::memcpy(b.CommandLine, c.Bytes, b.CommandLineLen);
    EXPECT_EQ(TakeCommand(b), c.Command) << c.Bytes;
  }
  MenuBlock b;
  std::memset(&b, 'x', sizeof b);
  b.CommandLineLen = 8;
  std::memcpy(b.CommandLine, "/C ab\0cd", 8);
  EXPECT_EQ(TakeCommand(b), "ab");  // ends at a NUL byte
}

TEST(InterpreterCommand, ShellOrComspec) {
  using V = std::vector<std::string>;
  EXPECT_EQ(InterpreterCommand("ls", V{"PATH=/bin"}), (V{"/bin/sh", "-c", "ls"}));
  EXPECT_EQ(InterpreterCommand("ls", V{"ComSpec=/bin/bash"}), (V{"/bin/bash", "-c", "ls"}));
  EXPECT_EQ(InterpreterCommand("ls", V{"COMSPEC=", "comspec=/bin/bash"}),
            (V{"/bin/sh", "-c", "ls"}));  // the first one wins, and it is empty
}

TEST(ParseWendixArgs, TalkOnlyFirst) {
  const char* a[] = {"wendix", "--talk", "&x.cfg", "--talk", nullptr};
  WendixOptions o = ParseWendixArgs(4, const_cast<char**>(a));
  EXPECT_TRUE(o.Talk);
  EXPECT_EQ(o.KestoArgs, (std::vector<std::string>{"&x.cfg", "--talk"}));
  const char* b[] = {"wendix", "p1", "--talk", nullptr};
  o = ParseWendixArgs(3, const_cast<char**>(b));
  EXPECT_FALSE(o.Talk);
  EXPECT_EQ(o.KestoArgs, (std::vector<std::string>{"p1", "--talk"}));
}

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
  EXPECT_NE(problem.find("not a directory"), std::string::npos) << problem;
}

}  // namespace
