#include "controller/shell_session.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "controller/controller_signals.h"
#include "controller/environment_list.h"
#include "platform/clock.h"
#include "platform/menu_note.h"
#include "platform/messages.h"
#include "platform/std_output.h"
#include "terminal/terminfo_keys.h"

namespace {

constexpr size_t kChunk = 65536;
constexpr int kWatchMs = 20;         // how often the shell is looked at while a command typed in runs
constexpr int kPasteQuietMs = 1000;  // a paste whose end never came is over after this long without keys
constexpr char kPasteEnd[] = "\x1b[201~";
constexpr size_t kPasteEndLength = sizeof kPasteEnd - 1;

bool Blank(char c) { return c == ' '; }

}  // namespace

// ---- Prompt marks ----

void PromptMarks::Find(const char* bytes, size_t n, std::vector<PromptMark>& out) {
  // Outside a sequence only an ESC can begin a mark: the tokenizer is given
  // the bytes from there, and again from the next ESC after each sequence.
  size_t base = 0;
  if (!Reader.Open()) {
    const void* esc = std::memchr(bytes, 0x1b, n);
    if (esc == nullptr) return;
    base = static_cast<size_t>(static_cast<const char*>(esc) - bytes);
  }
  Reader.Feed(bytes + base, n - base);
  EscapeToken t;
  while (Reader.Next(t)) {
    switch (t.Kind) {
      case TokenKind::StringStart:
        InOsc = t.Byte == ']';
        Length = 0;
        break;
      case TokenKind::StringData:
        for (size_t i = t.Start; InOsc && i < t.End && Length < static_cast<int>(sizeof Body); ++i) {
          Body[Length++] = bytes[base + i];
        }
        break;
      case TokenKind::StringEnd:
        // OSC 133 ; A (and B, C, D), perhaps with ";" and options after it.
        // Ended by an ESC, it is done where the sequence that ESC begins
        // is: nothing may come between the two.
        if (InOsc && Length >= 5 && std::memcmp(Body, "133;", 4) == 0 && Body[4] >= 'A' && Body[4] <= 'D' &&
            t.Byte != 0x18 && t.Byte != 0x1a) {
          Pending = Body[4];
        }
        InOsc = false;
        break;
      default:
        break;
    }
    if (Reader.Open()) continue;
    if (Pending != 0) {
      out.push_back(PromptMark{Pending, base + t.End});
      Pending = 0;
    }
    const size_t next = base + t.End;
    if (next >= n) break;
    const void* esc = std::memchr(bytes + next, 0x1b, n - next);
    if (esc == nullptr) break;
    base = static_cast<size_t>(static_cast<const char*>(esc) - bytes);
    Reader.Feed(bytes + base, n - base);
  }
}

// ---- When the shell waits ----

void NoteShellSample(ShellWatch& w, pid_t foreground, bool canonical) {
  if (foreground == w.Shell && !canonical) w.EditorSeen = true;
}

bool ShellWaits(const ShellWatch& w, pid_t foreground, bool canonical, long long nowMs) {
  if (w.Shell <= 0 || foreground != w.Shell) return false;
  if (w.Marked && w.Mark == 'C') return false;
  if (!canonical) return true;
  // Reading lines: a shell of its own (without a line editor) at its
  // prompt; one with an editor runs a command of its own meanwhile.
  return !w.EditorSeen && nowMs - w.OutputAt >= kShellQuietMs;
}

std::string LineClearBytes(bool canonical, unsigned char killChar) {
  if (!canonical) return "\x05\x15";  // Ctrl-E: to the end; Ctrl-U: the line killed
  if (killChar == 0 || killChar == static_cast<unsigned char>(_POSIX_VDISABLE)) return std::string();
  return std::string(1, static_cast<char>(killChar));
}

// ---- The session ----

ShellSession::~ShellSession() {
  Finish();
  ClosePtyPair(Menu.Pty);
  if (Menu.Gate >= 0) ::close(Menu.Gate);
  Menu.Gate = -1;
}

