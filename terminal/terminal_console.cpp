#include "terminal/terminal_console.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "common/cp895.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/pty_pair.h"
#include "platform/runtime_error.h"
#include "platform/std_output.h"
#include "screen/key_codes.h"
#include "screen/teletype.h"
#include "terminal/terminfo_keys.h"

static_assert(sizeof(struct termios) <= 64, "SavedTermios must hold a struct termios");

namespace {

// What the fatal-signal handler needs, prepared in advance: it only writes
// these bytes, puts the modes back and raises the signal again.
int gSignalFd = -1;
char gSignalRestore[256];
volatile sig_atomic_t gSignalRestoreLen = 0;
bool gSignalTermiosSaved = false;
struct termios gSignalTermios;
volatile sig_atomic_t gWindowChanged = 0;
// The SIGWINCH handler also writes a byte here, so a poll() that began just
// after the flag was looked at still wakes for the signal.
int gWakePipe[2] = {-1, -1};

TerminalConsole* gTerminal = nullptr;

constexpr int kFatalSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGTERM, SIGPIPE};

void OnFatalSignal(int sig) {
  int saved = errno;
  if (gSignalFd >= 0) {
    size_t n = static_cast<size_t>(gSignalRestoreLen);
    const char* p = gSignalRestore;
    while (n > 0) {
      ssize_t w = ::write(gSignalFd, p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      p += w;
      n -= static_cast<size_t>(w);
    }
    if (gSignalTermiosSaved) ::tcsetattr(gSignalFd, TCSANOW, &gSignalTermios);
  }
  errno = saved;
  // The handler was reset on entry (SA_RESETHAND): this ends the process as
  // the signal would have.
  ::raise(sig);
}

void OnWindowChange(int) {
  gWindowChanged = 1;
  if (gWakePipe[1] >= 0) {
    int saved = errno;
    const char byte = 'w';
    ssize_t ignored = ::write(gWakePipe[1], &byte, 1);  // a full pipe wakes poll() already
    (void)ignored;
    errno = saved;
  }
}

// Standard output as teletype output, at the user's cursor once the terminal
// has said where that is.
void TeletypeSink(const uint8_t* bytes, size_t n) {
  if (gTerminal == nullptr) return;
  gTerminal->AwaitStartCursor();
  TeletypeBytes(*gTerminal, bytes, n, -1);
}

// Inside tmux the terminal outside never sees the Alt mode asked of tmux:
// an xterm whose Alt sets the eighth bit sends Alt+Q as "ñ", which tmux
// passes on as the letter it is. tmux's passthrough (DCS tmux; ... ST,
// with the ESCs inside doubled; taken only where allow-passthrough is on)
// carries XTSAVE and DECSET 1036 to it, and XTRESTORE at the end.
constexpr char kTmuxAltModeOn[] = "\x1bPtmux;\x1b\x1b[?1036s\x1b\x1b[?1036h\x1b\\";
constexpr char kTmuxAltModeBack[] = "\x1bPtmux;\x1b\x1b[?1036r\x1b\\";
// xterm's private mode 1036: Alt sends ESC before the key.
constexpr int kAltEscMode = 1036;

// DECSET/DECRST 1002 (button events), 1006 (SGR form), 2004 (bracketed paste).
constexpr char kPointerOn[] = "\x1b[?1002;1006;2004h";
constexpr char kPointerOff[] = "\x1b[?1002;1006;2004l";
// Input quiet for longer than any wait is quiet this long.
constexpr long long kQuietLongAgoMs = 3600000;

// NO_COLOR set, to any value (the empty one too), asks for no colours.
bool NoColourAsked() { return std::getenv("NO_COLOR") != nullptr; }

// A value from the environment shown in a message: printable ASCII only,
// so that no control byte reaches the terminal, and not too long.
std::string Shown(const char* value) {
  std::string out;
  for (const char* p = value; *p != 0 && out.size() < 64; ++p) {
    out += *p >= 0x20 && *p < 0x7F ? *p : '?';
  }
  return out;
}

}  // namespace

