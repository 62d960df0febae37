// PtySession: runs a program in a pseudo-terminal of a given size with a
// libvterm screen as the terminal on the outside, for end-to-end tests.
//
//   PtySession s;
//   ASSERT_TRUE(s.Start({MENU_BIN_DIR "/wendix"}, 25, 80, {"MENUCFG=/tmp/x.cfg"}));
//   ASSERT_TRUE(s.WaitForText("Quit", 3000)) << s.ScreenText();
//   s.SendKeys(kKeyDown);
//   PtyCell c = s.CellAt(3, 10);          // glyph and colours
//   int status; ASSERT_TRUE(s.WaitForExit(3000, status));
//
// The screen answers the program's queries as a terminal does (cursor
// position report, device attributes, DECRQSS): libvterm's replies go back
// to the program; as xterm, it can answer OSC 11 and OSC 12 "?" too, and
// keeps the cursor's colour (OSC 12, OSC 112) besides its style. Faint,
// conceal, overline, dotted and dashed underlines and the underline colour,
// which libvterm does not keep, are carried as the Controller's copy carries
// them (screen_copy/rendition_carrier.h). Output
// is read only inside the calls that wait (Pump, WaitFor…, WaitForExit),
// so the screen holds what had arrived by the last of them.
// The destructor ends the program (SIGKILL to its process group) if it still
// runs.
#pragma once
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "screen_copy/rendition_carrier.h"
#include "screen_copy/utf8_sanitizer.h"

struct VTerm;
struct VTermScreen;

// Keys as an xterm sends them.
constexpr char kKeyUp[] = "\x1b[A";
constexpr char kKeyDown[] = "\x1b[B";
constexpr char kKeyRight[] = "\x1b[C";
constexpr char kKeyLeft[] = "\x1b[D";
constexpr char kKeyEnter[] = "\r";
constexpr char kKeyEsc[] = "\x1b";
constexpr char kKeyF1[] = "\x1bOP";
constexpr char kKeyF2[] = "\x1bOQ";
constexpr char kKeyPgUp[] = "\x1b[5~";
constexpr char kKeyPgDn[] = "\x1b[6~";
constexpr char kKeyCtrlC[] = "\x03";
constexpr char kKeyF12[] = "\x1b[24~";

// One cell of the screen. Colours are as the program gave them: Kind 0 the
// terminal's default, 1 a palette index (Index), 2 RGB (R, G, B). The right
// half of a wide glyph is Width 0 and nothing else: it shows as its left
// half does.
struct PtyColour {
  int Kind = 0;
  int Index = 0;
  int R = 0, G = 0, B = 0;
  bool operator==(const PtyColour& o) const {
    return Kind == o.Kind && (Kind != 1 || Index == o.Index) &&
           (Kind != 2 || (R == o.R && G == o.G && B == o.B));
  }
  bool operator!=(const PtyColour& o) const { return !(*this == o); }
};

struct PtyCell {
  std::string Text;  // UTF-8 of the cell's characters; "" for an erased cell
  int Width = 1;     // 2 for a wide glyph, 0 for its second half
  int Underline = 0; // 0 none, 1 single, 2 double, 3 curly, 4 dotted, 5 dashed
  bool Bold = false, Faint = false, Italic = false, Blink = false, Reverse = false, Conceal = false,
       Strike = false, Overline = false;
  PtyColour Fg, Bg;
  PtyColour UnderlineColour;  // Kind 0: the text's
  bool operator==(const PtyCell& o) const {
    return Text == o.Text && Width == o.Width && Underline == o.Underline && Bold == o.Bold &&
           Faint == o.Faint && Italic == o.Italic && Blink == o.Blink && Reverse == o.Reverse &&
           Conceal == o.Conceal && Strike == o.Strike && Overline == o.Overline && Fg == o.Fg && Bg == o.Bg &&
           UnderlineColour == o.UnderlineColour;
  }
  bool operator!=(const PtyCell& o) const { return !(*this == o); }
};

class PtySession {
 public:
  PtySession();
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Starts argv[0] (a path; no PATH search) with argv[1..] in a new
  // pseudo-terminal of rows x cols, as its controlling terminal, with this
  // process's environment, TERM=xterm-256color, and `env` on top ("NAME=value"
  // adds or replaces, "NAME" alone removes). False when it cannot start.
  bool Start(const std::vector<std::string>& argv, int rows, int cols,
             const std::vector<std::string>& env = {});

  // Sends bytes to the program as typed keys.
  void SendKeys(const std::string& bytes);
  // Changes the terminal's size: the screen and the pseudo-terminal (the
  // program gets SIGWINCH).
  void Resize(int rows, int cols);

  // Reads whatever output comes within timeoutMs (at least one wait).
  void Pump(int timeoutMs);
  // Reads output until pred() holds or the deadline passes; pred is asked
  // after every read. True when it held.
  bool WaitFor(const std::function<bool()>& pred, int timeoutMs);
  // Waits until text (UTF-8) shows anywhere on the screen, within one row.
  bool WaitForText(const std::string& text, int timeoutMs);
  // Waits until no output has come for quietMs (or timeoutMs passed).
  bool WaitForQuiet(int quietMs, int timeoutMs);
  // Reads output until the program ends; status as waitpid gives it.
  bool WaitForExit(int timeoutMs, int& status);