bool ShellSession::Open(int inFd, int outFd, KeyCode hotKey) {
  struct termios modes;
  const bool terminal = ::tcgetattr(inFd, &modes) == 0;
  if (!OpenPtyPair(25, 80, terminal ? &modes : nullptr, Menu.Pty)) return false;
  ::close(Menu.Pty.Slave);  // opened afresh for each menu, as the session's is
  Menu.Pty.Slave = -1;
  Menu.Gate = CreateShellGate();
  if (Menu.Gate < 0 || !TerminalSession::Open(inFd, outFd)) {
    if (Menu.Gate >= 0) ::close(Menu.Gate);
    Menu.Gate = -1;
    ClosePtyPair(Menu.Pty);
    return false;
  }
  SetPtySize(Menu.Pty.Master, Outer.Rows, Outer.Cols);
  // The keys as the menu reads them, so that both agree on the hot key.
  const char* term = std::getenv("TERM");
  Hot.Decoder.SetFamily(KeyFamilyOf(term));
  LoadTerminfoKeys(term, Hot.Decoder);
  Hot.Key = hotKey;
  return true;
}

bool ShellSession::StartShell(const std::string& program, const std::vector<std::string>& env) {
  if (Shell.Pid > 0 || Pty.Master < 0) return false;
  ChildLaunch launch;
  launch.Args = {program};
  launch.SearchPath = true;
  launch.Env = env;
  int slave = OpenPtySlave(Pty.Master);
  if (slave < 0) return false;
  ::tcsetattr(slave, TCSANOW, &InnerModes);
  SetPtySize(Pty.Master, Outer.Rows, Outer.Cols);
  launch.TerminalFd = slave;
  const pid_t pid = SpawnChild(launch);
  ::close(slave);
  if (pid < 0) return false;
  Shell.Pid = pid;
  Watch.Shell = pid;
  Watch.OutputAt = MonotonicMs();
  ShellDirectory();
  return true;
}

std::string ShellSession::ShellDirectory() {
  if (Shell.Pid <= 0 || Shell.Ended) return Shell.Directory;
  char link[64];
  char target[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/%d/cwd", static_cast<int>(Shell.Pid));
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n > 0 && target[0] == '/') Shell.Directory.assign(target, static_cast<size_t>(n));
  return Shell.Directory;
}

void ShellSession::ShowLine(const std::string& line) {
  if (Shell.Pid < 0) TerminalSession::ShowLine(line);
}

// ---- Waiting for a menu ----

bool ShellSession::AwaitMenu(int& status) {
  status = -1;
  if (Shell.Ended) {
    status = Shell.Status;
    return false;
  }
  if (Stop != 0 || Ended || RelayErrno != 0 || Shell.Pid < 0) return false;
  TakeAhead();
  const RelayEnd end = RelayShell(status);
  if (end == RelayEnd::kMenuDue) {
    // The copy is to hold what the shell wrote before the menu shows.
    const long long until = MonotonicMs() + 100;
    for (;;) {
      struct pollfd p = {Pty.Master, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN) || MonotonicMs() > until) break;
      PassShellOutput();
    }
    ShellDirectory();
    return true;
  }
  if (end == RelayEnd::kShellEnded) status = Shell.Status;
  return false;
}

bool ShellSession::TypedCommandEnded(long long now) {
  if (Typed.At == TypedCommand::Phase::kNone) return false;
  if (Shell.Ended) {
    Typed.At = TypedCommand::Phase::kNone;
    return false;
  }
  Sample();
  const bool waits = ShellWaits(Watch, Shell.Foreground, Shell.Canonical, now);
  if (Typed.At == TypedCommand::Phase::kSent) {
    // Running: the shell was seen busy, or said so; or it read the line and
    // wrote after that. A command that ran too quickly to be seen so ends
    // once the shell has read it and been quiet for a while.
    if (!waits || Shell.Commands > Typed.Commands) {
      Typed.At = TypedCommand::Phase::kBusy;
    } else if (Keys.Input.empty() && QueuedForShell() == 0) {
      if (Typed.Outputs < 0) {
        Typed.Outputs = Shell.Outputs;
        Typed.ReadAt = now;
      } else if (Shell.Outputs > Typed.Outputs) {
        Typed.At = TypedCommand::Phase::kBusy;
      } else if (now - Typed.ReadAt >= kShellQuietMs && now - Watch.OutputAt >= kShellQuietMs) {
        Typed.At = TypedCommand::Phase::kNone;
        return true;
      }
    }
    if (Typed.At == TypedCommand::Phase::kSent) return false;
  }
  if (!waits || now - Watch.OutputAt < kShellSettleMs) return false;
  Typed.At = TypedCommand::Phase::kNone;
  return true;
}