TerminalConsole::TerminalConsole(const TerminalOptions& options, const ScreenHandover* start) : Options(options) {
  int termRows = 0, termCols = 0;
  bool known = ReadTerminalSize(Options.OutFd, termRows, termCols) || ReadTerminalSize(Options.InFd, termRows, termCols);
  int rows = Options.Rows, cols = Options.Cols;
  if (start != nullptr && start->Video != nullptr && start->Originals != nullptr && start->Rows > 0 &&
      start->Rows <= kHandoverMaxSide && start->Cols > 0 && start->Cols <= kHandoverMaxSide) {
    rows = start->Rows;
    cols = start->Cols;
  } else {
    start = nullptr;
  }
  FollowSize = known && Options.Rows <= 0 && Options.Cols <= 0;
  if (rows <= 0) rows = known ? termRows : 25;
  if (cols <= 0) cols = known ? termCols : 80;
  Screen.VisibleRows = known ? termRows : rows;
  Screen.VisibleCols = known ? termCols : cols;

  InitTerminalScreen(Screen, rows, cols, Options.TrueColour, start);
  Screen.Colours = Options.Colours;
  Screen.Shape = Screen.UserShape = kTerminalUserShape;
  Screen.UserStyle = UserCursorStyle(Questions, Options.TerminalCursorStyle);

  if (start != nullptr) {
    StartLastRowAttr = start->LastRowAttr;
    HasStart = true;
    MoveCursor(start->CursorRow, start->CursorCol);
    // The terminal's cursor is where the hand-over says.
    Screen.TermRow = Screen.CursorRow;
    Screen.TermCol = Screen.CursorCol;
    Screen.ShownVisible = start->CursorVisible;
    // A terminal resized since the copy was taken shows something else:
    // draw the whole copy once, at the terminal's size when the grid
    // follows it, so the window is placed for the screen there is.
    if (known && (termRows != rows || termCols != cols)) {
      if (FollowSize) {
        ResizeTerminalScreen(Screen, termRows, termCols, termRows, termCols);
        WholeScreenDue = true;
      }
      InvalidateTerminalScreen(Screen);
    }
  } else {
    Screen.CursorRow = Screen.Rows - 1;  // until the terminal answers
    Screen.CursorCol = 0;
  }
  ProvisionalCursor = GetCursor();

  Screen.NoColour = Options.NoColour;
  if (Options.Keys != nullptr) {
    Decoder = *Options.Keys;
  } else if (Options.TermName != nullptr) {
    Decoder.SetFamily(KeyFamilyOf(Options.TermName));
    LoadTerminfoKeys(Options.TermName, Decoder);
  }

  if (Options.SetUpTerminal && Options.InFd >= 0) {
    struct termios t;
    if (::tcgetattr(Options.InFd, &t) == 0) {
      std::memcpy(SavedTermios, &t, sizeof t);
      TermiosSaved = true;
      struct termios raw = t;
      ::cfmakeraw(&raw);
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      // TCSANOW, not TCSAFLUSH: keys typed ahead (while a command ended)
      // stay pending for the menu, as the PC's keyboard buffer keeps them.
      ::tcsetattr(Options.InFd, TCSANOW, &raw);
    }
  }
  // DECRQM: how the terminal has the Alt-as-ESC mode; DECXCPR: the cursor
  // position, read when it comes; DECRQSS: the cursor style, put back when
  // the editors change it; OSC 11 and 12: the background, which the cursor
  // colour must differ from, and the cursor colour to put back; DA1 behind
  // them (terminal_questions.h). Nothing waits for the answers.
  uint32_t asked = 0;
  if (Options.SetUpTerminal) asked |= kAskMode;
  if (start == nullptr && Options.AskCursor) asked |= kAskCursor;
  if (Options.StringQuestions) asked |= kAskCursorStyle;
  if (Options.StringQuestions && !Options.CursorColourSet.empty()) asked |= kAskBackground | kAskCursorColour;
  std::string hello = Questions.Ask(asked, MonotonicMs(), /*lateMs=*/-1, kAltEscMode);
  if (Options.SetUpTerminal) {
    // Before the mode is set here: a terminal that takes the passthrough's
    // inner sequences itself (TMUX left over outside tmux) saves its own.
    if (Options.InsideTmux) hello += kTmuxAltModeOn;
    hello += "\x1b[?1036h";  // Alt sends ESC before the key
  }
  PrepareRestoreString();
  if (!hello.empty()) WriteAll(Options.OutFd, hello.data(), hello.size());
}

TerminalConsole::~TerminalConsole() { Restore(); }

Cell TerminalConsole::GetCell(int row, int col) const {
  if (row < 0 || row >= Screen.Rows || col < 0 || col >= Screen.Cols) return kBlankCell;
  return Screen.Cells[static_cast<size_t>(row) * Screen.Cols + col];
}

