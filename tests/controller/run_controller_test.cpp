// The Controller's run, in its pure steps: the command taken from the block,
// the interpreter that runs it, and wendix's own arguments.
#include "controller/run_controller.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "common/menu_block.h"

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

}  // namespace
