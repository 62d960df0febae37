// The session around the user's shell, its rules on their own: the prompt
// marks in output cut anywhere, when the shell waits, the line's clearing,
// and the gate the menu reads.
#include "controller/shell_session.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "platform/menu_note.h"

namespace {

std::string Kinds(const std::vector<PromptMark>& marks) {
  std::string out;
  for (const PromptMark& m : marks) out += m.Kind;
  return out;
}

// The marks in output, and where each ends, whether the output comes whole
// or cut in two at any byte.
TEST(PromptMarks, FoundWholeAndCutAtEveryByte) {
  const struct {
    const char* Output;
    const char* Kinds;
    std::vector<size_t> Ends;
  } cases[] = {
      {"\x1b]133;A\x07$ \x1b]133;B\x07", "AB", {8, 18}},
      {"ls\r\n\x1b]133;C\x1b\\out\x1b]133;D;0\x07", "CD", {13, 26}},
      {"\x1b[1m\x1b]133;D\x1b[0m", "D", {15}},  // ended by the ESC of what follows
      {"\x1b]133;E\x07\x1b]1337;A\x07\x1b]133\x07\x1b]2;133;A\x07", "", {}},
      {"\x1b]133;A\x18", "", {}},  // cancelled
      {"\x1bP133;A\x1b\\\x1b]133;C\x07", "C", {17}},  // a DCS is no mark
      {"plain text, no sequences at all", "", {}},
  };
  for (const auto& c : cases) {
    const std::string out = c.Output;
    SCOPED_TRACE(testing::Message() << testing::PrintToString(out));
    for (size_t cut = 0; cut <= out.size(); ++cut) {
      PromptMarks marks;
      std::vector<PromptMark> found;
      marks.Find(out.data(), cut, found);
      std::vector<PromptMark> rest;
      marks.Find(out.data() + cut, out.size() - cut, rest);
      for (PromptMark& m : rest) m.End += cut;
      found.insert(found.end(), rest.begin(), rest.end());
      ASSERT_EQ(Kinds(found), c.Kinds) << "cut at " << cut;
      for (size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i].End, c.Ends[i]) << "cut at " << cut;
    }
  }
}

// The shell waits when its own group has the terminal and either its line
// editor reads keys or, for a shell never seen with one, its output has
// been quiet; a mark that a command runs says it does not.
TEST(ShellWatch, WhenTheShellWaits) {
  constexpr pid_t kShell = 100, kProgram = 200;
  const struct {
    const char* What;
    pid_t Foreground;
    bool Canonical, EditorSeen, Marked;
    char Mark;
    long long QuietMs;
    bool Waits;
  } cases[] = {
      {"a line editor reads", kShell, false, true, false, 0, 0, true},
      {"a program has the terminal", kProgram, false, true, false, 0, 5000, false},
      {"a program reads lines", kProgram, true, false, false, 0, 5000, false},
      {"the editor's shell runs a command of its own", kShell, true, true, false, 0, 5000, false},
      {"no editor, quiet", kShell, true, false, false, 0, kShellQuietMs, true},
      {"no editor, not quiet yet", kShell, true, false, false, 0, kShellQuietMs - 1, false},
      {"marked: the command runs", kShell, false, true, true, 'C', 5000, false},
      {"marked: at the prompt", kShell, false, true, true, 'B', 0, true},
      {"marked: the command ended", kShell, false, true, true, 'D', 0, true},
      {"no terminal's group", -1, false, true, false, 0, 5000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ShellWatch w;
    w.Shell = kShell;
    w.EditorSeen = c.EditorSeen;
    w.Marked = c.Marked;
    w.Mark = c.Mark;
    w.OutputAt = 10000;
    EXPECT_EQ(ShellWaits(w, c.Foreground, c.Canonical, 10000 + c.QuietMs), c.Waits);
  }
  // A line editor is seen only where the shell itself has the terminal.
  ShellWatch w;
  w.Shell = kShell;
  NoteShellSample(w, kProgram, false);
  EXPECT_FALSE(w.EditorSeen);
  NoteShellSample(w, kShell, true);
  EXPECT_FALSE(w.EditorSeen);
  NoteShellSample(w, kShell, false);
  EXPECT_TRUE(w.EditorSeen);
}

TEST(ShellWatch, TheLineBegunIsClearedAsTheShellReadsIt) {
  EXPECT_EQ(LineClearBytes(false, 0x15), "\x05\x15");
  EXPECT_EQ(LineClearBytes(true, 0x15), "\x15");
  EXPECT_EQ(LineClearBytes(true, 0x0B), "\x0B");
  EXPECT_EQ(LineClearBytes(true, 0), "");
  EXPECT_EQ(LineClearBytes(true, static_cast<unsigned char>(_POSIX_VDISABLE)), "");
}

// What the menu reads from the gate, as a child started by the Controller
// finds it; a descriptor that is no gate refuses nothing.
TEST(ShellGate, TheMenuReadsWhatTheControllerSet) {
  const int gate = CreateShellGate();
  ASSERT_GE(gate, 0);
  const int other = ::dup(1);
  const struct {
    bool MayRun;
    const char* Why;
    int Fd;
    const char* Read;  // the refusal the menu reads
    bool Over;         // whether the menu knows it is over the shell
  } cases[] = {
      {false, "wendix: less runs in the foreground", gate, "wendix: less runs in the foreground", true},
      {true, "", gate, "", true},
      {false, "", gate, "wendix: the shell does not wait for a command", true},
      {false, "first line\nsecond", gate, "first line", true},
      {false, "wendix: no gate", other, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Read);
    SetShellGate(gate, c.MayRun, c.Why);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::setenv(kShellGateVar, std::to_string(c.Fd).c_str(), 1);
      const std::string read = std::string(MenuOverShell() ? "1" : "0") + ShellRunRefusal();
      ssize_t w = ::write(pipeFds[1], read.data(), read.size());
      ::_exit(w < 0 ? 1 : 0);
    }
    ::close(pipeFds[1]);
    std::string got;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(got, std::string(c.Over ? "1" : "0") + c.Read);
  }
  // A long line is cut to what the gate holds.
  SetShellGate(gate, false, std::string(400, 'x'));
  char record[1 + kShellGateLine + 8];
  EXPECT_EQ(::pread(gate, record, sizeof record, 0), static_cast<ssize_t>(1 + kShellGateLine));
  ::close(other);
  ::close(gate);
}

}  // namespace