int ShellSession::QueuedForShell() const {
  int queued = 0;
  const int slave = OpenPtySlave(Pty.Master);
  if (slave < 0) return 0;
  if (::ioctl(slave, FIONREAD, &queued) != 0) queued = 0;
  ::close(slave);
  return queued;
}

// ---- Typing a command in ----

bool ShellSession::TypeCommand(const std::string& command, std::string& why) {
  size_t first = 0, last = command.size();
  while (first < last && Blank(command[first])) ++first;
  while (last > first && Blank(command[last - 1])) --last;
  const std::string line = command.substr(first, last - first);
  for (char c : line) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      why = std::string("wendix: ") +
            Tr("the command holds a control character, which the shell would take for a key; it was not typed in");
      return false;
    }
  }
  Sample();
  if (Shell.Ended || !ShellWaits(Watch, Shell.Foreground, Shell.Canonical, MonotonicMs())) {
    why = RefusalLine(Shell.Foreground);
    return false;
  }
  struct termios modes;
  const unsigned char kill = ::tcgetattr(Pty.Master, &modes) == 0 ? modes.c_cc[VKILL] : 0;
  // Enter as the line editor reads it; a line ends at NL where the terminal
  // reads it, whatever ICRNL says.
  Keys.Input += LineClearBytes(Shell.Canonical, kill) + line + (Shell.Canonical ? "\n" : "\r");
  TakeAhead();
  Shell.LineSent = true;
  Typed = TypedCommand();
  Typed.At = TypedCommand::Phase::kSent;
  Typed.Commands = Shell.Commands;
  return true;
}

// ---- The menu on its own terminal ----

bool ShellSession::Run(ChildLaunch& launch, ChildRole role, int& status) {
  if (role != ChildRole::kMenu || Shell.Pid < 0) return TerminalSession::Run(launch, role, status);
  status = -1;
  if (Stop != 0 || Ended || RelayErrno != 0) return false;
  // Without a screen to hand over the menu starts as it would on its own.
  HandOverScreen(launch);
  launch.InheritFds.push_back(Menu.Gate);
  SetEnvEntry(launch.Env, kShellGateVar, std::to_string(Menu.Gate));
  char key[8];
  std::snprintf(key, sizeof key, "%04X", static_cast<unsigned>(Hot.Key));
  SetEnvEntry(launch.Env, kHideKeyVar, key);
  Menu.FirstKey = true;
  Menu.PassHotKey = false;
  Menu.GateLine = "?";  // written afresh
  UpdateGate();
  int slave = OpenPtySlave(Menu.Pty.Master);
  if (slave < 0) return false;
  // Raw from the start, and so after the menu has put its terminal back:
  // no signal characters and no echo before its console takes the
  // terminal, and keys that come as it ends stay the bytes they were (a
  // terminal reading lines would keep Ctrl-D as no byte, Enter as NL).
  struct termios modes = InnerModes;
  ::cfmakeraw(&modes);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  ::tcsetattr(slave, TCSANOW, &modes);
  SetPtySize(Menu.Pty.Master, Outer.Rows, Outer.Cols);
  launch.TerminalFd = slave;
  const pid_t pid = SpawnChild(launch);
  ::close(slave);
  if (pid < 0) return false;
  Menu.Pid = pid;
  FlushMenuInput();  // the keys typed behind the hot key
  const RelayEnd end = RelayShell(status);
  if (end != RelayEnd::kMenuEnded) return false;
  // Keys the menu did not read are the shell's, after what it types in;
  // the terminal's answers to the menu's questions among them are dropped.
  std::string unwritten = Menu.Input;
  Menu.Input.clear();
  DropReplies(unwritten);
  Ahead += ReadPendingInput(Menu.Pty.Master) + unwritten;
  if (WIFSIGNALED(status)) PutBackMenuScreen(/*lineOfItsOwn=*/false);
  // What the menu put back to the terminal's own is set again as the
  // shell's output had it; then that output goes on.
  const std::string again = Copy.ModesAgain();
  WriteAll(Outer.OutFd, again.data(), again.size());
  if (Menu.PassHotKey) Keys.Input += Hot.Bytes;
  return true;
}

