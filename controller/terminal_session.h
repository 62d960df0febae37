// Children inside the Controller's own pseudo-terminal. Every byte they
// write goes to the user's terminal unchanged and, off that path, to the
// screen copy (a process of its own, screen_copy.h); every key goes to them
// unchanged; window size changes of the user's terminal reach the
// pseudo-terminal and the copy. After each command the terminal's modes
// are put back, so a command that crashed or left raw mode, a hidden
// cursor, the alternate screen or stranger modes does not break the menu;
// so is the user's cursor style where the output changed it (as the
// terminal answered DECRQSS at the start, else UserCursorStyle's way).
// Before each menu start: an open string control is ended, the answers to
// the command's late questions are taken out of the keys (up to the answer
// to a question of wendix's own) and never echoed, the menu starts with the
// signal characters and echo off (a late Ctrl-C can end only the command),
// the whole screen is drawn from the copy when the copy is not trusted, and
// the copy is handed to grallo (WENDIX_SCREEN). A menu killed by a signal,
// or ended because wendix is, leaves its window behind: the screen it was
// handed is drawn again. When standard input ends (end of file, or the
// terminal hangs up), the children get the keys read before, then are hung
// up as by a terminal that closes, and no further child starts.
#pragma once
#include <string>
#include <termios.h>

#include "controller/child_session.h"
#include "screen_copy/screen_copy.h"
#include "platform/pty_pair.h"
#include "platform/screen_handover.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_questions.h"

class TerminalSession : public ChildSession {
 public:
  ~TerminalSession() override;
  // Opens the pseudo-terminal at the size of the user's terminal (else 25 x
  // 80), makes the user's terminal raw and starts the copy. Inside tmux
  // the copy starts as the pane shows (tmux_seed.h); elsewhere, unless the
  // user's cursor reports itself at the top left, the user's screen is
  // pushed into the terminal's scrollback first, so that it is blank like
  // the copy. False when no pseudo-terminal or no hand-over memfd
  // (createHandover) can be had; nothing is changed then, the signals
  // included.
  bool Open(int inFd, int outFd, int (*createHandover)() = CreateScreenHandover);
  // Before Open: the session shows on the terminal's alternate screen
  // (blank, or painted as the tmux pane shows), and leaving it at the end
  // gives the user's screen back as it was, scrollback and cursor too.
  void UseAlternateScreen() { Alternate = true; }
  bool Run(ChildLaunch& launch, ChildRole role, int& status) override;
  int StopSignal() const override { return Stop; }
  bool InputEnded() const override { return Ended; }
  std::string Failure() const override;
  void Finish() override;
  // The line goes to the user's terminal and into the screen copy, as
  // children's output does, so that the menu is drawn over it.
  void ShowLine(const std::string& line) override;

 protected:
  // The relay's parts, which the session around the user's shell
  // (shell_session.h) shares.
  // Relays until pid ends (status) or the Controller is asked to end.
  bool Relay(pid_t pid, int& status);
  bool PassOutput();  // what the pseudo-terminal has; false when nothing
  void Drain();
  void PassInput();
  // Answers held from a child that reads lines (canonical mode), given to it
  // once it reads raw input, dropped when it ends.
  void HoldReplies();
  void ReleaseReplies();
  void FlushInput();
  void FollowSize();
  void EndChildren(pid_t pid, int& status);
  bool PrepareMenu(ChildLaunch& launch);
  // The screen as the copy has it, drawn whole first when the copy is not
  // trusted, handed to the menu's launch (WENDIX_SCREEN); false when no
  // screen can be had or handed over.
  bool HandOverScreen(ChildLaunch& launch);
  // CAN and ST to the terminal and the copy: a string control left open ends.
  void EndOpenString();
  // The inner terminal's unread input read back: answers dropped, keys kept.
  void TakePendingInput();
  // The keys a pseudo-terminal (by its master) holds unread, read back
  // without echo, the terminal's answers among them dropped.
  std::string ReadPendingInput(int master);
  // The terminal's answers among keys taken out of them.
  static void DropReplies(std::string& keys);
  bool AskOuterCursor(int& row, int& col);
  // The DECSCUSR style that gives the user's cursor back (UserCursorStyle).
  int UserStyle() const;
  // Takes the answers awaited (terminal_questions.h) out of the keys, in
  // the order they came. A reply begun but not ended is held back briefly
  // (Keys.Held). True when the cursor's report was taken (1-based row, col).
  bool TakeAnswers(int& row, int& col);
  void ClearOuterScreen(int rows);
  // The screen the last menu was handed drawn again, the cursor where it
  // was; then (lineOfItsOwn) a line of its own for what follows.
  void PutBackMenuScreen(bool lineOfItsOwn = true);
  void EndOfInput();
  bool InputTaken();

  // The user's terminal: its descriptors, its modes before raw mode, its
  // size (kept to the hand-over's limits) and the questions asked of it.
  struct OuterTerminal {
    int InFd = 0, OutFd = 1;
    bool Raw = false;
    struct termios Saved = {};
    int Rows = 25, Cols = 80;
    // The start's questions, whose answers are taken out of the keys while
    // they are due; after a command, the fence and the answers before it.
    TerminalQuestions Questions;
    bool Asked = false;        // the start's questions went out
    // What TERM tells: whether it takes the string questions (the cursor
    // style is asked), the user's style where it does not answer, the
    // cursor colour's reset.
    bool Strings = false;
    int TerminalStyle = -1;
    std::string ColourReset;
  };
  // The keys on their way to the children.
  struct KeyInput {
    std::string Input;        // read, not yet taken by the pseudo-terminal
    size_t Held = 0;          // the end of Input that waits to be told a reply or keys
    std::string HeldReplies;  // answers that wait for the child to read raw input
    long long At = 0;         // when the last keys came (ms)
    bool Open = true;         // standard input has not ended
    long long GoneAt = 0;     // when it ended (ms)
    long long QuietSince = 0; // since then, when every key had been read
  };
  // What the menus are handed.
  struct MenuHandover {
    int Fd = -1;              // the hand-over memfd
    HandoverScreen MenuScreen;  // what the last menu start was handed
  };

  OuterTerminal Outer;
  KeyInput Keys;
  ScreenCopy Copy;
  MenuHandover Handover;
  // The pseudo-terminal and the children in it.
  PtyPair Pty;
  struct termios InnerModes = {};
  int Stop = 0;
  bool Ended = false;             // the children were hung up: input had ended
  int RelayErrno = 0;             // the relay's poll() failed with this
  bool Finished = false;
  bool Alternate = false;         // UseAlternateScreen
  bool AfterCommand = false;      // a command ran since the last menu
};