void TerminalConsole::SetCell(int row, int col, Cell cell) { PutScreenCell(Screen, row, col, cell); }

void TerminalConsole::PrintCell(int row, int col, Cell cell) { PrintScreenCell(Screen, row, col, cell); }

bool TerminalConsole::CellIsOriginal(int row, int col) const {
  if (row < 0 || row >= Screen.Rows || col < 0 || col >= Screen.Cols) return false;
  return ShowsOriginal(Screen, static_cast<size_t>(row) * Screen.Cols + col);
}

void TerminalConsole::RestoreCell(int row, int col, Cell cell, bool original) {
  RestoreScreenCell(Screen, row, col, cell, original);
}

void TerminalConsole::ScrollUp(uint8_t attr) {
  if (Restored) {
    // Closed: the grid still works, the terminal is left alone.
    std::vector<uint8_t> ignored;
    RenderScrollUp(Screen, attr, ignored);
    return;
  }
  RenderScrollUp(Screen, attr, Output);
}

uint16_t TerminalConsole::GetCursor() const {
  return static_cast<uint16_t>(Screen.CursorRow << 8 | Screen.CursorCol);
}

void TerminalConsole::MoveCursor(int row, int col) {
  Screen.CursorPlaced = true;
  Screen.CursorRow = row < 0 ? 0 : row >= Screen.Rows ? Screen.Rows - 1 : row;
  Screen.CursorCol = col < 0 ? 0 : col >= Screen.Cols ? Screen.Cols - 1 : col;
}

void TerminalConsole::SetCursorShape(uint16_t shape) { Screen.Shape = shape; }

uint8_t TerminalConsole::LastRowAttr() const {
  int bottom = Screen.Rows - 1;
  // The hand-over's colour holds while the bottom row's first cell is as it came.
  if (HasStart && ShowsOriginal(Screen, static_cast<size_t>(bottom) * Screen.Cols)) return StartLastRowAttr;
  return CellAttr(GetCell(bottom, 0));
}

bool TerminalConsole::TakeStartCursor(uint16_t& provisional, uint16_t& reported) {
  if (!Questions.CursorKnown() || StartCursorTaken) return false;
  StartCursorTaken = true;
  provisional = ProvisionalCursor;
  reported = ReportedCursor;
  return true;
}

void TerminalConsole::Flush() { FlushWith(nullptr); }

void TerminalConsole::FlushWith(const char* tail) {
  if (Restored) return;
  NoteSizeChange();
  if (WholeScreenDue) {
    WholeScreenDue = false;
    RenderWholeScreen(Screen, Output);
  } else {
    RenderChanges(Screen, Output);
  }
  if (Screen.ShownVisible && !CursorColourOn && !Closing && !Options.CursorColourSet.empty()) {
    // The cursor shows for the first time: in a colour seen on the window's
    // black and unlike the terminal's background, the terminal's own put
    // back at the end.
    const std::string set = CursorColourBytes(Options.CursorColourSet, CursorColourFor(Questions));
    Output.insert(Output.end(), set.begin(), set.end());
    CursorColourOn = true;
    PrepareRestoreString();
  }
  if (Screen.StyleSent && !StyleInRestore) PrepareRestoreString();  // the style changed: it comes back
  if (PointerWanted != PointerShown) {
    const char* modes = PointerWanted ? kPointerOn : kPointerOff;
    Output.insert(Output.end(), modes, modes + std::strlen(modes));
    PointerShown = PointerWanted;
  }
  if (tail != nullptr) Output.insert(Output.end(), tail, tail + std::strlen(tail));
  if (!Output.empty()) WriteAll(Options.OutFd, Output.data(), Output.size());
  Output.clear();
}

// Takes in a SIGWINCH: the renderer clips to the terminal's size at once, and
// the terminal, which may have re-flowed or cut what it showed, is drawn
// again. A grid that follows the terminal's size is resized by ReadKey
// (ResizeDue). Returns whether there was a signal.
bool TerminalConsole::NoteSizeChange() {
  if (!gWindowChanged) return false;
  gWindowChanged = 0;
  int rows = 0, cols = 0;
  if (!ReadTerminalSize(Options.OutFd, rows, cols) && !ReadTerminalSize(Options.InFd, rows, cols)) return true;
  Screen.VisibleRows = rows;
  Screen.VisibleCols = cols;
  InvalidateTerminalScreen(Screen);
  const int gridRows = rows > 255 ? 255 : rows;
  const int gridCols = cols > 255 ? 255 : cols;
  if (FollowSize && (gridRows != Screen.Rows || gridCols != Screen.Cols)) ResizeDue = true;
  return true;
}

