// The terminal console: the menu's screen and keyboard on the process's
// controlling terminal (any whose terminfo entry can place the cursor:
// xterm, VTE, kitty, rxvt, the Linux console, tmux, screen ...).
//
// The grid of Cells is the video memory. Writes mark cells dirty; the console
// flushes them before it blocks in ReadKey, at the bell, and when it closes:
// one write() per batch, only the changed runs, cursor moves and colours only
// where they are needed. No alternate screen: the window is drawn over what
// the user's screen shows.
//
// Cursor shapes (SetCursorShape, start scan line x 256 + end scan line, with
// h = CharHeight() = 16; the menu sets bit 7 of both bytes, 8080h):
//   - bit 20h of the start byte: hidden (DECTCEM reset); A080h is hidden.
//   - shape class by the scan lines s..e of the cell:
//       s = 0 and e >= h-1                 full block      -> block
//       thick (4 x (e-s+1) > h), s = 0     upper half      -> bar
//       thick, s > 0                       lower half      -> underline
//       thin, e >= h-1                     bottom lines    -> block
//       thin, s < h/4                      top lines       -> bar
//       thin, otherwise                    middle lines    -> underline
//     so typing Command shows a block, Reference an underline, Comment a bar;
//   - thick (overwrite) is steady, thin (insert) is blinking (DECSCUSR 2/4/6
//     against 1/3/5);
//   - the starting shape kTerminalUserShape (0607h, the PC's default) is the
//     user's own cursor: DECSCUSR 0, the terminal's default style, shown.
//     RestoreCursor therefore gives the user back the cursor they had.
//
// Keys: xterm's CSI and SS3 forms, the forms of TERM's family (rxvt's) and
// of its terminfo entry, the second keys, ESC + key as Alt, UTF-8 as CP895
// (a character without a CP895 form rings the bell and is dropped). The Esc
// wait is ESCDELAY's, as in curses programs (50 ms when unset).
//
// The pointer: while the logic has it on (a menu window is up), the console
// has the terminal report the mouse (CSI ? 1002 h, buttons and drags, in
// the SGR form CSI ? 1006 h) and bracket pastes (CSI ? 2004 h); ReadKey
// gives kKeyMouse and kKeyPaste for them. A paste is read whole up to its
// end, whatever time that takes; its first line is kept (at most 255
// characters), the rest dropped. Reports and pastes that come while the
// pointer is off are dropped unseen. The modes go off again with the
// pointer, at the end and on a fatal signal.
//
// Keys typed before the console starts are kept for the menu (raw mode is
// set without flushing the input), as the PC's keyboard buffer keeps
// typeahead. The kitty keyboard protocol is not used, so the keypad's
// cursor keys come as the grey ones. Terminal answers (cursor position,
// DECRPM, DA1) are never keys; DA1 is asked behind the start-up questions
// and waited for at the end, so no late answer reaches the shell. The
// cursor is asked in DECXCPR's form, whose answer (CSI ? row ; col R) no
// key sends; the plain report (CSI row ; col R, also the bytes of Ctrl-F3)
// counts only until DA1 is answered, and when DA1 comes without a report
// the plain question follows, with DA1 behind it. The first frame never
// waits for the answer; teletype output and the user's cursor put back do
// (AwaitStartCursor, at most kCursorAnswerWaitMs in all), so text lands at
// the user's cursor. Should the terminal hang up, or poll() refuse to wait
// for it, ReadKey puts it back and ends the program (exit code 1).
//
// Size: a console that takes the terminal's size (TerminalOptions Rows and
// Cols 0) follows it. On SIGWINCH with a new size, ReadKey gives the grid
// that size (cells kept from the top left) and returns kKeySizeChanged; the
// next flush draws the whole screen. Any SIGWINCH draws the screen again,
// so a terminal that re-flowed or cut what it showed shows the grid again.
// A console of a set size keeps it, clipped to the terminal.
//
// Colours: PC attribute bits 0-3 foreground, 4-6 background, bit 7 bright
// background (never blink). PC colour numbers are mapped to ANSI ones (PC 1
// blue is ANSI 4, PC 4 red is ANSI 1, ...). With COLORTERM saying truecolor
// or 24bit the exact VGA palette goes out as 24-bit SGR; otherwise the 16
// ANSI colours (SGR 30-37, 90-97, 40-47, 100-107), but where the terminfo
// entry gives 256 colours or more the dark grey background (the span's) as
// xterm's colour 240, the PC's #555555 rather than a light bright black.
// With NO_COLOR set, or on a terminal whose entry gives fewer than 8
// colours, no colour at all: the terminal's own, with attributes for what
// the colours told, and the selected line in reverse (PlainPenOfAttr,
// MarkSelection). Every cell the program draws goes out in its colours;
// only cells never drawn, or put back as they were saved (RestoreCell), show
// their original form.
//
// Cursor colour: where the terminfo entry can set it and put it back (Cs,
// Cr: OSC 12 and OSC 112), the first time the cursor shows (the editors) it
// becomes white, so that it shows on the window's black whatever the
// terminal's default foreground; the terminal's own comes back on every way
// out, with the rest of the restore string (fatal signals included).
//
// The hidden cursor still goes where the logic puts it: screen readers and
// braille displays follow it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen_handover.h"
#include "screen/console.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_questions.h"
#include "terminal/terminal_renderer.h"
#include "terminal/terminfo_keys.h"

