#include "controller/terminal_session.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "controller/controller_signals.h"
#include "controller/environment_list.h"
#include "controller/tmux_seed.h"
#include "platform/clock.h"
#include "platform/messages.h"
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
constexpr int kFenceMs = 2000;         // the longest wait for the answer to the menu's fence
constexpr int kHoldMs = kEscWaitMs;    // a reply cut between reads waits this long for its rest

}  // namespace

TerminalSession::~TerminalSession() { Finish(); }

bool TerminalSession::Open(int inFd, int outFd, int (*createHandover)()) {
  Outer.InFd = inFd;
  Outer.OutFd = outFd;
  if (!ReadTerminalSize(Outer.OutFd, Outer.Rows, Outer.Cols) && !ReadTerminalSize(Outer.InFd, Outer.Rows, Outer.Cols)) {
    Outer.Rows = 25;
    Outer.Cols = 80;
  }
  const int outerRows = Outer.Rows;
  if (Outer.Rows > kHandoverMaxSide) Outer.Rows = kHandoverMaxSide;
  if (Outer.Cols > kHandoverMaxSide) Outer.Cols = kHandoverMaxSide;
  // The inner terminal starts with the user's own line settings.
  bool outerIsTerminal = ::tcgetattr(Outer.InFd, &Outer.Saved) == 0;
  if (!OpenPtyPair(Outer.Rows, Outer.Cols, outerIsTerminal ? &Outer.Saved : nullptr, Pty)) return false;
  ::tcgetattr(Pty.Slave, &InnerModes);
  // Each child gets the slave opened afresh; holding it here would slow
  // every byte down.
  ::close(Pty.Slave);
  Pty.Slave = -1;
  // The signals are taken over last: a session that cannot be had leaves
  // them to the direct session, where SIGTERM and SIGHUP end wendix.
  Handover.Fd = createHandover();
  if (Handover.Fd < 0 || !InstallControllerSignals()) {
    if (Handover.Fd >= 0) ::close(Handover.Fd);
    Handover.Fd = -1;
    ClosePtyPair(Pty);
    return false;
  }
  // The user's terminal, as TERM and its entry tell.
  const char* term = std::getenv("TERM");
  TerminfoFacts entry;
  LoadTerminfo(term, nullptr, entry);
  std::string colourSet;
  CursorColourForms(term, entry, colourSet, Outer.ColourReset);
  Outer.TerminalStyle = CursorStyleOfTerminal(term, entry);
  if (outerIsTerminal && EnterOuterRawMode(Outer.InFd, Outer.Saved)) {
    Outer.Raw = true;
    Outer.Strings = TakesStringQuestions(term);
    SetOuterRestore(Outer.InFd, Outer.Saved, Alternate ? "\x1b[0m\x1b[?25h\x1b[?1049l" : "\x1b[0m\x1b[?25h\r\n");
    InstallOuterCrashRestore();
  }
  // Inside tmux the copy starts as the pane shows; elsewhere blank, with
  // the user's screen pushed into the scrollback to match.
  std::string seed;
  const bool seeded = ::isatty(Outer.OutFd) && ReadTmuxPane(Outer.OutFd, Outer.Rows, Outer.Cols, seed);
  if (Alternate && ::isatty(Outer.OutFd)) {
    // Mode 1049: the cursor saved, the alternate screen, erased; the pane
    // painted on it as the copy starts.
    const std::string enter = "\x1b[?1049h\x1b[H\x1b[2J" + seed;
    WriteAll(Outer.OutFd, enter.data(), enter.size());
  } else if (::isatty(Outer.OutFd) && !seeded) {
    ClearOuterScreen(outerRows);
  }
  if (Outer.Strings && !Outer.Asked) {
    // The cursor style, put back at the end and after commands; its answer
    // is taken out of the keys when it comes (nothing waits for it).
    const std::string ask = Outer.Questions.Ask(kAskCursorStyle, MonotonicMs(), kLateAnswerMs);
    Outer.Asked = WriteAll(Outer.OutFd, ask.data(), ask.size());
    if (!Outer.Asked) Outer.Questions = TerminalQuestions();
  }
  Copy.Start(Outer.Rows, Outer.Cols);
  if (seeded) Copy.Feed(seed.data(), seed.size());
  return true;
}

