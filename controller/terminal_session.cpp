#include "controller/terminal_session.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "controller/controller_signals.h"
#include "controller/environment_list.h"
#include "controller/tmux_seed.h"
#include "platform/pty_outer_terminal.h"
#include "platform/screen_handover.h"
#include "platform/std_output.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_console.h"
#include "terminal/terminal_renderer.h"

namespace {

constexpr size_t kChunk = 65536;
constexpr int kCursorAnswerMs = 200;   // how long the start waits for the cursor report
constexpr int kLateAnswerMs = 5000;    // answers later than this are taken for keys
constexpr int kInputSettleMs = 500;    // after the end of input, once every key is read
constexpr int kInputEndWaitMs = 2000;  // after the end of input, at the most

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

TerminalSession::~TerminalSession() { Finish(); }

bool TerminalSession::Open(int inFd, int outFd, int (*createHandover)()) {
  InFd = inFd;
  OutFd = outFd;
  if (!ReadTerminalSize(OutFd, Rows, Cols) && !ReadTerminalSize(InFd, Rows, Cols)) {
    Rows = 25;
    Cols = 80;
  }
  const int outerRows = Rows;
  if (Rows > kHandoverMaxSide) Rows = kHandoverMaxSide;
  if (Cols > kHandoverMaxSide) Cols = kHandoverMaxSide;
  // The inner terminal starts with the user's own line settings.
  bool outerIsTerminal = ::tcgetattr(InFd, &OuterSaved) == 0;
  if (!OpenPtyPair(Rows, Cols, outerIsTerminal ? &OuterSaved : nullptr, Pty)) return false;
  ::tcgetattr(Pty.Slave, &InnerModes);
  // Each child gets the slave opened afresh; holding it here would slow
  // every byte down.
  ::close(Pty.Slave);
  Pty.Slave = -1;
  // The signals are taken over last: a session that cannot be had leaves
  // them to the direct session, where SIGTERM and SIGHUP end wendix.
  HandoverFd = createHandover();
  if (HandoverFd < 0 || !InstallControllerSignals()) {
    if (HandoverFd >= 0) ::close(HandoverFd);
    HandoverFd = -1;
    ClosePtyPair(Pty);
    return false;
  }
  if (outerIsTerminal && EnterOuterRawMode(InFd, OuterSaved)) {
    OuterRaw = true;
    SetOuterRestore(InFd, OuterSaved, "\x1b[0m\x1b[?25h\r\n");
    InstallOuterCrashRestore();
  }
  // Inside tmux the copy starts as the pane shows; elsewhere blank, with
  // the user's screen pushed into the scrollback to match.
  std::string seed;
  const bool seeded = ::isatty(OutFd) && ReadTmuxPane(OutFd, Rows, Cols, seed);
  if (::isatty(OutFd) && !seeded) ClearOuterScreen(outerRows);
  Copy.Start(Rows, Cols);
  if (seeded) Copy.Feed(seed.data(), seed.size());
  return true;
}

bool TerminalSession::AskOuterCursor(int& row, int& col) {
  // DECXCPR: the cursor position, answered CSI ? row ; col R, which no key
  // sends; DA1 behind it, which every terminal answers after it.
  static const char kAskMarked[] = "\x1b[?6n\x1b[c";
  // DSR, for a terminal that ignores the "?": answered CSI row ; col R,
  // the bytes of Ctrl-F3 (CSI 1 ; 5 R) too; DA1 behind it again.
  static const char kAskPlain[] = "\x1b[6n\x1b[c";
  if (!WriteAll(OutFd, kAskMarked, sizeof kAskMarked - 1)) return false;
  ReportDue = true;
  DeviceAnswersDue = 1;
  bool plainAsked = false;
  AnswersDueUntil = NowMs() + kLateAnswerMs;
  const long long until = NowMs() + kCursorAnswerMs;
  for (;;) {
    if (TakeAnswers(row, col)) return true;
    if (!ReportDue) {
      // DA1 came without a report.
      if (plainAsked || !WriteAll(OutFd, kAskPlain, sizeof kAskPlain - 1)) return false;
      plainAsked = true;
      ReportDue = true;
      DeviceAnswersDue = 1;
    }
    long long left = until - NowMs();
    if (left <= 0) break;
    struct pollfd p = {InFd, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || !(p.revents & POLLIN)) break;
    char buffer[256];
    ssize_t n = ::read(InFd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    // Keys typed before the answer stay in their order for the children.
    Input.append(buffer, static_cast<size_t>(n));
  }
  // No answer in time: the answers that come later are not passed on as
  // keys (TakeAnswers in PassInput).
  return false;
}

bool TerminalSession::TakeAnswers(int& row, int& col) {
  if (NowMs() > AnswersDueUntil) {
    ReportDue = false;
    DeviceAnswersDue = 0;
  }
  bool reported = false;
  for (size_t at = Input.find('\x1b'); at != std::string::npos && (ReportDue || DeviceAnswersDue > 0);
       at = Input.find('\x1b', at)) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(Input.data()) + at;
    KeyDecode d = Replies.Decode(bytes, Input.size() - at, /*elapsedMs=*/0);
    if (d.Kind == KeyDecodeKind::NeedMore) break;
    bool answer = false;
    if (d.Kind == KeyDecodeKind::DeviceReport && DeviceAnswersDue > 0) {
      answer = true;
      // Terminals answer in order: no report can follow the last DA1.
      if (--DeviceAnswersDue == 0) ReportDue = false;
    } else if (d.Kind == KeyDecodeKind::CursorReport && ReportDue && (d.Marked || DeviceAnswersDue > 0)) {
      answer = true;
      ReportDue = false;
      reported = true;
      row = d.Row + 1;
      col = d.Col + 1;
    }
    if (answer) {
      Input.erase(at, d.Length);
    } else {
      ++at;
    }
  }
  return reported;
}

void TerminalSession::ClearOuterScreen(int rows) {
  // The copy starts blank with its cursor at the top left, and nothing can
  // tell what the user's screen holds. Unless the cursor is at the top left
  // (a cleared screen), every row is pushed up into the terminal's
  // scrollback: line feeds on the bottom row, then the cursor home. The
  // screen is then blank like the copy, and nothing of the user's is lost.
  int row = 0, col = 0;
  if (OuterRaw && AskOuterCursor(row, col) && row == 1 && col == 1) return;
  std::string push = "\x1b[" + std::to_string(rows) + ";1H";  // CUP: the bottom row
  push.append(static_cast<size_t>(rows), '\n');
  push += "\x1b[H";  // CUP: home
  WriteAll(OutFd, push.data(), push.size());
}

void TerminalSession::Finish() {
  if (Finished || Pty.Master < 0) return;
  Finished = true;
  std::string tidy = Copy.Tidy(/*shape=*/true);
  WriteAll(OutFd, tidy.data(), tidy.size());
  Copy.Stop();
  if (OuterRaw) {
    SetOuterRestore(InFd, OuterSaved, "");
    RestoreOuterTerminal();
  }
  ClosePtyPair(Pty);
  if (HandoverFd >= 0) ::close(HandoverFd);
  HandoverFd = -1;
}

bool TerminalSession::PrepareMenu(ChildLaunch& launch) {
  HandoverScreen& screen = MenuScreen;
  Copy.Snapshot(screen);
  if (!WriteScreenHandover(HandoverFd, screen)) return false;
  launch.InheritFds.push_back(HandoverFd);
  SetEnvEntry(launch.Env, kScreenHandoverVar, std::to_string(HandoverFd));
  return true;
}

bool TerminalSession::Run(ChildLaunch& launch, ChildRole role, int& status) {
  status = -1;
  if (Stop != 0 || Ended || RelayErrno != 0) return false;
  // Without a hand-over the menu starts as it would on its own.
  if (role == ChildRole::Menu) PrepareMenu(launch);
  int slave = OpenPtySlave(Pty.Master);
  if (slave < 0) return false;
  // Every child starts with the user's line settings and the current size,
  // whatever the one before left (raw mode, no echo).
  ::tcsetattr(slave, TCSANOW, &InnerModes);
  SetPtySize(Pty.Master, Rows, Cols);
  launch.TerminalFd = slave;
  pid_t pid = SpawnChild(launch);
  ::close(slave);
  if (pid < 0) return false;
  bool ended = Relay(pid, status);
  if (role == ChildRole::Menu && ended && WIFSIGNALED(status)) PutBackMenuScreen();
  if (role == ChildRole::Command && Stop == 0) {
    // Whatever screen modes the command left are put back.
    std::string tidy = Copy.Tidy(/*shape=*/false);
    WriteAll(OutFd, tidy.data(), tidy.size());
  }
  return ended;
}

void TerminalSession::PutBackMenuScreen() {
  // The menu was killed with its window on the screen: the screen it was
  // handed is drawn again by the menu's own renderer, as far as it fits the
  // terminal's size now, with the rest erased; then the cursor goes where
  // it was. What follows (the Controller's message) starts on a line of its
  // own.
  std::vector<uint8_t> video;
  ScreenHandover handed = HandoverView(MenuScreen, video);
  if (handed.Rows <= 0) return;
  TerminalScreen screen;
  screen.VisibleRows = Rows;
  screen.VisibleCols = Cols;
  InitTerminalScreen(screen, handed.Rows, handed.Cols, TerminalTrueColour(), &handed);
  screen.CursorRow = handed.CursorRow;  // drawn at the terminal's edge when outside it
  screen.CursorCol = handed.CursorCol;
  std::vector<uint8_t> out;
  RenderWholeScreen(screen, out);
  const int lastCol = (handed.Cols < Cols ? handed.Cols : Cols) - 1;
  const char* tail = (handed.CursorCol < lastCol ? handed.CursorCol : lastCol) != 0
                         ? "\x1b[m\r\n"  // SGR: the terminal's own colours; a line of its own
                         : "\x1b[m";
  out.insert(out.end(), tail, tail + std::strlen(tail));
  // The menu may have changed the cursor colour and could not put it back.
  TerminfoFacts entry;
  std::string colourSet, colourReset;
  LoadTerminfo(std::getenv("TERM"), nullptr, entry);
  CursorColourBytes(entry, colourSet, colourReset);
  out.insert(out.end(), colourReset.begin(), colourReset.end());
  WriteAll(OutFd, out.data(), out.size());
  Copy.Feed(reinterpret_cast<const char*>(out.data()), out.size());
}

void TerminalSession::ShowLine(const std::string& line) {
  const std::string out = line + "\r\n";
  WriteAll(OutFd, out.data(), out.size());
  Copy.Feed(out.data(), out.size());
}

bool TerminalSession::PassOutput() {
  // Each read goes on at once: the user's terminal works on one piece while
  // the next is read. A few reads per turn, so that keys and signals are not
  // kept waiting.
  static char buffer[kChunk];
  bool any = false;
  for (int turn = 0; turn < 16; ++turn) {
    ssize_t n = ::read(Pty.Master, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EAGAIN: nothing more now; EIO: no slave open any more
    WriteAll(OutFd, buffer, static_cast<size_t>(n));
    Copy.Feed(buffer, static_cast<size_t>(n));
    any = true;
  }
  return any;
}

void TerminalSession::Drain() {
  // What the child wrote before it ended may still be on its way through
  // the pseudo-terminal: poll() with no timeout pushes it through. Output
  // that goes on (a program left running behind) is not waited for.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
  for (;;) {
    struct pollfd p = {Pty.Master, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
    if (!PassOutput()) return;
    if (std::chrono::steady_clock::now() > until) return;
  }
}

void TerminalSession::FlushInput() {
  while (!Input.empty()) {
    ssize_t w = ::write(Pty.Master, Input.data(), Input.size());
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;  // full: poll() says when it takes more
    Input.erase(0, static_cast<size_t>(w));
  }
}

void TerminalSession::PassInput() {
  char buffer[4096];
  ssize_t n = ::read(InFd, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    EndOfInput();
    return;
  }
  Input.append(buffer, static_cast<size_t>(n));
  int row = 0, col = 0;
  if (ReportDue || DeviceAnswersDue > 0) TakeAnswers(row, col);
  FlushInput();
}

void TerminalSession::FollowSize() {
  int rows = 0, cols = 0;
  if (!ReadTerminalSize(OutFd, rows, cols) && !ReadTerminalSize(InFd, rows, cols)) return;
  if (rows > kHandoverMaxSide) rows = kHandoverMaxSide;
  if (cols > kHandoverMaxSide) cols = kHandoverMaxSide;
  if (rows == Rows && cols == Cols) return;
  Rows = rows;
  Cols = cols;
  // Output read from now on was written for the new size.
  Copy.Resize(rows, cols);
  SetPtySize(Pty.Master, rows, cols);
}

void TerminalSession::EndChildren(pid_t pid, int& status) {
  // As a terminal that goes away: SIGHUP to the child's process group and
  // to the group in the pseudo-terminal's foreground; SIGKILL after 500 ms.
  pid_t foreground = ::tcgetpgrp(Pty.Master);
  const int signals[] = {SIGHUP, SIGCONT};
  for (int sig : signals) {
    ::kill(-pid, sig);
    if (foreground > 1 && foreground != pid) ::kill(-foreground, sig);
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < until) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return;
    Drain();
    struct timespec pause = {0, 5000000};
    ::nanosleep(&pause, nullptr);
  }
  ::kill(-pid, SIGKILL);
  if (foreground > 1 && foreground != pid) ::kill(-foreground, SIGKILL);
  status = WaitChild(pid);
}

bool TerminalSession::Relay(pid_t pid, int& status) {
  bool hungUp = false;  // no slave open (the child closed its terminal)
  for (;;) {
    struct pollfd fds[3];
    fds[0] = {hungUp ? -1 : Pty.Master, static_cast<short>(POLLIN | (Input.empty() ? 0 : POLLOUT)),
              0};
    fds[1] = {SignalPipeFd(), POLLIN, 0};
    fds[2] = {InOpen && Input.size() < kChunk ? InFd : -1, POLLIN, 0};
    // After the end of input the children's reading is watched.
    if (::poll(fds, 3, InOpen ? -1 : 10) < 0 && errno != EINTR) {
      // Nothing can be relayed any more, and asking again would fail again.
      RelayErrno = errno;
      EndChildren(pid, status);
      return false;
    }

    if (fds[0].revents & POLLIN) PassOutput();
    if (fds[0].revents & POLLOUT) FlushInput();
    // Hung up with nothing to read: poll() would report it at once, again
    // and again, until the child ends; the signal pipe says when.
    if ((fds[0].revents & (POLLHUP | POLLERR)) && !(fds[0].revents & POLLIN)) hungUp = true;
    if (fds[2].revents & POLLIN) {
      PassInput();
    } else if (fds[2].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      EndOfInput();
    }
    if (fds[1].revents & POLLIN) {
      for (int sig = TakeSignal(); sig != 0; sig = TakeSignal()) {
        if (sig == SIGWINCH) {
          FollowSize();
        } else if (sig != SIGCHLD) {
          Stop = sig;
        }
      }
      if (Stop != 0) {
        EndChildren(pid, status);
        return false;
      }
    }
    int st = 0;
    pid_t r = ::waitpid(pid, &st, WNOHANG);
    if (r == pid) {
      status = st;
      Drain();
      return true;
    }
    if (!InOpen && InputTaken()) {
      // Nobody can type again: as a terminal that closes.
      Ended = true;
      EndChildren(pid, status);
      return false;
    }
  }
}

std::string TerminalSession::Failure() const {
  if (RelayErrno == 0) return std::string();
  return std::string("cannot wait for the terminal (poll: ") + std::strerror(RelayErrno) + ")";
}

void TerminalSession::EndOfInput() {
  if (!InOpen) return;
  InOpen = false;
  InputGoneAt = NowMs();
  QuietSince = 0;
}

bool TerminalSession::InputTaken() {
  // The keys read before the end still reach the children: they are all
  // written to the pseudo-terminal and read from it, and some time has
  // passed for what they do, before the children are hung up.
  const long long now = NowMs();
  if (now - InputGoneAt >= kInputEndWaitMs) return true;
  int queued = 0;
  if (Input.empty()) {
    int slave = OpenPtySlave(Pty.Master);
    if (slave >= 0) {
      if (::ioctl(slave, FIONREAD, &queued) != 0) queued = 0;
      ::close(slave);
    }
  }
  if (!Input.empty() || queued > 0) {
    QuietSince = 0;
    return false;
  }
  if (QuietSince == 0) QuietSince = now;
  return now - QuietSince >= kInputSettleMs;
}
