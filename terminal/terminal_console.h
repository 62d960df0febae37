// The terminal console: the menu's screen and keyboard on the process's
// controlling terminal (any whose terminfo entry can place the cursor). How
// it draws, reads keys, follows the size and puts the terminal back is told
// in docs/terminal-console.md.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen_handover.h"
#include "screen/console.h"
#include "terminal/key_decoder.h"
#include "terminal/paste_reader.h"
#include "terminal/terminal_questions.h"
#include "terminal/terminal_renderer.h"
#include "terminal/terminfo_keys.h"

// The shape the console starts with: the user's own cursor (shown, in the
// terminal's style; UserCursorStyle once the console changed it), which
// RestoreCursor gives back.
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
  bool InsideTmux = false;             // TMUX set: Alt as ESC prefix asked of the terminal
                                       // outside too (tmux passthrough)
  bool AskCursor = true;               // CSI ? 6 n when there is no hand-over
  const char* TermName = nullptr;      // TERM: the key family and the terminfo entry's key forms
  const KeyDecoder* Keys = nullptr;    // a decoder set up already (then TermName is not read)
  int EscWaitMs = kEscWaitMs;          // a lone ESC is Esc after this long
  bool NoColour = false;               // the terminal's own colours, attributes instead
  int Rows = 0;                        // 0: the terminal's size (TIOCGWINSZ), else 25
  int Cols = 0;                        // 0: the terminal's size, else 80
  int Colours = 16;                    // the terminal's colours (terminfo): 256 and more, the
                                       // dark grey background as xterm's 240; under 16, no
                                       // bright backgrounds (PenOfAttr)
  bool StringQuestions = false;        // the terminal reads OSC and DCS strings (TakesStringQuestions):
                                       // its cursor style, and where the cursor colour is set its
                                       // background and cursor colour, are asked
  std::string CursorColourSet;         // OSC 12 with "%p1%s" where the colour goes, empty: the
                                       // cursor colour is left alone (CursorColourForms)
  std::string CursorColourReset;       // OSC 112: the terminal's own cursor colour back
  int TerminalCursorStyle = -1;        // the user's style where DECRQSS is not answered, -1: none
                                       // (CursorStyleOfTerminal)
};

// How the cursor colour is set and put back on the terminal TERM names: the
// setting (OSC 12 with "%p1%s" where the colour goes) and the reset (OSC
// 112), from the entry's Cs and Cr where it has both in a known form (Cs
// with its one string parameter %p1%s; short; printable but for ESC and
// BEL); where TERM is rxvt-unicode's, whose entry lists neither but which
// takes OSC 12, the plain OSC 12 and OSC 112. Both empty: the colour is
// left alone.
void CursorColourForms(const char* term, const TerminfoFacts& entry, std::string& set, std::string& reset);
// The cursor colour the editors show: one no default theme has for its
// background, amber (rgb:ff/aa/00), seen on the window's black and over its
// letters both as xterm draws them under a block cursor (in the cell's
// background) and as rxvt-unicode does (in the cell's foreground); azure
// (rgb:00/aa/ff) where the terminal has answered that its background is
// near amber.
std::string CursorColourFor(const TerminalQuestions& answers);
// The setting form with colour (an X colour name, such as rgb:ff/aa/00) in its place.
std::string CursorColourBytes(const std::string& form, const std::string& colour);
// The bytes that give the terminal its own cursor colour back: the colour
// it answered to OSC 12 "?" set again (rgb:RRRR/GGGG/BBBB), else the reset.
std::string CursorColourBack(const std::string& form, const std::string& reset, const TerminalQuestions& answers);

// The DECSCUSR style that stands for the user's cursor where the terminal
// does not answer DECRQSS: the entry's Se when it is a DECSCUSR (CSI Ps SP
// q); where TERM is rxvt-unicode's, whose entry has no Se, its own steady
// block (2; it reads DECSCUSR 0 as a blinking block); else -1.
int CursorStyleOfTerminal(const char* term, const TerminfoFacts& entry);
// The DECSCUSR style that gives the user's cursor back: the terminal's
// answer to DECRQSS where it gave one, else terminalStyle
// (CursorStyleOfTerminal), else 0 (the terminal's default style).
int UserCursorStyle(const TerminalQuestions& answers, int terminalStyle);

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
  void PrintCell(int row, int col, Cell cell) override;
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
  // Flushes and puts the terminal back as it was: colours, cursor style
  // (only when the console changed it), colour and visibility, the Alt
  // mode, the terminal modes; the cursor stays where the logic left it.
  // Idempotent.
  void Restore();

  // Builds the bytes that put the terminal back, and for the console in use
  // the copy the fatal-signal handler writes (it may only write() them).
  void PrepareRestoreString();
  // The terminal modes saved at start (a struct termios), or nullptr.
  const void* SavedModes() const { return TermiosSaved ? SavedTermios : nullptr; }
  TerminalScreen& ScreenState() { return Screen; }

 private:
  bool ReadMore(int timeoutMs);
  long long QuietMs(int boundMs);
  void FlushWith(const char* tail);
  void AwaitAnswers(int timeoutMs);
  KeyDecode DecodeInput(size_t at, int elapsedMs) const;
  void HandleReply(const KeyDecode& d, const uint8_t* bytes);
  void TakeReplies();
  bool NoteSizeChange();
  bool SizeChanged();

  TerminalOptions Options;
  TerminalScreen Screen;
  KeyDecoder Decoder;
  std::vector<uint8_t> Input;          // bytes read, not yet decoded
  std::vector<uint8_t> Output;         // the batch being built
  std::vector<uint8_t> RestoreString;
  bool TermiosSaved = false;
  unsigned char SavedTermios[64];      // struct termios, kept opaque here
  TerminalQuestions Questions;         // the cursor, the Alt mode (CSI ? 1036), the cursor style and
                                       // colours asked at the start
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
  bool StyleInRestore = false;         // the user's cursor style is in the restore string
  bool HasStart = false;
  uint8_t StartLastRowAttr = 0x07;
  long long LastInputMs = 0;           // when the last input byte arrived
  bool PointerWanted = false;          // the logic's wish: mouse reports and pastes on
  bool PointerShown = false;           // the modes as last sent
  MouseEvent Mouse;                    // behind the last kKeyMouse
  PasteText Paste;                     // behind the last kKeyPaste
  PasteReader Pasting;                 // the paste being read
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