bool TerminalSession::AskOuterCursor(int& row, int& col) {
  // The cursor (DECXCPR, then the plain DSR), DSR 5 (answered CSI 0 n by
  // most terminals: then it can fence the menus' starts), the cursor style
  // (DECRQSS) and DA1 behind them, which every terminal answers after them
  // (terminal_questions.h).
  const uint32_t style = Outer.Strings ? kAskCursorStyle : 0;
  const std::string ask = Outer.Questions.Ask(kAskCursor | kAskStatus | style, MonotonicMs(), kLateAnswerMs);
  Outer.Asked = true;
  if (!WriteAll(Outer.OutFd, ask.data(), ask.size())) {
    Outer.Questions = TerminalQuestions();
    return false;
  }
  const long long until = MonotonicMs() + kCursorAnswerMs;
  for (;;) {
    if (TakeAnswers(row, col)) return true;
    if (Outer.Questions.PlainCursorWanted()) {
      // DA1 came without a report: the plain question, DA1 behind it again.
      const std::string plain = Outer.Questions.AskPlainCursor();
      if (!WriteAll(Outer.OutFd, plain.data(), plain.size())) Outer.Questions.GiveUpCursor();
    }
    if (!Outer.Questions.CursorDue(MonotonicMs())) return false;
    long long left = until - MonotonicMs();
    if (left <= 0) break;
    struct pollfd p = {Outer.InFd, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || !(p.revents & POLLIN)) break;
    char buffer[256];
    ssize_t n = ::read(Outer.InFd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    // Keys typed before the answer stay in their order for the children.
    Keys.Input.append(buffer, static_cast<size_t>(n));
    Keys.At = MonotonicMs();
  }
  // No answer in time: the answers that come later are not passed on as
  // keys (TakeAnswers in PassInput).
  return false;
}

bool TerminalSession::TakeAnswers(int& row, int& col) {
  const long long now = MonotonicMs();
  const bool known = Outer.Questions.CursorKnown();
  Keys.Held = 0;
  for (size_t at = Keys.Input.find('\x1b'); at != std::string::npos && Outer.Questions.Awaiting(now);
       at = Keys.Input.find('\x1b', at)) {
    const KeyDecode d = DecodeReply(reinterpret_cast<const uint8_t*>(Keys.Input.data()) + at, Keys.Input.size() - at);
    if (d.Kind == KeyDecodeKind::kNeedMore) {
      // An answer cut between two reads: held back while its rest may come.
      if (now - Keys.At < kHoldMs) Keys.Held = Keys.Input.size() - at;
      break;
    }
    if (d.Kind != KeyDecodeKind::kNoReply &&
        Outer.Questions.Take(d, now, reinterpret_cast<const uint8_t*>(Keys.Input.data()) + at)) {
      Keys.Input.erase(at, d.Length);
    } else {
      ++at;
    }
  }
  if (known || !Outer.Questions.CursorKnown()) return false;
  row = Outer.Questions.CursorRow() + 1;
  col = Outer.Questions.CursorCol() + 1;
  return true;
}

void TerminalSession::ClearOuterScreen(int rows) {
  // The copy starts blank with its cursor at the top left, and nothing can
  // tell what the user's screen holds. Unless the cursor is at the top left
  // (a cleared screen), every row is pushed up into the terminal's
  // scrollback: line feeds on the bottom row, then the cursor home. The
  // screen is then blank like the copy, and nothing of the user's is lost.
  int row = 0, col = 0;
  if (Outer.Raw && AskOuterCursor(row, col) && row == 1 && col == 1) return;
  std::string push = "\x1b[" + std::to_string(rows) + ";1H";  // CUP: the bottom row
  push.append(static_cast<size_t>(rows), '\n');
  push += "\x1b[H";  // CUP: home
  WriteAll(Outer.OutFd, push.data(), push.size());
}

void TerminalSession::Finish() {
  if (Finished || Pty.Master < 0) return;
  Finished = true;
  std::string tidy = Copy.Tidy(/*shape=*/true, UserStyle());
  if (Alternate) tidy += "\x1b[?1049l";  // the user's screen and cursor back
  WriteAll(Outer.OutFd, tidy.data(), tidy.size());
  Copy.Stop();
  if (Outer.Raw) {
    SetOuterRestore(Outer.InFd, Outer.Saved, "");
    RestoreOuterTerminal();
  }
  ClosePtyPair(Pty);
  if (Handover.Fd >= 0) ::close(Handover.Fd);
  Handover.Fd = -1;
}

bool TerminalSession::PrepareMenu(ChildLaunch& launch) {
  // After a command the tidy-up has ended an open string; kesto's reports
  // may have opened one too.
  if (!AfterCommand) EndOpenString();
  if (AfterCommand && Outer.Raw) {
    // What the command asked the terminal and did not stay to read is
    // answered before the fence (DSR 5, else DA1); those answers are taken
    // out of the keys.
    const std::string fence = Outer.Questions.AskFence(MonotonicMs(), kFenceMs);
    if (!WriteAll(Outer.OutFd, fence.data(), fence.size())) Outer.Questions.DropFence();
  }
  AfterCommand = false;
  TakePendingInput();
  int row = 0, col = 0;
  TakeAnswers(row, col);
  return HandOverScreen(launch);
}

bool TerminalSession::HandOverScreen(ChildLaunch& launch) {
  HandoverScreen& screen = Handover.MenuScreen;
  if (!Copy.Snapshot(screen)) {
    screen.Rows = 0;  // nothing to hand over or to draw back
    return false;
  }
  if (!Copy.Trusted()) {
    // After a fault of the copy, a change of size (the terminal may have
    // reflowed its lines, the copy did not) or output the copy could not
    // follow: every cell is drawn from the copy, so that what the user sees
    // is what the window puts back.
    std::string whole = DrawWholeScreen(screen, Outer.Rows, Outer.Cols);
    WriteAll(Outer.OutFd, whole.data(), whole.size());
    Copy.Feed(whole.data(), whole.size());
    Copy.Trust();
  }
  if (!WriteScreenHandover(Handover.Fd, screen)) return false;
  launch.InheritFds.push_back(Handover.Fd);
  SetEnvEntry(launch.Env, kScreenHandoverVar, std::to_string(Handover.Fd));
  return true;
}

void TerminalSession::EndOpenString() {
  // A string control left open (DCS, OSC, APC, PM, SOS) swallows whatever
  // follows, the menu's drawing too: CAN ends it, and ST where CAN does not.
  static const char kEndString[] = "\x18\x1b\\";
  WriteAll(Outer.OutFd, kEndString, sizeof kEndString - 1);
  Copy.Feed(kEndString, sizeof kEndString - 1);
}

void TerminalSession::TakePendingInput() {
  // What the inner terminal holds unread from before (keys typed ahead,
  // and answers that came while the command ran but that it did not read)
  // is read back; the answers are dropped, the keys go to the menu again.
  Keys.Input.insert(0, ReadPendingInput(Pty.Master));
}

std::string TerminalSession::ReadPendingInput(int master) {
  std::string pending;
  int slave = OpenPtySlave(master);
  if (slave < 0) return pending;
  struct termios modes;
  if (::tcgetattr(slave, &modes) == 0) {
    // Not canonical: a line begun is readable too; no echo of anything.
    struct termios reading = modes;
    reading.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | ISIG | IEXTEN));
    reading.c_cc[VMIN] = 0;
    reading.c_cc[VTIME] = 0;
    if (::tcsetattr(slave, TCSANOW, &reading) == 0) {
      char buffer[4096];
      for (int turn = 0; turn < 64; ++turn) {
        ssize_t n = ::read(slave, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, static_cast<size_t>(n));
      }
    }
    DropReplies(pending);
  }
  ::close(slave);
  return pending;
}

