// A resize storm during a command's output, then the hot key of a JustExec
// menu: the Item runs again every time. Each round runs storm.sh (about
// half a second of output) with resizes at random moments, waits for the
// menu, then sends Alt+A in one of four ways around the resizes: once the
// window stands, in the same moment as a resize, with resizes between its
// ESC and its "a" and going on past the Esc wait, and just before a resize. The outer terminal
// is a libvterm screen, and tmux where it is installed.
//
// A few rounds in the suite; WENDIX_STORM_ROUNDS asks for more (and
// WENDIX_STORM_SEED for the same random moments again):
// scripts/resize_storm.sh runs thousands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/pty_session.h"

namespace {

const std::string kBin = MENU_BIN_DIR;
const std::string kFixtures = std::string(MENU_SOURCE_DIR) + "/tests/fixtures";

int EnvNumber(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != 0 ? std::atoi(v) : fallback;
}

// How many lines of the file start with word.
int CountLines(const std::string& path, const std::string& word) {
  std::ifstream in(path);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) n += line == word ? 1 : 0;
  return n;
}

// The children of pid, and theirs, depth first.
void Descendants(pid_t pid, std::vector<pid_t>& out) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  pid_t child = 0;
  while (children >> child) {
    out.push_back(child);
    Descendants(child, out);
  }
}

// For a failure message: what each process under pid waits in.
std::string ProcessStates(pid_t pid) {
  std::vector<pid_t> all{pid};
  Descendants(pid, all);
  std::ostringstream out;
  for (pid_t p : all) {
    std::string comm, wchan;
    std::ifstream("/proc/" + std::to_string(p) + "/comm") >> comm;
    std::ifstream("/proc/" + std::to_string(p) + "/wchan") >> wchan;
    out << p << " " << comm << " in " << wchan << "\n";
  }
  return out.str();
}

// An "a" sent later than this after its ESC (a busy machine) tells nothing:
// with the relay's time it may come past the Esc wait.
constexpr int kLateMs = 30;

enum class Outer { Vterm, Tmux };

class ResizeStormTest : public ::testing::TestWithParam<Outer> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/wendix-storm-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    Dir = pattern;
    Runs = Dir + "/runs";
  }
  void TearDown() override {
    if (!Socket.empty()) {
      (void)std::system(("/usr/bin/tmux -L " + Socket + " kill-server 2>/dev/null").c_str());
    }
    (void)std::system(("rm -rf '" + Dir + "'").c_str());
  }

  // wendix with the storm menu, directly or in a tmux pane.
  void Start(int rows, int cols) {
    const std::vector<std::string> env = MenuTestEnv(
        {"MENU_FIXTURES=" + kFixtures, "WENDIX_TEST_DIR=" + Dir, "XDG_CONFIG_HOME=" + Dir + "/config"});
    const std::string menu = "&" + kFixtures + "/controller/storm_items.cfg";
    if (GetParam() == Outer::Tmux) {
      if (::access("/usr/bin/tmux", X_OK) != 0) GTEST_SKIP() << "no tmux";
      Socket = "wendix-storm-" + std::to_string(::getpid());
      std::ofstream(Dir + "/tmux.conf") << "set -g status off\nset -g escape-time 10\n";
      ASSERT_TRUE(S.Start({"/usr/bin/tmux", "-L", Socket, "-f", Dir + "/tmux.conf", "new-session",
                           "'" + kBin + "/wendix' '" + menu + "'"},
                          rows, cols, env));
    } else {
      ASSERT_TRUE(S.Start({kBin + "/wendix", menu}, rows, cols, env));
    }
    ASSERT_TRUE(S.WaitForText("Quit", 10000)) << S.ScreenText();
    S.WaitForQuiet(50, 2000);
  }

  // wendix's process: the session's own, or tmux's pane.
  pid_t WendixPid() const {
    if (Socket.empty()) return S.Pid();
    FILE* f = ::popen(("/usr/bin/tmux -L " + Socket + " display -p '#{pane_pid}'").c_str(), "r");
    if (f == nullptr) return 0;
    int pid = 0;
    if (std::fscanf(f, "%d", &pid) != 1) pid = 0;
    ::pclose(f);
    return pid;
  }

  void RandomResize(std::mt19937& random) {
    S.Resize(std::uniform_int_distribution<int>(12, 40)(random), std::uniform_int_distribution<int>(45, 120)(random));
  }

  PtySession S;
  std::string Dir, Runs, Socket;
};