// Whether the grid has just taken a new size of the terminal (ReadKey then
// reports it); a signal without a new size only draws the screen again.
bool TerminalConsole::SizeChanged() {
  const bool signalled = NoteSizeChange();
  if (ResizeDue) {
    ResizeDue = false;
    ResizeTerminalScreen(Screen, Screen.VisibleRows, Screen.VisibleCols, Screen.VisibleRows, Screen.VisibleCols);
    WholeScreenDue = true;
    return true;
  }
  if (signalled) Flush();
  return false;
}

void TerminalConsole::MarkSelection(int row, int firstCol, int lastCol) {
  SetScreenSelection(Screen, row, firstCol, lastCol);
}

// The bell goes out at once, behind whatever was drawn before it.
void TerminalConsole::Bell() { FlushWith("\a"); }  // BEL

void TerminalConsole::HandleReply(const KeyDecode& d, const uint8_t* bytes) {
  // Only the answers asked for; a report nobody asked for is dropped.
  const bool cursorKnown = Questions.CursorKnown(), modeKnown = Questions.ModeKnown();
  const bool styleKnown = Questions.CursorStyleKnown(), colourKnown = Questions.CursorColourKnown();
  const long long now = MonotonicMs();
  if (!Questions.Take(d, now, bytes)) return;
  if (Questions.CursorKnown() && !cursorKnown) {
    int row = Questions.CursorRow() >= Screen.Rows ? Screen.Rows - 1 : Questions.CursorRow();
    int col = Questions.CursorCol() >= Screen.Cols ? Screen.Cols - 1 : Questions.CursorCol();
    ReportedCursor = static_cast<uint16_t>(row << 8 | col);
    // The terminal's cursor was there before anything was drawn; the
    // logic's cursor follows when nothing has moved it since.
    if (GetCursor() == ProvisionalCursor) MoveCursor(row, col);
  }
  if (Questions.PlainCursorWanted()) {
    // No answer to DECXCPR: the plain question (DSR), DA1 behind it again.
    if (Restored) {
      Questions.GiveUpCursor();
    } else {
      const std::string ask = Questions.AskPlainCursor();
      WriteAll(Options.OutFd, ask.data(), ask.size());
    }
  }
  if (Questions.CursorStyleKnown() && !styleKnown) {
    // The user's style as the terminal has it: what the user's shape
    // shows from now on, and what the end puts back.
    Screen.UserStyle = UserCursorStyle(Questions, Options.TerminalCursorStyle);
  }
  if ((Questions.ModeKnown() && !modeKnown) || (Questions.CursorStyleKnown() && !styleKnown) ||
      (Questions.CursorColourKnown() && !colourKnown)) {
    PrepareRestoreString();
  }
}

// Decodes the input from `at`: while an answer to a string question is
// due, an OSC or DCS string first as that answer (to the key decoder ESC ]
// is Alt+] and ESC P Alt+P); one not ended waits as a cut key does, and is
// read as keys once the Esc wait is over.
KeyDecode TerminalConsole::DecodeInput(size_t at, int elapsedMs) const {
  const uint8_t* bytes = Input.data() + at;
  const size_t n = Input.size() - at;
  if (n >= 2 && bytes[0] == 0x1B && (bytes[1] == ']' || bytes[1] == 'P') && Questions.StringsDue(MonotonicMs())) {
    const KeyDecode reply = DecodeReply(bytes, n);
    if (reply.Kind == KeyDecodeKind::kStringReport) return reply;
    if (reply.Kind == KeyDecodeKind::kNeedMore && elapsedMs < Options.EscWaitMs) return reply;
  }
  return Decoder.Decode(bytes, n, elapsedMs, Options.EscWaitMs);
}

