/*
 * Plays the outer terminal for a program run in a pseudo-terminal. Start sets up a libvterm screen
 * and forks the child; after that the waiting calls drain the master through ReadOnce, and
 * SendKeys does so too when the child's input is full. Feed records the raw bytes, then passes
 * them through the sanitiser and the rendition carrier to libvterm, whose callbacks update the
 * cursor, scrollback and colour fields and send replies back through Answer. No thread reads in
 * the background, so the query methods see the state left by the last read. Start has to succeed
 * before anything touches the screen.
 */
#include "tests/support/pty_session.h"

#include "screen_copy/char_widths.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include "common/cp895.h"
#include "common/original_cell.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because a negative timeout would make poll wait for ever. Part milliseconds are cut
// off, so 0.9 ms left already counts as expired.
int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// The default test has to come first: libvterm marks a default colour with a flag on top of its
// indexed or RGB form. So a background given through SetDefaultColours still reads as Kind 0, not
// as RGB.
PtyColour ColourOf(const VTermColor& c, bool isFg) {
  PtyColour out;
  if (isFg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return out;
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    out.Kind = 1;
    out.Index = c.indexed.idx;
  } else {
    out.Kind = 2;
    out.R = c.rgb.red;
    out.G = c.rgb.green;
    out.B = c.rgb.blue;
  }
  return out;
}

}  // namespace

// The functions libvterm calls while vterm_input_write runs. They are static members of a
// befriended struct so that plain function pointers can reach the session's private fields; user
// is the PtySession handed over in Start.
struct PtySessionCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* val, void* user) {
    PtySession* s = static_cast<PtySession*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) s->CursorShown = val->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) s->AltScreenOn = val->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) s->CursorShapeProp = val->number;
    if (prop == VTERM_PROP_CURSORBLINK) s->CursorBlinkProp = val->boolean != 0;
    return 1;
  }
  static int PushLine(int cols, const VTermScreenCell* cells, void* user) {
    PtySession* s = static_cast<PtySession*>(user);
    std::string line;
    size_t keep = 0;
    for (int c = 0; c < cols; ++c) {
      // libvterm puts -1 in the second column of a wide glyph; the glyph was already added from
      // its first column.
      if (cells[c].chars[0] == static_cast<uint32_t>(-1)) continue;
      if (cells[c].chars[0] == 0) {
        line += ' ';
        continue;
      }
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cells[c].chars[i] != 0; ++i) {
        AppendUtf8(line, cells[c].chars[i]);
      }
      keep = line.size();
    }
    // keep is the length after the last cell that held a character, so erased cells at the end go
    // while those between words stay as spaces.
    line.resize(keep);
    s->Scrollback.push_back(line);
    return 1;
  }
};

namespace {

// The slots are positional in libvterm's order: the fourth is settermprop, the seventh
// sb_pushline. With no sb_popline, the last, rows in Scrollback are not pulled back when the
// screen grows.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, &PtySessionCallbacks::SetTermProp, nullptr, nullptr,
    &PtySessionCallbacks::PushLine, nullptr};

}  // namespace

PtySession::PtySession() = default;