void TerminalSession::DropReplies(std::string& keys) {
  for (size_t at = keys.find('\x1b'); at != std::string::npos; at = keys.find('\x1b', at)) {
    const KeyDecode d = DecodeReply(reinterpret_cast<const uint8_t*>(keys.data()) + at, keys.size() - at);
    if (IsSurelyReply(d)) {
      keys.erase(at, d.Length);
    } else {
      ++at;
    }
  }
}

bool TerminalSession::Run(ChildLaunch& launch, ChildRole role, int& status) {
  status = -1;
  if (Stop != 0 || Ended || RelayErrno != 0) return false;
  // Without a hand-over the menu starts as it would on its own.
  if (role == ChildRole::kMenu) PrepareMenu(launch);
  int slave = OpenPtySlave(Pty.Master);
  if (slave < 0) return false;
  // Every child starts with the user's line settings and the current size,
  // whatever the one before left (raw mode, no echo). The menu starts
  // without the signal characters and without echo until its console takes
  // the terminal: a Ctrl-C or Ctrl-\ meant for the command before, or an
  // answer meant for it, is a key then, not the menu's end or text beside it.
  struct termios modes = InnerModes;
  if (role == ChildRole::kMenu) modes.c_lflag &= static_cast<tcflag_t>(~(ISIG | ECHO | ECHONL | IEXTEN));
  ::tcsetattr(slave, TCSANOW, &modes);
  SetPtySize(Pty.Master, Outer.Rows, Outer.Cols);
  launch.TerminalFd = slave;
  pid_t pid = SpawnChild(launch);
  ::close(slave);
  if (pid < 0) return false;
  bool ended = Relay(pid, status);
  // A menu killed, or ended because wendix is, leaves its window behind.
  if (role == ChildRole::kMenu && (ended ? WIFSIGNALED(status) : Stop != 0)) PutBackMenuScreen();
  if (role == ChildRole::kCommand && Stop == 0) {
    // Whatever screen modes the command left are put back.
    EndOpenString();
    std::string tidy = Copy.Tidy(/*shape=*/false, UserStyle());
    WriteAll(Outer.OutFd, tidy.data(), tidy.size());
    AfterCommand = true;
  }
  return ended;
}