void ShellSession::TakeAhead() {
  // A hot key among them shows the menu again.
  FindHotKey(Ahead);
  if (Ahead.find_first_of("\r\n") != std::string::npos) Shell.LineSent = true;
  Keys.Input += Ahead;
  Ahead.clear();
  FlushInput();
}

void ShellSession::UpdateGate() {
  Sample();
  const bool waits = !Shell.Ended && ShellWaits(Watch, Shell.Foreground, Shell.Canonical, MonotonicMs());
  const std::string why = waits ? std::string() : RefusalLine(Shell.Foreground);
  if (waits == Menu.GateOpen && why == Menu.GateLine) return;
  SetShellGate(Menu.Gate, waits, why);
  Menu.GateOpen = waits;
  Menu.GateLine = why;
}

std::string ShellSession::RefusalLine(pid_t foreground) const {
  if (Shell.Ended) return std::string("wendix: ") + Tr("the shell has ended; no Item runs");
  if (foreground > 0 && foreground != Shell.Pid) {
    // The program by its name, as the system has it (printable ASCII only).
    std::string name;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/comm", static_cast<int>(foreground));
    if (FILE* f = std::fopen(path, "re")) {
      char buffer[32] = {};
      const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
      std::fclose(f);
      for (size_t i = 0; i < n; ++i) {
        if (buffer[i] > 0x20 && buffer[i] < 0x7F) name += buffer[i];
      }
    }
    if (name.empty()) name = "a program";
    return "wendix: " + name + Tr(" runs in the foreground; an Item runs once the shell waits for a command");
  }
  return std::string("wendix: ") + Tr("the shell is busy; an Item runs once it waits for a command");
}

void ShellSession::EndMenu(int& status) {
  // As a terminal that goes away; SIGKILL after 500 ms.
  if (Menu.Pid <= 0) return;
  ::kill(-Menu.Pid, SIGHUP);
  ::kill(-Menu.Pid, SIGCONT);
  const long long until = MonotonicMs() + 500;
  while (MonotonicMs() < until) {
    if (::waitpid(Menu.Pid, &status, WNOHANG) == Menu.Pid) {
      DrainMenu();
      Menu.Pid = -1;
      return;
    }
    DrainMenu();
    struct timespec pause = {0, 5000000};
    ::nanosleep(&pause, nullptr);
  }
  ::kill(-Menu.Pid, SIGKILL);
  status = WaitChild(Menu.Pid);
  Menu.Pid = -1;
}

void ShellSession::EndShell() {
  if (Shell.Pid <= 0 || Shell.Ended) return;
  int status = 0;
  EndChildren(Shell.Pid, status);
  Shell.Ended = true;
  Shell.Status = status;
}

void ShellSession::Finish() {
  if (Menu.Pid > 0) {
    int status = 0;
    EndMenu(status);
    PutBackMenuScreen(/*lineOfItsOwn=*/false);
  }
  EndShell();
  TerminalSession::Finish();
}

// ---- The relay ----

