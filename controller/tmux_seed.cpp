#include "controller/tmux_seed.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "controller/child_process.h"
#include "controller/environment_list.h"
#include "platform/clock.h"

const char kTmuxPaneFormat[] =
    "#{pane_width} #{pane_height} #{cursor_x} #{cursor_y} #{cursor_flag} #{alternate_on} #{pane_tty}";

namespace {

constexpr int kTmuxAnswerMs = 500;           // the whole answer, at the most
constexpr size_t kMaxAnswer = 4u << 20;      // 255 rows of escapes fit many times over

// A decimal number of 1-9 digits at text[at], moving at past it.
bool ReadNumber(const std::string& text, size_t& at, int& value) {
  size_t start = at;
  long v = 0;
  while (at < text.size() && at - start < 9 && text[at] >= '0' && text[at] <= '9') v = v * 10 + (text[at++] - '0');
  if (at == start) return false;
  value = static_cast<int>(v);
  return true;
}

// "%" and digits: the form tmux gives pane ids in TMUX_PANE.
bool IsPaneId(const char* id) {
  if (id == nullptr || id[0] != '%' || id[1] == 0) return false;
  for (const char* p = id + 1; *p != 0; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return std::strlen(id) <= 12;
}

// Runs tmux with args (its own words, no shell) and reads its standard
// output until it ends, within kTmuxAnswerMs, in which the client must
// have ended too; false when it cannot start, takes longer (it is killed
// and reaped) or fails.
bool RunTmux(const std::vector<std::string>& args, std::string& out) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  ChildLaunch launch;
  launch.Args = args;
  launch.SearchPath = true;
  launch.Env = HostEnvironment();
  launch.OutputFd = pipeFds[1];
  pid_t pid = SpawnChild(launch);
  ::close(pipeFds[1]);
  if (pid < 0) {
    ::close(pipeFds[0]);
    return false;
  }
  const long long until = MonotonicMs() + kTmuxAnswerMs;
  bool ended = false;
  for (;;) {
    long long left = until - MonotonicMs();
    if (left <= 0) break;
    struct pollfd p = {pipeFds[0], POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buffer[16384];
    ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended = n == 0;
      break;
    }
    out.append(buffer, static_cast<size_t>(n));
    if (out.size() > kMaxAnswer) break;
  }
  ::close(pipeFds[0]);
  // A client that closed its output may still go on: it is given the rest
  // of the time, no more.
  const int status = WaitChildUntil(pid, ended ? until : 0);
  return ended && status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// ---- The pane's facts -------------------------------------------------------

bool ParsePaneFacts(const std::string& line, TmuxPane& pane) {
  size_t at = 0;
  int values[6];
  for (int k = 0; k < 6; ++k) {
    if (!ReadNumber(line, at, values[k]) || at >= line.size() || line[at] != ' ') return false;
    ++at;
  }
  pane.Cols = values[0];
  pane.Rows = values[1];
  pane.CursorCol = values[2];
  pane.CursorRow = values[3];
  pane.CursorVisible = values[4] != 0;
  pane.AltScreen = values[5] != 0;
  size_t end = line.find('\n', at);
  pane.Tty = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
  return pane.Rows >= 1 && pane.Rows <= 255 && pane.Cols >= 1 && pane.Cols <= 255 && pane.CursorRow < pane.Rows &&
         pane.CursorCol < pane.Cols && !pane.Tty.empty();
}

// ---- Painting ---------------------------------------------------------------

std::string PaintPaneBytes(const std::string& captured, const TmuxPane& pane) {
  std::string out;
  size_t at = 0;
  for (int row = 0; row < pane.Rows && at < captured.size(); ++row) {
    size_t end = captured.find('\n', at);
    if (end == std::string::npos) end = captured.size();
    // CUP to the row's start: no line runs into the next, whatever its end.
    out += "\x1b[" + std::to_string(row + 1) + "H";
    out.append(captured, at, end - at);
    at = end + 1;
  }
  out += "\x1b[0m";  // SGR: the colours a shell leaves
  out += "\x1b[" + std::to_string(pane.CursorRow + 1) + ";" + std::to_string(pane.CursorCol + 1) + "H";  // CUP
  if (!pane.CursorVisible) out += "\x1b[?25l";  // DECTCEM
  return out;
}

// ---- Asking tmux ------------------------------------------------------------

bool ReadTmuxPane(int ttyFd, int rows, int cols, std::string& bytes) {
  const char* off = std::getenv("WENDIX_TMUX_SEED");
  if (off != nullptr && std::strcmp(off, "0") == 0) return false;
  const char* tmux = std::getenv("TMUX");
  const char* id = std::getenv("TMUX_PANE");
  if (tmux == nullptr || tmux[0] == 0 || !IsPaneId(id)) return false;
  const char* tty = ::ttyname(ttyFd);
  if (tty == nullptr) return false;
  // One client run: the facts line, then the pane's rows with their colours.
  std::string answer;
  if (!RunTmux({"tmux", "display-message", "-p", "-t", id, kTmuxPaneFormat, ";", "capture-pane", "-p", "-e", "-N",
                "-t", id},
               answer)) {
    return false;
  }
  size_t firstEnd = answer.find('\n');
  if (firstEnd == std::string::npos) return false;
  TmuxPane pane;
  // A pane that is not this terminal (TMUX_PANE inherited from elsewhere),
  // of another size, or on its alternate screen gives nothing.
  if (!ParsePaneFacts(answer.substr(0, firstEnd), pane) || pane.Tty != tty || pane.Rows != rows ||
      pane.Cols != cols || pane.AltScreen) {
    return false;
  }
  bytes = PaintPaneBytes(answer.substr(firstEnd + 1), pane);
  return true;
}