void TerminalSession::PutBackMenuScreen(bool lineOfItsOwn) {
  // The menu ended with its window on the screen: the screen it was handed
  // is drawn again by the menu's own renderer, as far as it fits the
  // terminal's size now, with the rest erased; then the cursor goes where
  // it was. What follows (the Controller's message, the shell) starts on a
  // line of its own.
  if (Handover.MenuScreen.Rows <= 0) return;
  std::string out = DrawWholeScreen(Handover.MenuScreen, Outer.Rows, Outer.Cols);
  if (out.empty()) return;
  const int lastCol = (Handover.MenuScreen.Cols < Outer.Cols ? Handover.MenuScreen.Cols : Outer.Cols) - 1;
  out += lineOfItsOwn && (Handover.MenuScreen.CursorCol < lastCol ? Handover.MenuScreen.CursorCol : lastCol) != 0
             ? "\x1b[m\r\n"  // SGR: the terminal's own colours; a line of its own
             : "\x1b[m";
  // The menu may have changed the cursor colour and could not put it back.
  out += Outer.ColourReset;
  WriteAll(Outer.OutFd, out.data(), out.size());
  Copy.Feed(out.data(), out.size());
}

int TerminalSession::UserStyle() const { return UserCursorStyle(Outer.Questions, Outer.TerminalStyle); }

