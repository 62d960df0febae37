// Every program of the package on its own: --help and --version in the GNU
// form (standard output, exit code 0), and kesto and grallo, which only
// wendix starts, refusing a start by hand with the line that says so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/test_files.h"

namespace {

// Starts programs directly with fork and execv, without a shell, and checks their exit codes and
// what they write. RunProgram sends the child's two outputs to files in a temporary directory,
// waits for it to end and only then reads them into a ProgramRun. The tests go through tables of
// programs and expected text, for normal help and version requests as well as for refused starts.
struct ProgramRun {
  // Remains -1 if the fork or the wait fails or a signal ends the child.
  int Code = -1;
  std::string Out, Err;
};

// Runs build/bin/<program> with args, standard input from /dev/null.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
  TempDir tmp("program-help");
  const std::string out = tmp.Path + "/out", err = tmp.Path + "/err";
  std::vector<std::string> words = {std::string(MENU_BIN_DIR) + "/" + program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The reference matters: argv points into the strings held by words, so words must not change or
  // go away before execv.
  for (std::string& w : words) argv.push_back(&w[0]);
  // execv finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  // The strings and argv are ready before the fork, so the child has just its descriptors to set
  // up. If execv fails, _exit(127) ends the child without running the test program's exit handlers
  // or flushing its copied buffers, and 127 matches no code expected below.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(::open("/dev/null", O_RDONLY), 0);
    ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ProgramRun r;
  int status = 0;
  // The test for pid > 0 comes first because waitpid with -1, the result of a failed fork, would
  // wait for any child.
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.Code = WEXITSTATUS(status);
  // Read after the wait, when the child has finished writing.
  r.Out = ReadAll(out);
  r.Err = ReadAll(err);
  return r;
}

TEST(ProgramHelp, HelpAndVersionOnStandardOutput) {
  // The part after the program's name is shared: wendix-menu, for example, must print "wendix-menu
  // (wendix) " and then the version.
  const std::string version = std::string(" (wendix) ") + MENU_VERSION + "\n";
  struct Case {
    const char* Program;
    const char* Usage;  // how --help begins
  } cases[] = {
      {"wendix", "Usage: wendix [OPTION]... [--] [KESTO-ARGUMENT]...\n"},
      {"wendix-menu", "Usage: wendix-menu COMMAND [ARGUMENTS]\n"},
      {"menublock-dump", "Usage: menublock-dump BLOCKFILE [OFFSET]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Program);
    // Not on a terminal: help and version need none.
    ProgramRun help = RunProgram(c.Program, {"--help"});
    EXPECT_EQ(help.Code, 0);
    EXPECT_EQ(help.Out.rfind(c.Usage, 0), 0u) << help.Out;
    EXPECT_EQ(help.Err, "");
    ProgramRun v = RunProgram(c.Program, {"--version"});
    EXPECT_EQ(v.Code, 0);
    EXPECT_EQ(v.Out, c.Program + version);
    EXPECT_EQ(v.Err, "");
  }
  // A usage error gives 2 and leaves standard output empty, so the message can't be taken for
  // results.
  ProgramRun wrong = RunProgram("wendix", {"--talkative"});
  EXPECT_EQ(wrong.Code, 2);
  EXPECT_EQ(wrong.Out, "");
  EXPECT_EQ(wrong.Err, "wendix: unrecognized option '--talkative'\nTry 'wendix --help'.\n");
  ProgramRun dump = RunProgram("menublock-dump", {});
  EXPECT_EQ(dump.Code, 2);
  EXPECT_EQ(dump.Err, "menublock-dump: wrong number of arguments\nTry 'menublock-dump --help'.\n");
}

TEST(ProgramHelp, KestoAndGralloByHandSayThatWendixStartsThem) {
  struct Case {
    const char* Program;
    const char* Line;
  } cases[] = {
      {"kesto", "kesto loads the menu for wendix, which starts it: run wendix (see man kesto)."},
      {"grallo", "grallo is the menu that wendix shows, and wendix starts it: run wendix (see man grallo)."},
  };
  for (const Case& c : cases) {
    // The first element is spelled out as a vector to give the list its element type, which the
    // bare {"--help"} could not. Even --help gets the refusal here.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--help"}}) {
      SCOPED_TRACE(std::string(c.Program) + " " + (args.empty() ? "" : args[0]));
      ProgramRun r = RunProgram(c.Program, args);
      EXPECT_EQ(r.Code, 1);
      // The message is expected on standard output, with a carriage return before each line feed.
      EXPECT_EQ(r.Out, "\r\nTento file nelze volat z terminalu!!\r\n" + std::string(c.Line) + "\r\n");
    }
  }
}

}  // namespace