TEST_P(ResizeStormTest, TheHotKeyRunsTheItemAfterEveryStorm) {
  Start(25, 80);
  const int rounds = EnvNumber("WENDIX_STORM_ROUNDS", 8);
  const unsigned seed = static_cast<unsigned>(
      EnvNumber("WENDIX_STORM_SEED", static_cast<int>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff)));
  std::mt19937 random(seed);
  const char* ways[] = {"after the window", "with a resize", "a resize inside the key", "just before a resize"};
  int lost = 0, late = 0;
  std::string failures;
  S.SendKeys("\x1b" "a");  // the first run
  for (int round = 0; round < rounds; ++round) {
    // The command's output, with the storm while it lasts.
    const int begun = round + 1;
    ASSERT_TRUE(S.WaitFor([&] { return CountLines(Runs, "begin") >= begun; }, 10000))
        << "round " << round << ": the Item did not start\n" << S.ScreenText();
    for (int k = 0; k < 40 && CountLines(Runs, "end") < begun; ++k) {
      RandomResize(random);
      S.Pump(std::uniform_int_distribution<int>(1, 40)(random));
    }
    ASSERT_TRUE(S.WaitFor([&] { return CountLines(Runs, "end") >= begun; }, 10000)) << S.ScreenText();
    // The menu at the last size.
    S.Resize(std::uniform_int_distribution<int>(15, 40)(random), std::uniform_int_distribution<int>(60, 120)(random));
    ASSERT_TRUE(S.WaitFor([&] { return S.ScreenText().find("Quit") != std::string::npos; }, 10000))
        << "round " << round << ": no menu\n" << S.ScreenText();
    const int way = round % 4;
    std::chrono::milliseconds gap{0};  // between the ESC and the "a" sent apart
    switch (way) {
      case 0:
        S.WaitForQuiet(50, 2000);
        S.SendKeys("\x1b" "a");
        break;
      case 1:
        RandomResize(random);
        S.SendKeys("\x1b" "a");
        break;
      case 2: {
        // The "a" well within the Esc wait, the resizes going on past it,
        // the screen read all the while as a terminal does.
        S.WaitForQuiet(20, 2000);
        S.SendKeys("\x1b");
        const auto sent = std::chrono::steady_clock::now();
        const auto a = sent + std::chrono::milliseconds(std::uniform_int_distribution<int>(2, 20)(random));
        bool typed = false;
        while (std::chrono::steady_clock::now() - sent < std::chrono::milliseconds(100)) {
          RandomResize(random);
          S.Pump(std::uniform_int_distribution<int>(1, 8)(random));
          if (!typed && std::chrono::steady_clock::now() >= a) {
            S.SendKeys("a");
            typed = true;
            gap = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
          }
        }
        break;
      }
      default:
        S.SendKeys("\x1b" "a");
        RandomResize(random);
        break;
    }
    if (S.WaitFor([&] { return CountLines(Runs, "begin") > begun; }, 10000)) continue;
    S.SendKeys("\x1b" "a");  // once more, for the next round
    // An "a" that this busy machine sent too late is rightly a key of its own.
    if (gap.count() > kLateMs) {
      ++late;
      continue;
    }
    // Lost: what each process waits in.
    ++lost;
    failures += "round " + std::to_string(round) + " (" + ways[way] + ", the a " + std::to_string(gap.count()) +
                " ms after the ESC):\n" + ProcessStates(WendixPid()) + S.ScreenText() + "\n";
  }
  EXPECT_EQ(lost, 0) << "hot keys lost in " << rounds << " rounds (" << late << " sent too late), seed " << seed
                     << "\n" << failures;
  S.WaitFor([&] { return CountLines(Runs, "end") > rounds; }, 10000);
}

INSTANTIATE_TEST_SUITE_P(Outer, ResizeStormTest, ::testing::Values(Outer::Vterm, Outer::Tmux),
                         [](const ::testing::TestParamInfo<Outer>& info) {
                           return std::string(info.param == Outer::Tmux ? "Tmux" : "Vterm");
                         });

}  // namespace
