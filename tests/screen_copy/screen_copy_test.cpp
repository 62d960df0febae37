// The screen copy in its helper process: it keeps the screen; a helper
// that dies or stops answering costs the copy only, within the bound of
// every wait, and the copy it is replaced by starts from the last snapshot
// and is not trusted.
#include "screen_copy/screen_copy.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "tests/support/copy_replay.h"

namespace {

void Feed(ScreenCopy& copy, const std::string& bytes) { copy.Feed(bytes.data(), bytes.size()); }

long long MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

TEST(ScreenCopy, TheHelperKeepsTheScreen) {
  ScreenCopy copy;
  ASSERT_TRUE(copy.Start(5, 20));
  std::string comm;
  for (int i = 0; i < 200 && comm != "wendix-copy"; ++i) {
    ::usleep(5000);  // the helper names itself once it runs
    std::ifstream("/proc/" + std::to_string(copy.HelperPid()) + "/comm") >> comm;
  }
  EXPECT_EQ(comm, "wendix-copy");
  Feed(copy, "hello\r\n\x1b[1mworld");
  HandoverScreen s;
  ASSERT_TRUE(copy.Snapshot(s));
  EXPECT_EQ(SnapshotRowText(s, 0), "hello");
  EXPECT_EQ(SnapshotRowText(s, 1), "world");
  EXPECT_EQ(s.CursorRow, 1);
  EXPECT_EQ(s.CursorCol, 5);
  EXPECT_TRUE(copy.Trusted());
  // A megabyte in small pieces, as a command writes it: all of it is there.
  for (int i = 0; i < 20000; ++i) Feed(copy, "\r\nline " + std::to_string(i) + std::string(8, '.'));
  ASSERT_TRUE(copy.Snapshot(s));
  EXPECT_EQ(SnapshotRowText(s, 4).substr(0, 10), "line 19999");
  // A change of size: the terminal may reflow, so the copy is not trusted.
  copy.Resize(8, 30);
  ASSERT_TRUE(copy.Snapshot(s));
  EXPECT_EQ(s.Rows, 8);
  EXPECT_EQ(s.Cols, 30);
  EXPECT_FALSE(copy.Trusted());
}

TEST(ScreenCopy, AHelperThatDiesCostsOnlyTheCopy) {
  ScreenCopy copy;
  ASSERT_TRUE(copy.Start(5, 20));
  Feed(copy, "one");
  HandoverScreen s;
  ASSERT_TRUE(copy.Snapshot(s));
  Feed(copy, "\r\ntwo");
  const pid_t first = copy.HelperPid();
  ASSERT_EQ(::kill(first, SIGSEGV), 0);
  for (int i = 0; i < 200 && ::kill(first, 0) == 0; ++i) {
    copy.CheckHelper();  // as after SIGCHLD
    ::usleep(5000);
  }
  Feed(copy, "\r\nthree");
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(copy.Snapshot(s));
  EXPECT_LT(MsSince(start), 2500);
  EXPECT_NE(copy.HelperPid(), first);
  // The new copy starts from the last snapshot; what came before it died
  // is lost, what came after is there.
  EXPECT_EQ(SnapshotRowText(s, 0), "one");
  EXPECT_EQ(SnapshotRowText(s, 1), "three");
  EXPECT_FALSE(copy.Trusted());
}

TEST(ScreenCopy, AHelperThatStopsAnsweringIsReplacedWithinTheBound) {
  ScreenCopy copy;
  ASSERT_TRUE(copy.Start(5, 20));
  Feed(copy, "one");
  HandoverScreen s;
  ASSERT_TRUE(copy.Snapshot(s));
  pid_t stopped = copy.HelperPid();
  ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
  Feed(copy, "\r\ntwo");
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(copy.Snapshot(s));
  EXPECT_LT(MsSince(start), 2500);
  EXPECT_NE(copy.HelperPid(), stopped);
  EXPECT_EQ(SnapshotRowText(s, 0), "one");
  EXPECT_FALSE(copy.Trusted());
  EXPECT_NE(::kill(stopped, 0), 0) << "the stopped helper still lives";

  // The tidy-up, unanswered, puts back every mode that is safe to put back.
  stopped = copy.HelperPid();
  ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
  copy.Trust();
  start = std::chrono::steady_clock::now();
  std::string tidy = copy.Tidy(false, -1);
  EXPECT_LT(MsSince(start), 2500);
  EXPECT_NE(tidy.find("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(tidy.find("\x1b[?2004l"), std::string::npos);
  EXPECT_EQ(tidy.find("\x1b]104"), std::string::npos) << "the palette is not put back blindly";
  EXPECT_FALSE(copy.Trusted());
}

}  // namespace