bool TerminalConsole::ReadMore(int timeoutMs) {
  pollfd p[2] = {{Options.InFd, POLLIN, 0}, {gWakePipe[0], POLLIN, 0}};
  int r = ::poll(p, gWakePipe[0] >= 0 ? 2 : 1, timeoutMs);
  if (r < 0 && errno == EINTR) return false;  // a signal: ReadKey looks at the size
  if (r < 0) {
    // poll() itself refuses: asking again would only spin.
    int error = errno;
    Restore();
    WriteHostText(2, std::string(Tr("The terminal cannot be waited for: ")) + std::strerror(error) + ".\n");
    std::exit(1);
  }
  if (r == 0) return false;
  if (gWakePipe[0] >= 0 && (p[1].revents & POLLIN)) {
    // SIGWINCH: ReadKey looks at the size before it decodes the keys read
    // with it.
    char drain[64];
    while (::read(gWakePipe[0], drain, sizeof drain) > 0) {
    }
  }
  if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) return false;
  uint8_t buf[256];
  ssize_t n = ::read(Options.InFd, buf, sizeof buf);
  if (n > 0) {
    Input.insert(Input.end(), buf, buf + n);
    LastInputMs = MonotonicMs();
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  // The terminal is gone (hung up or closed): nobody can press a key again.
  Restore();
  WriteHostText(2, std::string(Tr("The terminal has closed.")) + "\n");
  std::exit(1);
}

// How long the input has been quiet since its last byte came, or -1 when
// bytes came after all. Once boundMs have passed, the terminal is looked at
// once more without waiting: bytes that came while the console was busy
// (the logic drawing after a size change) came in time, and are read.
long long TerminalConsole::QuietMs(int boundMs) {
  const long long quiet = MonotonicMs() - LastInputMs;
  if (quiet < boundMs) return quiet;
  if (ReadMore(0)) return -1;
  return quiet < kQuietLongAgoMs ? quiet : kQuietLongAgoMs;
}

KeyCode TerminalConsole::ReadKey() {
  // A size change not yet drawn is reported first: the logic places its
  // window for the new size before anything is drawn at the old one.
  if (SizeChanged()) return kKeySizeChanged;
  Flush();
  for (;;) {
    if (Pasting.Open()) {
      // A paste goes on across size changes (the window is placed again
      // meanwhile), up to its end or a bound.
      const long long quiet = QuietMs(kPasteIdleMs);
      if (quiet < 0) continue;
      const size_t used = Pasting.Take(Input.data(), Input.size(), static_cast<int>(quiet));
      Input.erase(Input.begin(), Input.begin() + static_cast<long>(used));
      if (Pasting.TakeTextDue()) {
        Paste = Pasting.Text(Decoder);
        // Read whole even when unwanted: its text is never typed as keys.
        if (PointerWanted && (Paste.Len > 0 || Paste.Cut)) return kKeyPaste;
        continue;
      }
      if (Pasting.Open()) {
        ReadMore(static_cast<int>(kPasteIdleMs - quiet));
        if (SizeChanged()) return kKeySizeChanged;
      }
      continue;
    }
    if (Input.empty()) {
      ReadMore(-1);
      if (SizeChanged()) return kKeySizeChanged;
      continue;
    }
    KeyDecode d = DecodeInput(0, 0);
    if (d.Kind == KeyDecodeKind::kNeedMore) {
      // The start of a sequence: its rest, or the Esc wait over.
      const long long quiet = QuietMs(Options.EscWaitMs);
      if (quiet < 0) continue;
      if (quiet < Options.EscWaitMs) {
        ReadMore(static_cast<int>(Options.EscWaitMs - quiet));
        if (SizeChanged()) return kKeySizeChanged;
        continue;
      }
      d = DecodeInput(0, static_cast<int>(quiet));
    }
    if (IsReplyKind(d.Kind)) HandleReply(d, Input.data());
    Input.erase(Input.begin(), Input.begin() + static_cast<long>(d.Length));
    switch (d.Kind) {
      case KeyDecodeKind::kKey:
        return d.Key;
      case KeyDecodeKind::kNoCp895:
        Bell();  // a character the menu cannot hold
        break;
      case KeyDecodeKind::kMouseReport:
        // Reports that come after the pointer went off were on their way.
        if (PointerWanted && d.Mouse.Kind != MouseKind::kNone) {
          Mouse = d.Mouse;
          return kKeyMouse;
        }
        break;
      case KeyDecodeKind::kPasteStart:
        Pasting.Begin();
        break;
      default:
        break;
    }
  }
}