ShellSession::RelayEnd ShellSession::RelayShell(int& status) {
  for (;;) {
    const bool menuUp = Menu.Pid > 0;
    const long long start = MonotonicMs();
    if (!menuUp) {
      if (MenuSoon || Hot.Pressed) {
        MenuSoon = false;
        Hot.Pressed = false;
        return RelayEnd::kMenuDue;
      }
      if (TypedCommandEnded(start)) return RelayEnd::kMenuDue;
    }
    // While the menu shows the shell's terminal is neither read nor given keys.
    const bool toShell = !menuUp && Keys.Input.size() > Keys.Held;
    const bool toMenu = menuUp && !Menu.Input.empty();
    const size_t waiting = menuUp ? Menu.Input.size() : Keys.Input.size();
    struct pollfd fds[4];
    fds[0] = {menuUp || Shell.HungUp ? -1 : Pty.Master, static_cast<short>(POLLIN | (toShell ? POLLOUT : 0)), 0};
    fds[1] = {SignalPipeFd(), POLLIN, 0};
    fds[2] = {Keys.Open && waiting < kChunk ? Outer.InFd : -1, POLLIN, 0};
    fds[3] = {menuUp ? Menu.Pty.Master : -1, static_cast<short>(POLLIN | (toMenu ? POLLOUT : 0)), 0};
    int timeout = Keys.Open ? -1 : 10;
    auto atMost = [&timeout](long long ms) {
      const int t = ms < 1 ? 1 : (ms > 1000 ? 1000 : static_cast<int>(ms));
      if (timeout < 0 || t < timeout) timeout = t;
    };
    if (!Keys.HeldReplies.empty()) atMost(20);  // its reading mode is watched
    if (Keys.Held > 0) atMost(kEscWaitMs - (start - Keys.At));
    if (!Hot.Held.empty()) atMost(kEscWaitMs - (start - Hot.HeldAt));
    if (!menuUp && Typed.At != TypedCommand::Phase::kNone) atMost(kWatchMs);
    if (::poll(fds, 4, timeout) < 0 && errno != EINTR) {
      // Nothing can be relayed any more, and asking again would fail again.
      RelayErrno = errno;
      if (menuUp) {
        EndMenu(status);
        PutBackMenuScreen(false);
      }
      EndShell();
      return RelayEnd::kBroken;
    }

    if (fds[0].revents & POLLIN) PassShellOutput();
    // Hung up with nothing to read: the shell closed its terminal; its end
    // comes by the signal pipe.
    if ((fds[0].revents & (POLLHUP | POLLERR)) && !(fds[0].revents & POLLIN)) Shell.HungUp = true;
    if (fds[3].revents & POLLIN) PassMenuOutput();
    if (fds[1].revents & POLLIN) {
      for (int sig = TakeSignal(); sig != 0; sig = TakeSignal()) {
        if (sig == SIGWINCH) {
          FollowSize();
          SetPtySize(Menu.Pty.Master, Outer.Rows, Outer.Cols);
        } else if (sig == SIGCHLD) {
          Copy.CheckHelper();  // the copy's helper may be the one that ended
        } else {
          Stop = sig;
        }
      }
      if (Stop != 0) {
        if (menuUp) {
          EndMenu(status);
          PutBackMenuScreen(false);
        }
        EndShell();
        return RelayEnd::kBroken;
      }
    }
    if (!Shell.Ended) {
      int st = 0;
      if (::waitpid(Shell.Pid, &st, WNOHANG) == Shell.Pid) {
        Shell.Ended = true;
        Shell.Status = st;
        Drain();  // what it wrote as it ended
        Keys.HeldReplies.clear();
      }
    }
    // The menu shown when the shell ended stays until it is left.
    if (Shell.Ended && !menuUp) {
      status = Shell.Status;
      return RelayEnd::kShellEnded;
    }
    if (menuUp) {
      int st = 0;
      if (::waitpid(Menu.Pid, &st, WNOHANG) == Menu.Pid) {
        status = st;
        Menu.Pid = -1;
        DrainMenu();
        return RelayEnd::kMenuEnded;
      }
    }
    if (fds[0].revents & POLLOUT) FlushInput();
    if (fds[3].revents & POLLOUT) FlushMenuInput();
    if (fds[2].revents & POLLIN) {
      PassKeys();
    } else if (fds[2].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      EndOfInput();
    }
    if (!menuUp) ReleaseReplies();
    const long long now = MonotonicMs();
    if (Keys.Held > 0 && now - Keys.At >= kEscWaitMs) {
      int row = 0, col = 0;
      TakeAnswers(row, col);  // what was held is let go now
      FlushInput();
    }
    if (!Hot.Held.empty() && now - Hot.HeldAt >= kEscWaitMs) {
      // The rest of a key cut between reads never came: the bytes go on.
      (Menu.Pid > 0 ? Menu.Input : Keys.Input) += Hot.Held;
      Hot.Held.clear();
      if (Menu.Pid > 0) {
        FlushMenuInput();
      } else {
        FlushInput();
      }
    }
    if (!Keys.Open && InputTaken()) {
      // Nobody can type again: as a terminal that closes.
      Ended = true;
      if (Menu.Pid > 0) {
        EndMenu(status);
        PutBackMenuScreen(false);
      }
      EndShell();
      return RelayEnd::kBroken;
    }
  }
}

