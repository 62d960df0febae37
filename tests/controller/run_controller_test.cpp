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

// wendix's arguments as its main gets them.
WendixOptions Parse(std::vector<std::string> words) {
  words.insert(words.begin(), "wendix");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  return ParseWendixArgs(static_cast<int>(words.size()), argv.data());
}

// wendix's options are its leading "--" words; "--" ends them, and the first
// other word and everything after it go to kesto as they are.
TEST(ParseWendixArgs, LeadingOptionsThenKestoArguments) {
  using V = std::vector<std::string>;
  struct Case {
    V Words;
    WendixAction Action;
    bool Talk;
    V Kesto;
    const char* Problem;
  } cases[] = {
      {{}, WendixAction::kRun, false, {}, ""},
      {{"--talk", "&x.cfg", "--talk"}, WendixAction::kRun, true, {"&x.cfg", "--talk"}, ""},
      {{"p1", "--talk"}, WendixAction::kRun, false, {"p1", "--talk"}, ""},
      {{"-la", "--help"}, WendixAction::kRun, false, {"-la", "--help"}, ""},
      {{"--", "--help"}, WendixAction::kRun, false, {"--help"}, ""},
      {{"--talk", "--", "--", "x"}, WendixAction::kRun, true, {"--", "x"}, ""},
      {{"--help", "&x.cfg"}, WendixAction::kHelp, false, {}, ""},
      {{"--talk", "--version"}, WendixAction::kVersion, true, {}, ""},
      {{"--talkative"}, WendixAction::kUsageError, false, {}, "unrecognized option '--talkative'"},
  };
  for (const Case& c : cases) {
    const WendixOptions o = Parse(c.Words);
    SCOPED_TRACE(c.Words.empty() ? "no words" : c.Words[0]);
    EXPECT_EQ(o.Action, c.Action);
    EXPECT_EQ(o.Talk, c.Talk);
    EXPECT_EQ(o.KestoArgs, c.Kesto);
    EXPECT_EQ(o.Problem, c.Problem);
  }
}

// --print and --cwd-file FILE (or --cwd-file=FILE) among the options.
TEST(ParseWendixArgs, PrintAndTheCwdFile) {
  using V = std::vector<std::string>;
  struct Case {
    V Words;
    WendixAction Action;
    bool Print;
    const char* CwdFile;
    V Kesto;
    const char* Problem;
  } cases[] = {
      {{"--print", "&x.cfg"}, WendixAction::kRun, true, "", {"&x.cfg"}, ""},
      {{"--cwd-file", "d", "--talk", "p"}, WendixAction::kRun, false, "d", {"p"}, ""},
      {{"--cwd-file", "--print"}, WendixAction::kRun, false, "--print", {}, ""},  // the word is the file
      {{"--cwd-file=a b", "--print", "--cwd-file=c"}, WendixAction::kRun, true, "c", {}, ""},
      {{"--cwd-file"}, WendixAction::kUsageError, false, "", {}, "option '--cwd-file' requires an argument"},
      {{"--cwd-file="}, WendixAction::kUsageError, false, "", {}, "option '--cwd-file' needs a file name"},
      {{"--cwd-file", ""}, WendixAction::kUsageError, false, "", {}, "option '--cwd-file' needs a file name"},
      {{"--", "--print"}, WendixAction::kRun, false, "", {"--print"}, ""},
      {{"--cwd-filex"}, WendixAction::kUsageError, false, "", {}, "unrecognized option '--cwd-filex'"},
  };
  for (const Case& c : cases) {
    const WendixOptions o = Parse(c.Words);
    SCOPED_TRACE(c.Words[0]);
    EXPECT_EQ(o.Action, c.Action);
    EXPECT_EQ(o.Print, c.Print);
    EXPECT_EQ(o.CwdFile, c.CwdFile);
    EXPECT_EQ(o.KestoArgs, c.Kesto);
    EXPECT_EQ(o.Problem, c.Problem);
  }
}

}  // namespace