void TerminalConsole::PrepareRestoreString() {
  RestoreString.clear();
  auto put = [&](const char* s) { RestoreString.insert(RestoreString.end(), s, s + std::strlen(s)); };
  put("\x1b[m");       // SGR: the terminal's own colours
  if (Screen.StyleSent) {
    // DECSCUSR: the user's cursor style, where the console changed it;
    // left unsent otherwise (DECSCUSR 0 is a blinking block to some).
    const std::string style = "\x1b[" + std::to_string(Screen.UserStyle) + " q";
    put(style.c_str());
  }
  StyleInRestore = Screen.StyleSent;
  put("\x1b[?25h");    // DECTCEM: cursor shown
  // The Alt mode as it was: DECRPM 1 or 3, set (for good).
  const bool altModeWasSet = Questions.ModeKnown() && (Questions.ModeValue() == 1 || Questions.ModeValue() == 3);
  if (Options.SetUpTerminal && !altModeWasSet) put("\x1b[?1036l");
  if (Options.SetUpTerminal && Options.InsideTmux) put(kTmuxAltModeBack);  // and outside tmux
  if (CursorColourOn) {
    // The terminal's cursor colour: as it answered, else OSC 112.
    const std::string back = CursorColourBack(Options.CursorColourSet, Options.CursorColourReset, Questions);
    put(back.c_str());
  }
  if (Options.SetUpTerminal) put(kPointerOff);  // no mouse reports, no paste brackets
  if (this == gTerminal) {
    // The fatal signals wait while the handler's copy changes: it writes the
    // old string or the new one, never a mix of the two.
    sigset_t fatal, before;
    sigemptyset(&fatal);
    for (int sig : kFatalSignals) sigaddset(&fatal, sig);
    ::sigprocmask(SIG_BLOCK, &fatal, &before);
    size_t n = RestoreString.size() < sizeof gSignalRestore ? RestoreString.size() : sizeof gSignalRestore;
    std::memcpy(gSignalRestore, RestoreString.data(), n);
    gSignalRestoreLen = static_cast<sig_atomic_t>(n);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
  }
}

// The terminal's replies in the input so far handled and taken out; keys and
// everything else stay, in their order, for ReadKey.
void TerminalConsole::TakeReplies() {
  if (Pasting.Open()) return;  // the input is a paste's text
  size_t at = 0;
  while (at < Input.size()) {
    KeyDecode d = DecodeInput(at, 0);
    if (d.Kind == KeyDecodeKind::kNeedMore || d.Length == 0) break;
    if (IsReplyKind(d.Kind)) {
      HandleReply(d, Input.data() + at);
      Input.erase(Input.begin() + static_cast<long>(at), Input.begin() + static_cast<long>(at + d.Length));
    } else {
      at += d.Length;
    }
  }
}

// Once: while the cursor question is unanswered and an answer still due
// (DA1 behind it not in), reads the terminal's replies, keeping typed keys,
// until the report comes or kCursorAnswerWaitMs have passed. The logic's
// cursor then moves to the reported place when nothing has moved it.
void TerminalConsole::AwaitStartCursor() {
  if (StartCursorAwaited || !Questions.CursorDue(MonotonicMs()) || Restored || Options.InFd < 0) return;
  StartCursorAwaited = true;
  const long long start = MonotonicMs();
  const long long until = start + AnswerWaitLeftMs;
  TakeReplies();
  while (Questions.CursorDue(MonotonicMs())) {
    long long left = until - MonotonicMs();
    if (left <= 0) break;
    pollfd p{Options.InFd, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    uint8_t buf[256];
    ssize_t n = ::read(Options.InFd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;  // ReadKey finds out what became of the terminal
    Input.insert(Input.end(), buf, buf + n);
    LastInputMs = MonotonicMs();
    TakeReplies();
  }
  const long long spent = MonotonicMs() - start;
  AnswerWaitLeftMs = spent >= AnswerWaitLeftMs ? 0 : AnswerWaitLeftMs - static_cast<int>(spent);
}

// Reads until the terminal has answered the start-up questions (keys typed
// meanwhile are lost), at most timeoutMs.
void TerminalConsole::AwaitAnswers(int timeoutMs) {
  long long until = MonotonicMs() + timeoutMs;
  while (Questions.Due(MonotonicMs())) {
    size_t used = 0;
    while (used < Input.size()) {
      KeyDecode d = DecodeInput(used, 0);
      if (d.Kind == KeyDecodeKind::kNeedMore) break;
      HandleReply(d, Input.data() + used);
      used += d.Length;
    }
    Input.erase(Input.begin(), Input.begin() + static_cast<long>(used));
    long long left = until - MonotonicMs();
    if (!Questions.Due(MonotonicMs()) || left <= 0) break;
    pollfd p{Options.InFd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    uint8_t buf[256];
    ssize_t n = ::read(Options.InFd, buf, sizeof buf);
    if (n <= 0) break;
    Input.insert(Input.end(), buf, buf + n);
  }
}

void TerminalConsole::Restore() {
  if (Restored) return;
  Closing = true;
  Flush();
  Restored = true;
  if (Options.InFd >= 0) AwaitAnswers(AnswerWaitLeftMs);
  // The cursor stays where the logic left it; colours, style, visibility
  // and the Alt mode go back to the terminal's own.
  WriteAll(Options.OutFd, RestoreString.data(), RestoreString.size());
  if (TermiosSaved) {
    struct termios t;
    std::memcpy(&t, SavedTermios, sizeof t);
    ::tcsetattr(Options.InFd, TCSADRAIN, &t);
  }
}

namespace {

// Whether a terminfo string can go to the terminal as it stands: short, and
// no control character but ESC and BEL.
bool PlainSequence(const std::string& s) {
  if (s.empty() || s.size() > 32) return false;
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != 0x1B && c != 0x07) || c >= 0x7F) return false;
  }
  return true;
}

constexpr char kColourParameter[] = "%p1%s";

}  // namespace