void ShellSession::PassShellOutput() {
  // As PassOutput: a few reads per turn, each passed on at once.
  static char buffer[kChunk];
  const pid_t before = ::tcgetpgrp(Pty.Master);
  // Without prompt marks: the modes a program left are put back once the
  // shell has its terminal again, before what it writes then.
  if (!Watch.Marked && Shell.ProgramRan && before == Shell.Pid) TidyAfterProgram();
  for (int turn = 0; turn < 16; ++turn) {
    const ssize_t n = ::read(Pty.Master, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EAGAIN: nothing more now; EIO: no slave open any more
    PassShellBytes(buffer, static_cast<size_t>(n));
  }
  // While a program has the terminal, what it writes needs no further look.
  if (before > 0 && before != Shell.Pid) {
    Shell.Foreground = before;
    Shell.ProgramRan = true;
    return;
  }
  Sample();
}

void ShellSession::PassShellBytes(const char* bytes, size_t n) {
  ++Shell.Outputs;
  Watch.OutputAt = MonotonicMs();
  size_t from = 0;
  if (Marks.Reader.Open() || std::memchr(bytes, 0x1b, n) != nullptr) {
    Found.clear();
    Marks.Find(bytes, n, Found);
    for (const PromptMark& m : Found) {
      Watch.Marked = true;
      Watch.Mark = m.Kind;
      if (m.Kind == 'C') {
        ++Shell.Commands;
        Shell.CommandMarked = true;
      } else if ((m.Kind == 'D' || m.Kind == 'A') && Shell.CommandMarked) {
        // The command has ended: its modes go before the prompt's own.
        WriteAll(Outer.OutFd, bytes + from, m.End - from);
        Copy.Feed(bytes + from, m.End - from);
        from = m.End;
        TidyAfterProgram();
      }
    }
  }
  WriteAll(Outer.OutFd, bytes + from, n - from);
  Copy.Feed(bytes + from, n - from);
}

void ShellSession::TidyAfterProgram() {
  EndOpenString();
  const std::string tidy = Copy.Tidy(/*shape=*/false, /*cursorStyle=*/-1);
  WriteAll(Outer.OutFd, tidy.data(), tidy.size());
  Shell.ProgramRan = false;
  Shell.CommandMarked = false;
}

void ShellSession::Sample() {
  Shell.Foreground = ::tcgetpgrp(Pty.Master);
  struct termios modes;
  Shell.Canonical = ::tcgetattr(Pty.Master, &modes) != 0 || (modes.c_lflag & ICANON) != 0;
  NoteShellSample(Watch, Shell.Foreground, Shell.Canonical);
  if (Shell.Foreground > 0 && Shell.Foreground != Shell.Pid) Shell.ProgramRan = true;
  // After a line went in, where the shell is, while it can be read: a shell
  // that ends takes its directory with it.
  if (Shell.LineSent && Shell.Foreground == Shell.Pid) {
    ShellDirectory();
    if (ShellWaits(Watch, Shell.Foreground, Shell.Canonical, MonotonicMs())) Shell.LineSent = false;
  }
}

void ShellSession::PassMenuOutput() {
  // The menu draws on the user's terminal over the copy's screen; the copy
  // keeps the shell's.
  char buffer[16384];
  for (int turn = 0; turn < 16; ++turn) {
    const ssize_t n = ::read(Menu.Pty.Master, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    WriteAll(Outer.OutFd, buffer, static_cast<size_t>(n));
  }
}

void ShellSession::DrainMenu() {
  const long long until = MonotonicMs() + 100;
  for (;;) {
    struct pollfd p = {Menu.Pty.Master, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
    PassMenuOutput();
    if (MonotonicMs() > until) return;
  }
}

void ShellSession::FlushMenuInput() {
  while (!Menu.Input.empty()) {
    const ssize_t w = ::write(Menu.Pty.Master, Menu.Input.data(), Menu.Input.size());
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;  // full: poll() says when it takes more
    Menu.Input.erase(0, static_cast<size_t>(w));
  }
}

// ---- The keys ----

void ShellSession::PassKeys() {
  char buffer[4096];
  const ssize_t n = ::read(Outer.InFd, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    EndOfInput();
    return;
  }
  const long long now = MonotonicMs();
  std::string bytes = Hot.Held;
  Hot.Held.clear();
  bytes.append(buffer, static_cast<size_t>(n));
  if (Menu.Pid > 0) {
    if (Menu.FirstKey) {
      // The first key after the one that showed the menu (the terminal's
      // answers to the menu's questions are no keys): is it that key again?
      const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
      for (size_t i = 0; i < bytes.size();) {
        // Answers come as sequences and as strings (DECRQSS, OSC 11 and 12),
        // which the key decoder would read as Alt+P or Alt+].
        const KeyDecode r = DecodeReply(p + i, bytes.size() - i);
        if (r.Kind == KeyDecodeKind::kNeedMore) break;  // its rest comes with the next read
        if (r.Kind != KeyDecodeKind::kNoReply && r.Length > 0) {
          i += r.Length;
          continue;
        }
        const KeyDecode d = Hot.Decoder.Decode(p + i, bytes.size() - i, 0);
        if (d.Kind != KeyDecodeKind::kNeedMore && IsReplyKind(d.Kind) && d.Length > 0) {
          i += d.Length;
          continue;
        }
        Menu.FirstKey = false;
        Menu.PassHotKey = d.Kind == KeyDecodeKind::kKey && d.Key == Hot.Key;
        break;
      }
    }
    // The gate as it stands when the key reaches the menu.
    UpdateGate();
    Menu.Input += bytes;
    FlushMenuInput();
    return;
  }
  if (Hot.Pasting && now - Hot.PasteAt > kPasteQuietMs) Hot.Pasting = false;
  FindHotKey(bytes);
  if (Hot.Pasting) Hot.PasteAt = now;
  if (bytes.find_first_of("\r\n") != std::string::npos) Shell.LineSent = true;
  Keys.Input += bytes;
  Keys.At = now;
  int row = 0, col = 0;
  if (Outer.Questions.Awaiting(Keys.At) || Keys.Held > 0) TakeAnswers(row, col);
  HoldReplies();
  FlushInput();
}

void ShellSession::FindHotKey(std::string& bytes) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    if (Hot.Pasting) {
      // A paste is text up to its end marker, which may be cut between reads.
      const std::string probe = Hot.PasteTail + bytes.substr(i);
      const size_t end = probe.find(kPasteEnd);
      if (end == std::string::npos) {
        Hot.PasteTail = probe.substr(probe.size() > kPasteEndLength ? probe.size() - kPasteEndLength : 0);
        return;
      }
      const size_t after = end + kPasteEndLength;  // in probe
      i = after > Hot.PasteTail.size() ? i + (after - Hot.PasteTail.size()) : i;
      Hot.PasteTail.clear();
      Hot.Pasting = false;
      continue;
    }
    const uint8_t c = p[i];
    if (c >= 0x20 && c != 0x7F) {
      ++i;
      continue;
    }
    const KeyDecode d = Hot.Decoder.Decode(p + i, n - i, 0);
    if (d.Kind == KeyDecodeKind::kNeedMore) {
      // A key cut between reads waits briefly for its rest; a lone ESC (the
      // Esc key) goes on at once.
      if (n - i >= 2) {
        Hot.Held = bytes.substr(i);
        Hot.HeldAt = MonotonicMs();
        bytes.resize(i);
      }
      return;
    }
    if (d.Kind == KeyDecodeKind::kKey && d.Key == Hot.Key) {
      // The menu is due; the keys typed behind the hot key are the menu's.
      Hot.Pressed = true;
      Hot.Bytes = bytes.substr(i, d.Length);
      Menu.Input += bytes.substr(i + d.Length);
      bytes.resize(i);
      return;
    }
    if (d.Kind == KeyDecodeKind::kPasteStart) Hot.Pasting = true;
    i += d.Length > 0 ? d.Length : 1;
  }
}