PtySession::~PtySession() {
  // forkpty makes the child a session leader, so its pid is also its group's number and the
  // negative pid reaches the whole group. Once WaitForExit has reaped the child the pid may belong
  // to another process, hence the Exited test. The wait below keeps a zombie from staying behind.
  if (Child > 0 && !Exited) {
    ::kill(-Child, SIGKILL);
    ::kill(Child, SIGKILL);
    int status = 0;
    while (::waitpid(Child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (Master >= 0) ::close(Master);
  if (Term != nullptr) vterm_free(Term);
}

void PtySession::OnOutput(const char* bytes, size_t n, void* user) {
  // A reply of the terminal (cursor position report, device attributes,
  // DECRQSS, each in one call) goes back to the program as input.
  PtySession* s = static_cast<PtySession*>(user);
  // ESC P opens a DCS string, the form of a DECRQSS reply. Cursor reports and device attributes
  // open with ESC [ and still pass.
  if (!s->AnswerStyle && n >= 2 && bytes[0] == 0x1B && bytes[1] == 'P') return;
  s->Answer(std::string(bytes, n));
}

// The one way back to the program for libvterm's replies and for the colour answers of OnOsc, so
// SetAnswering(false) silences both.
void PtySession::Answer(const std::string& bytes) {
  if (Master >= 0 && Answering) {
    ssize_t w = ::write(Master, bytes.data(), bytes.size());
    (void)w;
  }
}

namespace {

// 0xRRGGBB of "rgb:R/G/B" (1 to 4 hex digits a component), or
// kOtherCursorColour.
unsigned ReadRgb(const std::string& text) {
  unsigned parts[3] = {};
  size_t at = 4;
  if (text.compare(0, 4, "rgb:") != 0) return PtySession::kOtherCursorColour;
  for (int k = 0; k < 3; ++k) {
    size_t end = text.find_first_not_of("0123456789abcdefABCDEF", at);
    if (end == std::string::npos) end = text.size();
    const size_t digits = end - at;
    // Each component needs 1 to 4 digits, and the first two a slash behind them. "rgb:1/2/" fails
    // at the third, which has no digits. The limit also keeps stoul from throwing.
    if (digits < 1 || digits > 4 || (k < 2 && (end >= text.size() || text[end] != '/'))) {
      return PtySession::kOtherCursorColour;
    }
    const unsigned value = static_cast<unsigned>(std::stoul(text.substr(at, digits), nullptr, 16));
    // Scales by the largest value of that many digits: "8" gives 8 * 255 / 15 = 136 (0x88), and
    // "ffff" gives 255.
    parts[k] = value * 255 / ((1u << (4 * digits)) - 1);
    at = end + 1;
  }
  // The last component leaves at one past its end plus one, so anything trailing is refused. For
  // "rgb:ff/80/00", 12 characters long, at is 13.
  if (at != text.size() + 1) return PtySession::kOtherCursorColour;
  return parts[0] << 16 | parts[1] << 8 | parts[2];
}

// Doubles each byte to get 16 bits a component: 0x80 becomes 8080, which ReadRgb scales back to
// 0x80.
std::string RgbText(unsigned c) {
  char text[32];
  const unsigned r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
  std::snprintf(text, sizeof text, "rgb:%02x%02x/%02x%02x/%02x%02x", r, r, g, g, b, b);
  return text;
}

}  // namespace

int PtySession::OnOsc(const char* command, size_t n, void* user) {
  // OSC 11 and 12: a question answered as xterm does, or the cursor's
  // colour set; OSC 112: the cursor's own colour back.
  PtySession* s = static_cast<PtySession*>(user);
  const std::string text(command, n);
  if (text == "112") {
    s->CursorColourNow = s->OwnCursorColour;
  } else if (text == "11;?" || text == "12;?") {
    // The second character tells "11;?" from "12;?". The background is black unless
    // SetDefaultColours gave one. This branch must stay ahead of the "12;" one, which would take
    // the question mark for an unreadable colour.
    const unsigned colour = text[1] == '1' ? (s->DefaultsGiven ? s->DefaultBg : 0) : s->CursorColourNow;
    if (s->AnswerColours) s->Answer("\x1b]" + text.substr(0, 3) + RgbText(colour) + "\x1b\\");
  } else if (text.compare(0, 3, "12;") == 0) {
    s->CursorColourNow = ReadRgb(text.substr(3));
  }
  return 1;
}

int PtySession::CursorStyle() const {
  const int shape = CursorShapeProp == VTERM_PROP_CURSORSHAPE_UNDERLINE ? 1
                    : CursorShapeProp == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? 2
                                                                         : 0;
  // Styles come in pairs, blinking first: a blinking underline is 2 * 1 + 1 = 3, a steady bar 2 *
  // 2 + 2 = 6.
  return 2 * shape + (CursorBlinkProp ? 1 : 2);
}

bool PtySession::Start(const std::vector<std::string>& argv, int rows, int cols,
                       const std::vector<std::string>& env) {
  // argv[0] is the path to execute, so an empty list cannot start; a session runs one child only.
  if (argv.empty() || Child > 0) return false;
  RowCount = rows;
  ColCount = cols;
  Term = vterm_new(rows, cols);
  vterm_set_utf8(Term, 1);
  vterm_output_set_callback(Term, &PtySession::OnOutput, this);
  Screen = vterm_obtain_screen(Term);
  // Without the second buffer libvterm refuses the switch to the alternate screen, and AltScreen()
  // would stay false.
  vterm_screen_enable_altscreen(Screen, 1);
  vterm_screen_set_callbacks(Screen, &kScreenCallbacks, this);
  // Set before the reset below, which gives the pen these defaults.
  if (DefaultsGiven) {
    VTermColor fg, bg;
    vterm_color_rgb(&fg, DefaultFg >> 16, (DefaultFg >> 8) & 0xFF, DefaultFg & 0xFF);
    vterm_color_rgb(&bg, DefaultBg >> 16, (DefaultBg >> 8) & 0xFF, DefaultBg & 0xFF);
    vterm_state_set_default_colors(vterm_obtain_state(Term), &fg, &bg);
  }
  vterm_screen_reset(Screen, 1);
  static const VTermParserCallbacks kFallbacks = {nullptr, nullptr, nullptr, nullptr, &PtySession::OnOsc, nullptr, nullptr};
  vterm_screen_set_unrecognised_fallbacks(Screen, &kFallbacks, this);
  // Written after the reset, which puts the cursor style back to libvterm's own, and straight to
  // libvterm instead of through Feed, so Output() holds only what the program wrote.
  if (UserStyle > 0) {
    const std::string style = "\x1b[" + std::to_string(UserStyle) + " q";  // DECSCUSR
    vterm_input_write(Term, style.data(), style.size());
  }
  CursorColourNow = OwnCursorColour;

  // Everything the child needs is built before fork().
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) entries.emplace_back(*e);
  std::vector<std::string> changes = {"TERM=xterm-256color"};
  changes.insert(changes.end(), env.begin(), env.end());
  // Applied in order, so an entry of env can replace TERM. Matching includes the equals sign:
  // "TMUX" alone removes "TMUX=..." but leaves "TMUX_PANE=...", and having no value it adds
  // nothing.
  for (const std::string& change : changes) {
    std::string name = change.substr(0, change.find('='));
    for (size_t i = 0; i < entries.size();) {
      if (entries[i].compare(0, name.size() + 1, name + "=") == 0) {
        entries.erase(entries.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
    if (change.find('=') != std::string::npos) entries.push_back(change);
  }
  // These pointers lead into the strings of entries, which must not change from here until execve.
  // The same holds for argp and args.
  std::vector<char*> envp;
  for (std::string& e : entries) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& a : args) argp.push_back(&a[0]);
  argp.push_back(nullptr);

  struct winsize ws = {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  // The parent learns only whether the fork worked. When execve fails, Start still returns true
  // and the child ends with exit code 127.
  pid_t pid = ::forkpty(&Master, nullptr, nullptr, &ws);
  if (pid < 0) return false;
  if (pid == 0) {
    ::execve(argp[0], argp.data(), envp.data());
    ::_exit(127);
  }
  // The master is closed on exec so that children started later do not hold it open. It is
  // non-blocking because ReadOnce reads until EAGAIN and SendKeys pumps output when a write would
  // block.
  Child = pid;
  ::fcntl(Master, F_SETFD, FD_CLOEXEC);
  ::fcntl(Master, F_SETFL, ::fcntl(Master, F_GETFL) | O_NONBLOCK);
  return true;
}

// Returns once all bytes are written or a write fails for good, in which case the rest is dropped.
// The screen may change meanwhile, since a full input queue makes it read output.
void PtySession::SendKeys(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = ::write(Master, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        Pump(10);  // the program reads its input while we read its output
        continue;
      }
      return;
    }
    done += static_cast<size_t>(w);
  }
}

// RowCount and ColCount must match libvterm's size, as the text and cell loops run over them.
// Output still unread is interpreted at the new size.
void PtySession::Resize(int rows, int cols) {
  RowCount = rows;
  ColCount = cols;
  vterm_set_size(Term, rows, cols);
  struct winsize ws = {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(Master, TIOCSWINSZ, &ws);
}

void PtySession::Feed(const char* bytes, size_t n) {
  // The raw bytes are kept, so offsets for BellsSince count what the program wrote and not the
  // rewritten stream libvterm gets.
  Bytes.append(bytes, n);
  Whole.Apply(bytes, n, Clean);
  Carrier.Apply(Clean.data(), Clean.size(), Carried);
  vterm_input_write(Term, Carried.data(), Carried.size());
}

// True only when bytes came. The timeout bounds the wait for the first of them; then everything
// available is drained, so a program that writes steadily can hold the call longer.
bool PtySession::ReadOnce(int timeoutMs) {
  if (Master < 0) return false;
  struct pollfd p = {Master, POLLIN, 0};
  int r = ::poll(&p, 1, timeoutMs);
  if (r <= 0) return false;
  char buffer[65536];
  bool got = false;
  for (;;) {
    ssize_t n = ::read(Master, buffer, sizeof buffer);
    if (n > 0) {
      Feed(buffer, static_cast<size_t>(n));
      got = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EAGAIN, or EIO once the program and its children have gone
  }
  if (!got && (p.revents & (POLLHUP | POLLERR))) {
    // Nothing more can come; do not spin on a hung-up terminal.
    struct timespec pause = {0, 2000000};
    ::nanosleep(&pause, nullptr);
  }
  return got;
}

void PtySession::Pump(int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  do {
    ReadOnce(MsLeft(deadline));
  } while (MsLeft(deadline) > 0);
}

bool PtySession::WaitFor(const std::function<bool()>& pred, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    // Takes what has already arrived before asking, so even a timeout of 0 judges the current
    // screen.
    ReadOnce(0);
    if (pred()) return true;
    int left = MsLeft(deadline);
    if (left == 0) return false;
    // Waits in slices of at most 20 ms, so a predicate that depends on something other than
    // output, such as a file, is still asked again.
    ReadOnce(left < 20 ? left : 20);
  }
}

// Rows come from RowText without their erased tail, so a text ending in spaces is not found where
// those cells were merely erased.
bool PtySession::WaitForText(const std::string& text, int timeoutMs) {
  return WaitFor(
      [&] {
        for (int r = 0; r < RowCount; ++r) {
          if (RowText(r).find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeoutMs);
}

bool PtySession::WaitForQuiet(int quietMs, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (MsLeft(deadline) > 0) {
    // Any output starts the quiet period afresh, but the deadline cuts it short: with quietMs 200
    // and timeoutMs 1000, output at 900 ms leaves a wait of 100 ms, and silence through it returns
    // true.
    int wait = MsLeft(deadline) < quietMs ? MsLeft(deadline) : quietMs;
    if (!ReadOnce(wait)) return true;
  }
  return false;
}

bool PtySession::WaitForExit(int timeoutMs, int& status) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!Exited) {
    int st = 0;
    struct rusage usage = {};
    // wait4 rather than waitpid, for the peak memory. It reaps the child, so the result is stored
    // and a later call returns it without waiting again. Checking before the deadline lets a
    // timeout of 0 notice an ended program.
    pid_t r = ::wait4(Child, &st, WNOHANG, &usage);
    if (r == Child) {
      Exited = true;
      ExitStatus = st;
      PeakKb = usage.ru_maxrss;
      break;
    }
    if (MsLeft(deadline) == 0) return false;
    // Reading must go on while waiting: a child blocked on a full terminal buffer would never
    // exit.
    ReadOnce(10);
  }
  // What the program wrote just before it ended.
  while (ReadOnce(0)) {
  }
  status = ExitStatus;
  return true;
}

void PtySession::Signal(int sig) const {
  if (Child > 0 && !Exited) ::kill(Child, sig);
}

std::string PtySession::RowText(int row) const {
  std::string out;
  size_t keep = 0;
  for (int c = 0; c < ColCount; ++c) {
    VTermScreenCell cell;
    if (!vterm_screen_get_cell(Screen, VTermPos{row, c}, &cell)) continue;
    if (cell.chars[0] == static_cast<uint32_t>(-1)) continue;  // second half of a wide glyph
    if (cell.chars[0] == 0) {
      out += ' ';
      continue;
    }
    TakeStandIns(cell.chars, VTERM_MAX_CHARS_PER_CELL);
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      AppendUtf8(out, cell.chars[i]);
    }
    // As in PushLine, marks the end of the last cell with a character: "a", erased, "b", erased
    // gives "a b".
    keep = out.size();
  }
  out.resize(keep);
  return out;
}

std::string PtySession::ScreenText() const {
  std::string out;
  for (int r = 0; r < RowCount; ++r) {
    out += RowText(r);
    out += '\n';
  }
  return out;
}

PtyCell PtySession::CellAt(int row, int col) const {
  PtyCell out;
  VTermScreenCell cell;
  if (!vterm_screen_get_cell(Screen, VTermPos{row, col}, &cell)) return out;
  if (cell.chars[0] == static_cast<uint32_t>(-1)) {
    out.Width = 0;  // shown with the left half, in its rendition
    return out;
  }
  out.Width = cell.width;
  TakeStandIns(cell.chars, VTERM_MAX_CHARS_PER_CELL);  // the sanitiser gives libvterm today's widths
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) AppendUtf8(out.Text, cell.chars[i]);
  // The cell's font number is the key to the attributes libvterm does not keep; faint, conceal,
  // overline and the underline colour come from there, the others from the cell itself.
  const CarriedPen& carried = Carrier.OfFont(cell.attrs.font);
  // The carried kind counts only where libvterm shows a single underline: single with a carried 4
  // reads as dotted, while no underline stays 0 whatever was carried.
  out.Underline = cell.attrs.underline == kUnderlineSingle && carried.Underline != 0 ? carried.Underline
                                                                                    : cell.attrs.underline;
  out.Bold = cell.attrs.bold;
  out.Faint = (carried.Style & kStyleFaint) != 0;
  out.Italic = cell.attrs.italic;
  out.Blink = cell.attrs.blink;
  out.Reverse = cell.attrs.reverse;
  out.Conceal = (carried.Style & kStyleConceal) != 0;
  out.Strike = cell.attrs.strike;
  out.Overline = (carried.Style & kStyleOverline) != 0;
  out.Fg = ColourOf(cell.fg, true);
  out.Bg = ColourOf(cell.bg, false);
  const CellColour& u = carried.UnderlineColour;
  out.UnderlineColour.Kind = u.Kind;
  out.UnderlineColour.Index = u.Kind == kColourIndexed ? u.Value[0] : 0;
  if (u.Kind == kColourRgb) {
    out.UnderlineColour.R = u.Value[0];
    out.UnderlineColour.G = u.Value[1];
    out.UnderlineColour.B = u.Value[2];
  }
  return out;
}

PtyCell PtySession::SeenAt(int row, int col) const {
  PtyCell c = CellAt(row, col);
  // Lets a comparison treat an erased cell and a written space alike. The right half of a wide
  // glyph keeps its empty text.
  if (c.Text.empty() && c.Width != 0) c.Text = " ";
  return c;
}

std::vector<PtyCell> PtySession::SeenScreen() const {
  std::vector<PtyCell> cells;
  for (int r = 0; r < RowCount; ++r) {
    // Cell (r, c) lands at r * ColCount + c: on 80 columns, row 2, column 5 is element 165.
    for (int c = 0; c < ColCount; ++c) cells.push_back(SeenAt(r, c));
  }
  return cells;
}

int PtySession::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(Term), &pos);
  return pos.row;
}

int PtySession::CursorCol() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(Term), &pos);
  return pos.col;
}