void CursorColourForms(const char* term, const TerminfoFacts& entry, std::string& set, std::string& reset) {
  set.clear();
  reset.clear();
  const size_t at = entry.SetCursorColour.find(kColourParameter);
  if (at != std::string::npos) {
    std::string s = entry.SetCursorColour;
    s.replace(at, sizeof kColourParameter - 1, "rgb:0000/0000/0000");  // the longest colour sent
    if (PlainSequence(s) && s.find('%') == std::string::npos && PlainSequence(entry.ResetCursorColour) &&
        entry.ResetCursorColour.find('%') == std::string::npos) {
      set = entry.SetCursorColour;
      reset = entry.ResetCursorColour;
    }
    return;
  }
  if (entry.SetCursorColour.empty() && term != nullptr && std::strncmp(term, "rxvt-unicode", 12) == 0) {
    // rxvt-unicode takes OSC 12 and lists no Cs. It answers no OSC 12 "?"
    // and ignores OSC 112 (9.30): its own colour cannot come back, but the
    // one set stays seen on every cell.
    set = "\x1b]12;%p1%s\x07";  // OSC 12
    reset = "\x1b]112\x07";     // OSC 112
  }
}

std::string CursorColourFor(const TerminalQuestions& answers) {
  static const char kAmber[] = "rgb:ff/aa/00";
  static const char kAzure[] = "rgb:00/aa/ff";
  if (!answers.BackgroundKnown()) return kAmber;
  const TerminalColour bg = answers.Background();
  auto off = [](uint16_t a, int b) { return std::abs((a >> 8) - b); };
  // Near: within a few steps in all.
  const bool near = off(bg.R, 0xFF) + off(bg.G, 0xAA) + off(bg.B, 0x00) < 0x60;
  return near ? kAzure : kAmber;
}

std::string CursorColourBytes(const std::string& form, const std::string& colour) {
  std::string s = form;
  const size_t at = s.find(kColourParameter);
  if (at == std::string::npos) return std::string();
  s.replace(at, sizeof kColourParameter - 1, colour);
  return s;
}

std::string CursorColourBack(const std::string& form, const std::string& reset, const TerminalQuestions& answers) {
  if (!answers.CursorColourKnown()) return reset;
  const TerminalColour c = answers.CursorColour();
  char text[32];
  std::snprintf(text, sizeof text, "rgb:%04x/%04x/%04x", c.R, c.G, c.B);
  const std::string back = CursorColourBytes(form, text);
  return back.empty() ? reset : back;
}

int CursorStyleOfTerminal(const char* term, const TerminfoFacts& entry) {
  // Se = CSI Ps SP q, Ps one digit 0..6 (or none: 0).
  const std::string& se = entry.ResetCursorStyle;
  if (se.size() >= 4 && se.compare(0, 2, "\x1b[") == 0 && se.compare(se.size() - 2, 2, " q") == 0) {
    const std::string number = se.substr(2, se.size() - 4);
    if (number.empty()) return 0;
    if (number.size() == 1 && number[0] >= '0' && number[0] <= '6') return number[0] - '0';
    return -1;
  }
  if (se.empty() && term != nullptr && std::strncmp(term, "rxvt-unicode", 12) == 0) return 2;
  return -1;
}