// The shape the console starts with: the user's own cursor (see above).
constexpr uint16_t kTerminalUserShape = 0x0607;

// How long, in all, output waits for the answer to the start's cursor
// question; then the bottom row stands for the user's cursor.
constexpr int kCursorAnswerWaitMs = 200;

// How a terminal console is set up. OpenTerminalConsole fills it for the
// controlling terminal; tests fill it for a pipe or a pseudo-terminal.
struct TerminalOptions {
  int InFd = -1;                       // keys and terminal replies come from here
  int OutFd = -1;                      // drawing goes here
  bool TrueColour = false;             // 24-bit VGA colours, else 16 ANSI colours
  bool SetUpTerminal = true;           // raw mode, Alt as ESC prefix (CSI ? 1036 h)
  bool AskCursor = true;               // CSI ? 6 n when there is no hand-over
  const char* TermName = nullptr;      // TERM: the key family and the terminfo entry's key forms
  const KeyDecoder* Keys = nullptr;    // a decoder set up already (then TermName is not read)
  int EscWaitMs = kEscWaitMs;          // a lone ESC is Esc after this long
  bool NoColour = false;               // the terminal's own colours, attributes instead
  int Rows = 0;                        // 0: the terminal's size (TIOCGWINSZ), else 25
  int Cols = 0;                        // 0: the terminal's size, else 80
  bool Colours256 = false;             // 256 colours: the dark grey background as xterm's 240
  std::string CursorColourSet;         // sets a cursor colour seen on black (OSC 12), empty: none
  std::string CursorColourReset;       // puts the terminal's own cursor colour back (OSC 112)
};

// The bytes that make the cursor white and that put the terminal's own
// cursor colour back, from the entry's Cs and Cr; both empty unless the
// entry has both in a known form (Cs with its one string parameter %p1%s;
// short; printable but for ESC and BEL).
void CursorColourBytes(const TerminfoFacts& entry, std::string& set, std::string& reset);

class TerminalConsole : public Console {
 public:
  // start: the starting screen handed over by the Controller (the size, the
  // cursor, the colour for rows scrolled in at the bottom, and every cell
  // both in its CP895/PC form, which the menu reads, and in its original
  // form, which is redrawn exactly when the cell is put back as it was
  // saved); copied here. nullptr: a blank grid of the terminal's size.
  TerminalConsole(const TerminalOptions& options, const ScreenHandover* start);
  ~TerminalConsole() override;

  int Rows() const override { return Screen.Rows; }
  int Cols() const override { return Screen.Cols; }
  Cell GetCell(int row, int col) const override;
  void SetCell(int row, int col, Cell cell) override;
  void ScrollUp(uint8_t attr) override;
  uint16_t GetCursor() const override;
  void MoveCursor(int row, int col) override;
  uint16_t GetCursorShape() const override { return Screen.Shape; }
  void SetCursorShape(uint16_t shape) override;
  KeyCode ReadKey() override;
  void Bell() override;
  uint8_t LastRowAttr() const override;
  bool TakeStartCursor(uint16_t& provisional, uint16_t& reported) override;
  bool CellIsOriginal(int row, int col) const override;
  void RestoreCell(int row, int col, Cell cell, bool original) override;
  void AwaitStartCursor() override;
  void SetPointerInput(bool on) override { PointerWanted = on; }
  MouseEvent LastMouse() const override { return Mouse; }
  PasteText LastPaste() const override { return Paste; }
  void MarkSelection(int row, int firstCol, int lastCol) override;