// Scanning begins outside any string, so from should not point into the middle of one. In ESC ]
// 0;t BEL BEL the first BEL ends the OSC and only the second counts.
int PtySession::BellsSince(size_t from) const {
  int bells = 0;
  bool inString = false;  // inside OSC, DCS, APC, PM or SOS
  for (size_t i = from; i < Bytes.size(); ++i) {
    const char c = Bytes[i];
    if (c == '\x1b' && i + 1 < Bytes.size()) {
      const char next = Bytes[i + 1];
      if (next == ']' || next == 'P' || next == '_' || next == '^' || next == 'X') inString = true;
      if (next == '\\') inString = false;  // ST
      ++i;
      continue;
    }
    if (c == '\a') {
      if (!inString) ++bells;
      inString = false;
    }
  }
  return bells;
}

std::vector<std::string> MenuTestEnv(const std::vector<std::string>& settings) {
  // Bare names make Start remove the variables. The settings follow them, so a test can still set
  // one of these itself.
  std::vector<std::string> env = {"MENUCFG",  "MenuCfg",  "TMP",  "GRALLO",    "WENDIXDIR", "COMSPEC", "COLORTERM",
                                  "NO_COLOR", "ESCDELAY", "TMUX", "TMUX_PANE", "LESS",      "LESSOPEN",
                                  "WENDIX_SESSION", "WENDIX_HOT_KEY"};
  env.insert(env.end(), settings.begin(), settings.end());
  return env;
}

// A failed ASSERT leaves only this function, and the calling test goes on. A program killed by a
// signal fails at WIFEXITED, with the raw status shown.
void ExpectCleanExit(PtySession& s) {
  int status = -1;
  ASSERT_TRUE(s.WaitForExit(5000, status)) << s.ScreenText();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