void TerminalSession::ShowLine(const std::string& line) {
  // Shown, never obeyed: a file's name in it may hold escapes.
  const std::string out = ShownText(line) + "\r\n";
  WriteAll(Outer.OutFd, out.data(), out.size());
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
    WriteAll(Outer.OutFd, buffer, static_cast<size_t>(n));
    Copy.Feed(buffer, static_cast<size_t>(n));
    any = true;
  }
  return any;
}

void TerminalSession::Drain() {
  // What the child wrote before it ended may still be on its way through
  // the pseudo-terminal: poll() with no timeout pushes it through. Output
  // that goes on (a program left running behind) is not waited for.
  const long long until = MonotonicMs() + 100;
  for (;;) {
    struct pollfd p = {Pty.Master, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
    if (!PassOutput()) return;
    if (MonotonicMs() > until) return;
  }
}

void TerminalSession::FlushInput() {
  while (Keys.Input.size() > Keys.Held) {
    ssize_t w = ::write(Pty.Master, Keys.Input.data(), Keys.Input.size() - Keys.Held);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;  // full: poll() says when it takes more
    Keys.Input.erase(0, static_cast<size_t>(w));
  }
}

void TerminalSession::PassInput() {
  char buffer[4096];
  ssize_t n = ::read(Outer.InFd, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    EndOfInput();
    return;
  }
  Keys.Input.append(buffer, static_cast<size_t>(n));
  Keys.At = MonotonicMs();
  int row = 0, col = 0;
  if (Outer.Questions.Awaiting(Keys.At) || Keys.Held > 0) TakeAnswers(row, col);
  HoldReplies();
  FlushInput();
}

void TerminalSession::HoldReplies() {
  // A program that reads lines (canonical mode) cannot read a terminal's
  // answer, which ends no line; its terminal would only echo it as text.
  // Such answers wait here until the program reads raw input, and are
  // dropped when it ends: the answers to a command that asked and ended.
  if (Keys.Input.find('\x1b') == std::string::npos) return;
  struct termios modes;
  if (::tcgetattr(Pty.Master, &modes) != 0 || !(modes.c_lflag & ICANON)) return;
  for (size_t at = Keys.Input.find('\x1b'); at != std::string::npos && at + Keys.Held < Keys.Input.size();
       at = Keys.Input.find('\x1b', at)) {
    const KeyDecode d = DecodeReply(reinterpret_cast<const uint8_t*>(Keys.Input.data()) + at, Keys.Input.size() - Keys.Held - at);
    if (IsSurelyReply(d)) {
      Keys.HeldReplies.append(Keys.Input, at, d.Length);
      Keys.Input.erase(at, d.Length);
    } else {
      ++at;
    }
  }
}

void TerminalSession::ReleaseReplies() {
  struct termios modes;
  if (Keys.HeldReplies.empty() || ::tcgetattr(Pty.Master, &modes) != 0 || (modes.c_lflag & ICANON)) return;
  Keys.Input += Keys.HeldReplies;
  Keys.HeldReplies.clear();
  FlushInput();
}

void TerminalSession::FollowSize() {
  int rows = 0, cols = 0;
  if (!ReadTerminalSize(Outer.OutFd, rows, cols) && !ReadTerminalSize(Outer.InFd, rows, cols)) return;
  if (rows > kHandoverMaxSide) rows = kHandoverMaxSide;
  if (cols > kHandoverMaxSide) cols = kHandoverMaxSide;
  if (rows == Outer.Rows && cols == Outer.Cols) return;
  Outer.Rows = rows;
  Outer.Cols = cols;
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
  const long long until = MonotonicMs() + 500;
  while (MonotonicMs() < until) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      Drain();  // what it wrote as it ended, to its last byte
      return;
    }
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
    const bool toWrite = Keys.Input.size() > Keys.Held;
    struct pollfd fds[3];
    fds[0] = {hungUp ? -1 : Pty.Master, static_cast<short>(POLLIN | (toWrite ? POLLOUT : 0)), 0};
    fds[1] = {SignalPipeFd(), POLLIN, 0};
    fds[2] = {Keys.Open && Keys.Input.size() < kChunk ? Outer.InFd : -1, POLLIN, 0};
    // After the end of input the children's reading is watched; an answer
    // held back waits for its rest only so long.
    int timeout = Keys.Open ? -1 : 10;
    if (!Keys.HeldReplies.empty() && (timeout < 0 || timeout > 20)) timeout = 20;  // its reading mode is watched
    if (Keys.Held > 0) {
      const long long left = kHoldMs - (MonotonicMs() - Keys.At);
      timeout = left < 1 ? 1 : static_cast<int>(left);
    }
    if (::poll(fds, 3, timeout) < 0 && errno != EINTR) {
      // Nothing can be relayed any more, and asking again would fail again.
      RelayErrno = errno;
      EndChildren(pid, status);
      return false;
    }

    if (fds[0].revents & POLLIN) PassOutput();
    // Hung up with nothing to read: poll() would report it at once, again
    // and again, until the child ends; the signal pipe says when.
    if ((fds[0].revents & (POLLHUP | POLLERR)) && !(fds[0].revents & POLLIN)) hungUp = true;
    if (fds[1].revents & POLLIN) {
      for (int sig = TakeSignal(); sig != 0; sig = TakeSignal()) {
        if (sig == SIGWINCH) {
          FollowSize();
        } else if (sig == SIGCHLD) {
          Copy.CheckHelper();  // the copy's helper may be the one that ended
        } else {
          Stop = sig;
        }
      }
      if (Stop != 0) {
        EndChildren(pid, status);
        return false;
      }
    }
    // The child's end is seen before more keys go in: keys and answers
    // that come after it are for the next child, not echoed by this one's
    // terminal settings.
    int st = 0;
    pid_t r = ::waitpid(pid, &st, WNOHANG);
    if (r == pid) {
      status = st;
      Drain();
      Keys.HeldReplies.clear();  // answers to what it asked: nobody's now
      return true;
    }
    if (fds[0].revents & POLLOUT) FlushInput();
    if (fds[2].revents & POLLIN) {
      PassInput();
    } else if (fds[2].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      EndOfInput();
    }
    ReleaseReplies();
    if (Keys.Held > 0 && MonotonicMs() - Keys.At >= kHoldMs) {
      int row = 0, col = 0;
      TakeAnswers(row, col);  // what was held is let go now
      FlushInput();
    }
    if (!Keys.Open && InputTaken()) {
      // Nobody can type again: as a terminal that closes.
      Ended = true;
      EndChildren(pid, status);
      return false;
    }
  }
}

std::string TerminalSession::Failure() const {
  if (RelayErrno == 0) return std::string();
  return std::string(Tr("cannot wait for the terminal (poll: ")) + std::strerror(RelayErrno) + ")";
}

void TerminalSession::EndOfInput() {
  if (!Keys.Open) return;
  Keys.Open = false;
  Keys.GoneAt = MonotonicMs();
  Keys.QuietSince = 0;
}

bool TerminalSession::InputTaken() {
  // The keys read before the end still reach the children: they are all
  // written to the pseudo-terminal and read from it, and some time has
  // passed for what they do, before the children are hung up.
  const long long now = MonotonicMs();
  if (now - Keys.GoneAt >= kInputEndWaitMs) return true;
  int queued = 0;
  if (Keys.Input.empty()) {
    int slave = OpenPtySlave(Pty.Master);
    if (slave >= 0) {
      if (::ioctl(slave, FIONREAD, &queued) != 0) queued = 0;
      ::close(slave);
    }
  }
  if (!Keys.Input.empty() || queued > 0) {
    Keys.QuietSince = 0;
    return false;
  }
  if (Keys.QuietSince == 0) Keys.QuietSince = now;
  return now - Keys.QuietSince >= kInputSettleMs;
}