  // Sends every pending change in one write().
  void Flush();
  // Flushes and puts the terminal back as it was: colours, cursor style and
  // visibility, the Alt mode, the terminal modes; the cursor stays where the
  // logic left it. Idempotent.
  void Restore();

  // Builds the bytes that put the terminal back, and for the console in use
  // the copy the fatal-signal handler writes (it may only write() them).
  void PrepareRestoreString();
  // The terminal modes saved at start (a struct termios), or nullptr.
  const void* SavedModes() const { return TermiosSaved ? SavedTermios : nullptr; }
  TerminalScreen& ScreenState() { return Screen; }

 private:
  void ReadMore(int timeoutMs);
  void FlushWith(const char* tail);
  void AwaitAnswers(int timeoutMs);
  void HandleReply(const KeyDecode& d);
  void TakeReplies();
  bool NoteSizeChange();
  bool SizeChanged();
  void CollectPaste();

  TerminalOptions Options;
  TerminalScreen Screen;
  KeyDecoder Decoder;
  std::vector<uint8_t> Input;          // bytes read, not yet decoded
  std::vector<uint8_t> Output;         // the batch being built
  std::vector<uint8_t> RestoreString;
  bool TermiosSaved = false;
  unsigned char SavedTermios[64];      // struct termios, kept opaque here
  TerminalQuestions Questions;         // the cursor and the Alt mode (CSI ? 1036) asked at the start
  uint16_t ProvisionalCursor = 0;
  uint16_t ReportedCursor = 0;
  bool StartCursorTaken = false;
  bool StartCursorAwaited = false;     // AwaitStartCursor has waited once
  int AnswerWaitLeftMs = kCursorAnswerWaitMs;  // what is left of the wait for answers
  bool FollowSize = false;             // the grid takes the terminal's size
  bool ResizeDue = false;              // the terminal has a size the grid has not taken yet
  bool WholeScreenDue = false;         // the next flush draws the whole screen
  bool Restored = false;
  bool Closing = false;                // the last flush: no cursor colour set any more
  bool CursorColourOn = false;         // CursorColourSet sent, the reset in the restore string
  bool HasStart = false;
  uint8_t StartLastRowAttr = 0x07;
  long long LastInputMs = 0;           // when the last input byte arrived
  bool PointerWanted = false;          // the logic's wish: mouse reports and pastes on
  bool PointerShown = false;           // the modes as last sent
  MouseEvent Mouse;                    // behind the last kKeyMouse
  PasteText Paste;                     // behind the last kKeyPaste
};

// Why the terminal TERM names cannot carry the menu, as one line (TERM
// unset, no terminfo entry for it, or an entry without cursor addressing,
// as TERM=dumb); "" when it can. The facts are those of TERM's entry.
std::string MenuTerminalProblem(const char* term, const TerminfoFacts& facts);
std::string MenuTerminalProblem(const char* term);

// Opens the controlling terminal (/dev/tty) as the console: raw mode, Alt as
// an ESC prefix, colours by COLORTERM and NO_COLOR and the terminfo entry,
// keys by TERM's family and terminfo entry, the Esc wait by ESCDELAY; start
// is the starting screen, or nullptr to take the Controller's hand-over
// named by WENDIX_SCREEN when there is a valid one (else a blank grid).
// While standard output is that terminal, WriteOutput is routed into the
// grid as teletype output (messages and bells become part of the screen);
// redirected, it stays raw bytes.
// Registers the restore with atexit, for fatal signals and as the StopHook
// of the Runtime error stop. Returns nullptr, before anything is written to
// the terminal, when there is no terminal or it cannot carry the menu
// (MenuTerminalProblem); problem then holds the one line that says why.
Console* OpenTerminalConsole(const ScreenHandover* start, std::string* problem = nullptr);

// Flushes and puts the terminal back; the console stays usable as a grid
// but draws no more. Safe to call more than once.
void CloseTerminalConsole();