int UserCursorStyle(const TerminalQuestions& answers, int terminalStyle) {
  if (answers.CursorStyleKnown()) return answers.CursorStyle();
  return terminalStyle >= 0 ? terminalStyle : 0;
}

std::string MenuTerminalProblem(const char* term, const TerminfoFacts& facts) {
  const std::string needs = Tr(": the menu needs a terminal that can place the cursor");
  if (term == nullptr || term[0] == 0) return Tr("TERM is not set") + needs;
  if (!facts.Found) return Tr("no terminfo entry for TERM=") + Shown(term) + needs;
  if (!facts.CursorAddressing) return "TERM=" + Shown(term) + Tr(" cannot place the cursor, which the menu needs");
  return "";
}

std::string MenuTerminalProblem(const char* term) {
  TerminfoFacts facts;
  LoadTerminfo(term, nullptr, facts);
  return MenuTerminalProblem(term, facts);
}

Console* OpenTerminalConsole(const ScreenHandover* start, std::string* problem) {
  if (gTerminal != nullptr) return gTerminal;
  // What the terminal is comes first: nothing is written to one that
  // cannot carry the menu.
  const char* term = std::getenv("TERM");
  KeyDecoder keys;
  keys.SetFamily(KeyFamilyOf(term));
  TerminfoFacts facts;
  LoadTerminfo(term, &keys, facts);
  std::string why = MenuTerminalProblem(term, facts);
  int fd = why.empty() ? ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (why.empty() && fd < 0) why = Tr("no terminal to draw the menu on");
  if (!why.empty()) {
    if (problem != nullptr) *problem = why;
    return nullptr;
  }
  ScreenHandover handover;
  if (start == nullptr && ReadScreenHandover(handover)) start = &handover;
  TerminalOptions options;
  options.InFd = fd;
  options.OutFd = fd;
  options.TrueColour = TerminalTrueColour();
  options.TermName = term;
  options.Keys = &keys;
  options.EscWaitMs = EscWaitOf(std::getenv("ESCDELAY"));
  const char* tmux = std::getenv("TMUX");
  options.InsideTmux = tmux != nullptr && tmux[0] != 0;
  options.NoColour = NoColourAsked() || facts.Colours < 8;
  options.Colours = facts.Colours > 256 ? 256 : static_cast<int>(facts.Colours);
  options.StringQuestions = TakesStringQuestions(term);
  CursorColourForms(term, facts, options.CursorColourSet, options.CursorColourReset);
  options.TerminalCursorStyle = CursorStyleOfTerminal(term, facts);

  // SIGWINCH is caught before the console reads the terminal's size, so no
  // resize falls between the two.
  if (gWakePipe[0] < 0 && ::pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) gWakePipe[0] = gWakePipe[1] = -1;
  struct sigaction winch;
  std::memset(&winch, 0, sizeof winch);
  winch.sa_handler = OnWindowChange;
  sigemptyset(&winch.sa_mask);
  ::sigaction(SIGWINCH, &winch, nullptr);

  gSignalFd = fd;
  gTerminal = new TerminalConsole(options, start);
  gTerminal->PrepareRestoreString();  // now also for the signal handler
  if (const void* modes = gTerminal->SavedModes()) {
    std::memcpy(&gSignalTermios, modes, sizeof gSignalTermios);
    gSignalTermiosSaved = true;
  }

  std::atexit(CloseTerminalConsole);
  SetStopHook(CloseTerminalConsole);
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnFatalSignal;
  sa.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  for (int sig : kFatalSignals) ::sigaction(sig, &sa, nullptr);

  // Standard output on this same terminal passes through the grid, as DOS
  // console output did; redirected, it stays raw bytes.
  // (An open of /dev/tty reports /dev/tty's own device numbers, so the test
  // is whether descriptor 1 is the controlling terminal of this session.)
  if (StdoutIsTerminal() && ::tcgetsid(1) == ::getsid(0)) {
    SetOutputSink(TeletypeSink);
  }
  return gTerminal;
}

void CloseTerminalConsole() {
  if (gTerminal == nullptr) return;
  SetOutputSink(nullptr);
  gTerminal->Restore();
  for (int sig : kFatalSignals) ::signal(sig, SIG_DFL);
  gSignalFd = -1;
}