  // Sends a signal to the program (its pid only).
  void Signal(int sig) const;
  pid_t Pid() const { return Child; }
  bool Running() const { return Child > 0 && !Exited; }
  // After WaitForExit: the peak resident memory of the program, or of a
  // child it waited for when that took more, in MiB.
  long PeakMb() const { return PeakKb / 1024; }

  int Rows() const { return RowCount; }
  int Cols() const { return ColCount; }
  // A row's text (UTF-8), trailing blanks removed.
  std::string RowText(int row) const;
  // All rows joined by "\n" (for failure messages).
  std::string ScreenText() const;
  PtyCell CellAt(int row, int col) const;
  // A cell as the user sees it: an erased cell reads as a blank one.
  PtyCell SeenAt(int row, int col) const;
  // Every cell as the user sees it, row by row.
  std::vector<PtyCell> SeenScreen() const;
  int CursorRow() const;
  int CursorCol() const;
  bool CursorVisible() const { return CursorShown; }
  bool AltScreen() const { return AltScreenOn; }
  // Every byte the program wrote, in order.
  const std::string& Output() const { return Bytes; }
  // The bells (BEL bytes that end no string control, such as an OSC's)
  // among the bytes written from offset `from` of Output() on.
  int BellsSince(size_t from) const;
  // The rows scrolled off the top into the scrollback, oldest first, as
  // RowText gives them.
  const std::vector<std::string>& ScrolledOff() const { return Scrollback; }
  // Whether the screen answers the program's queries (default: it does).
  void SetAnswering(bool on) { Answering = on; }
  // Before Start: the screen's own foreground and background (0xRRGGBB),
  // as a light or dark theme has them. Cells in them read as Kind 0.
  void SetDefaultColours(unsigned fg, unsigned bg) {
    DefaultsGiven = true;
    DefaultFg = fg;
    DefaultBg = bg;
  }
  // Before Start: which string questions the screen answers: DECRQSS for
  // the cursor style (libvterm's own answer; on by default) and OSC 11 and
  // OSC 12 "?" for the background and cursor colours (off by default). Off
  // both, it answers as rxvt-unicode does: DA1 and the cursor report only.
  void SetStringAnswers(bool style, bool colours) {
    AnswerStyle = style;
    AnswerColours = colours;
  }
  // Before Start: the user's cursor: its DECSCUSR style (1..6) and its own
  // colour (0xRRGGBB), which OSC 112 gives back.
  void SetUserCursor(int style, unsigned colour) {
    UserStyle = style;
    OwnCursorColour = colour;
  }
  // The cursor's style now, as DECSCUSR's Ps: 1/2 block, 3/4 underline, 5/6
  // bar, each blinking/steady (DECSCUSR 0 is a blinking block here, as in
  // xterm and rxvt-unicode).
  int CursorStyle() const;
  // The cursor's colour now (0xRRGGBB), as OSC 12 and OSC 112 left it;
  // kOtherCursorColour when OSC 12 named it in a form not read here.
  unsigned CursorColour() const { return CursorColourNow; }
  static constexpr unsigned kOtherCursorColour = 0xFFFFFFFFu;

 private:
  void Feed(const char* bytes, size_t n);
  bool ReadOnce(int timeoutMs);
  static void OnOutput(const char* bytes, size_t n, void* user);
  static int OnOsc(const char* command, size_t n, void* user);
  void Answer(const std::string& bytes);

  int Master = -1;
  pid_t Child = -1;
  bool Exited = false;
  int ExitStatus = 0;
  long PeakKb = 0;
  int RowCount = 0, ColCount = 0;
  bool CursorShown = true, AltScreenOn = false;
  bool Answering = true;
  bool DefaultsGiven = false;
  unsigned DefaultFg = 0, DefaultBg = 0;
  bool AnswerStyle = true, AnswerColours = false;
  int UserStyle = 0;                // 0: libvterm's own
  unsigned OwnCursorColour = 0;
  unsigned CursorColourNow = 0;
  int CursorShapeProp = 1;          // VTERM_PROP_CURSORSHAPE
  bool CursorBlinkProp = true;      // VTERM_PROP_CURSORBLINK
  std::vector<std::string> Scrollback;
  VTerm* Term = nullptr;
  VTermScreen* Screen = nullptr;
  std::string Bytes;
  // A read may end inside a character; libvterm would show its halves as
  // two U+FFFD, as no terminal does.
  Utf8Sanitizer Whole;
  std::string Clean;
  RenditionCarrier Carrier;
  std::string Carried;
  friend struct PtySessionCallbacks;
};

// The `env` of a start of the menu's programs: every variable of the tests'
// own environment that would steer them (the menu file and directory, the
// shell, colours, the Esc wait, an outer tmux, less, a wendix --shell the
// tests run in) removed, then
// `settings` on top.
std::vector<std::string> MenuTestEnv(const std::vector<std::string>& settings = {});

// Waits up to five seconds for the program to end and expects exit code 0;
// a failure shows the screen.
void ExpectCleanExit(PtySession& s);
