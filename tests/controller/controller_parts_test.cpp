// The Controller's small procedures: the command taken from the block, the
// interpreter, the arguments and the out-of-the-box environment.
#include <cstring>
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
  char pattern[] = "/tmp/wendix-env-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  std::string dir = pattern;
  std::string self = MENU_BIN_DIR;  // the examples lie at ../../examples/menu
  std::string examples = std::string(MENU_SOURCE_DIR) + "/examples/menu";
  char real[4096];
  ASSERT_NE(::realpath(examples.c_str(), real), nullptr);
  std::string config = "XDG_CONFIG_HOME=" + dir;
  struct Case {
    std::vector<std::string> Host;
    const char* Grallo;   // expected GRALLO, nullptr: as the host has it / none
    bool MenuCfgAdded;
  } cases[] = {
      {{config}, real, true},
      {{config, "Grallo=/mine"}, nullptr, true},
      {{config, "wendixdir=/w"}, nullptr, true},
      {{config, "GRALLO="}, real, true},  // empty counts as unset
      {{config, "MenuCfg=/my.cfg"}, real, false},
      {{config, "TMP=/tmp"}, real, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> env;
    std::string problem;
    ASSERT_TRUE(BuildMenuEnvironment(c.Host, self, env, problem)) << problem;
    std::string value;
    if (c.Grallo != nullptr) {
      ASSERT_TRUE(FindEnvEntry(env, "GRALLO", value));
      EXPECT_EQ(value, c.Grallo);
    } else {
      EXPECT_EQ(env.size(), c.Host.size() + (c.MenuCfgAdded ? 1 : 0));  // nothing else added
      EXPECT_FALSE(FindEnvEntry(env, "GRALLO", value) && value == real);
    }
    bool added = FindEnvEntry(env, "MENUCFG", value) && value == dir + "/wendix/menu.cfg";
    EXPECT_EQ(added, c.MenuCfgAdded) << value;
  }
  struct stat st;
  ASSERT_EQ(::stat((dir + "/wendix").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A link planted in place of the directory is refused.
  ASSERT_EQ(::rmdir((dir + "/wendix").c_str()), 0);
  ASSERT_EQ(::symlink("/tmp", (dir + "/wendix").c_str()), 0);
  std::vector<std::string> env;
  std::string problem;
  EXPECT_FALSE(BuildMenuEnvironment({config}, self, env, problem));
  EXPECT_NE(problem.find("not a directory"), std::string::npos) << problem;
  ::unlink((dir + "/wendix").c_str());
  ::rmdir(dir.c_str());
}

}  // namespace
