// The session around the user's shell (wendix --shell). The shell runs in
// the Controller's pseudo-terminal from its start to its end, in a session
// of its own; its output and its programs' goes to the user's terminal
// unchanged and into the screen copy, every key goes to it unchanged, as in
// the relay of terminal_session.h (kesto runs there once, before the shell
// starts, and its lines stand on the screen above the shell's first prompt).
//
// Where the menu runs. A terminal is the controlling terminal of one
// session, and the shell's terminal is the shell's; so grallo runs on a
// second pseudo-terminal of wendix's, the menu's own, of the same size.
// When the hot key comes, grallo starts there, handed the copy's screen:
// its output goes to the user's terminal but not into the copy (the window
// drawn and hidden again leaves the screen as the copy has it), and the
// user's keys go to it until it ends. Meanwhile the shell's terminal is not
// read: its output waits in the pseudo-terminal, and a program that writes
// waits with it, so nothing is lost; it goes on once the menu is gone and
// the modes the menu put back to the terminal's own are set again as the
// output had them (ScreenCopy::ModesAgain: the pen, a hidden cursor, mouse
// reports, bracketed paste). A size change reaches both terminals at once:
// the program redraws into the held output, the menu places its window
// again.
//
// The hot key (F12 unless the user names another) also hides the menu, as
// Quit does (grallo is told it in WENDIX_HIDE_KEY); as the first key after
// the one that showed the menu it also goes to the program, so that the key
// pressed twice reaches the program. A hot key inside a paste is text.
//
// Running an Item. The gate (platform/menu_note.h) tells grallo, as each key
// reaches it, whether the shell waits for a command (ShellWaits); when it
// does not, the Item is refused with a bell and the gate's line, and the
// menu stays. When it does, the command is typed in as keys: the line the
// user had begun cleared (Ctrl-E Ctrl-U for a line editor, the terminal's
// kill character for a shell that reads lines), the command, Enter, so that
// it enters the shell's history and `cd`, `export`, aliases and functions
// are the shell's own. Once that command has run and the shell waits again,
// the menu shows again over its output.
//
// After a program the shell ran, the terminal's modes are put back as
// after a command of the menu (the copy's tidy-up), before the shell sets
// those of its prompt: where the shell sends prompt marks, at the mark that
// the command ended; elsewhere when the shell has taken its terminal back,
// before any output that follows.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

#include "controller/terminal_session.h"
#include "platform/pty_pair.h"
#include "terminal/escape_tokenizer.h"
#include "terminal/key_decoder.h"

// The variable wendix sets in its shell's environment (to its own pid):
// a wendix --shell started where it is set starts no second session.
constexpr char kShellSessionVar[] = "WENDIX_SESSION";

// The key that shows the menu unless the user names another.
constexpr char kDefaultHotKey[] = "F12";

// ---- Prompt marks ----

// OSC 133 prompt marks in the shell's output (A: a prompt begins, B: the
// command line begins, C: the command runs, D: it has ended), read through
// the escape tokenizer, cut anywhere.
struct PromptMark {
  char Kind = 0;   // 'A', 'B', 'C' or 'D'
  size_t End = 0;  // where the mark ends in the bytes given
};

struct PromptMarks {
  EscapeTokenizer Reader;
  bool InOsc = false;   // an OSC string is being read
  char Body[5] = {};    // its first bytes
  int Length = 0;
  char Pending = 0;     // a mark ended by the ESC of a sequence not yet read

  // Appends the marks in bytes[0..n) to `out`, each where it and what it
  // runs into end (never inside a sequence). Text between sequences is
  // skipped over.
  void Find(const char* bytes, size_t n, std::vector<PromptMark>& out);
};

// ---- When the shell waits ----

// A shell without a line editor waits once its output has been quiet this
// long; one with an editor, once it has settled this long.
constexpr int kShellQuietMs = 150;
constexpr int kShellSettleMs = 30;

// What is known of the shell from its terminal and its output.
struct ShellWatch {
  pid_t Shell = -1;          // the shell's process group (its pid)
  bool Marked = false;       // the shell sends prompt marks
  char Mark = 0;             // the last mark seen
  bool EditorSeen = false;   // the shell has held its terminal out of canonical mode
  long long OutputAt = 0;    // when its output last came (ms)
};

// The shell's terminal as sampled: its foreground process group and
// whether it reads lines (canonical mode). A line editor seen is noted.
void NoteShellSample(ShellWatch& w, pid_t foreground, bool canonical);

// Whether the shell waits for a command at nowMs: its own group is in the
// foreground, no mark says a command runs, and either its line editor
// holds the terminal out of canonical mode or (a shell never seen with one)
// its output has been quiet for kShellQuietMs.
bool ShellWaits(const ShellWatch& w, pid_t foreground, bool canonical, long long nowMs);

// The bytes that clear the line the user had begun: Ctrl-E Ctrl-U where a
// line editor reads the keys (bash, zsh, fish: to the end, then the whole
// line killed), the terminal's kill character (VKILL, `killChar`) where the
// terminal reads the line; nothing when it has none (killChar 0 or
// _POSIX_VDISABLE).
std::string LineClearBytes(bool canonical, unsigned char killChar);

// ---- The session ----

class ShellSession : public TerminalSession {
 public:
  ~ShellSession() override;
  // Opens the session's terminal (TerminalSession::Open), the menu's and
  // the gate; hotKey shows the menu. False when one cannot be had; nothing
  // is changed then.
  bool Open(int inFd, int outFd, KeyCode hotKey);
  // Starts `program` as the interactive shell in the session's terminal,
  // with env. False when it cannot start.
  bool StartShell(const std::string& program, const std::vector<std::string>& env);
  bool ShellStarted() const { return Shell.Pid > 0; }

  // Relays the session until a menu is due: the hot key came, a command
  // typed in has run and the shell waits again, or ShowMenuSoon was asked.
  // False when the session has ended: the shell's wait status in `status`
  // when it ended (-1 otherwise: StopSignal, InputEnded or Failure says why).
  bool AwaitMenu(int& status);
  // The next AwaitMenu gives a menu at once.
  void ShowMenuSoon() { MenuSoon = true; }
  // Types command into the shell (blanks either side left out): the line
  // begun cleared, the command, Enter. False, typing nothing, when the
  // shell does not wait for a command (`why` says so) or the command holds a
  // control character, which the line editor would take for a key.
  bool TypeCommand(const std::string& command, std::string& why);
  // The shell's working directory, read now, or as it was last known.
  std::string ShellDirectory();

  // The menu (grallo) on the menu's terminal; kesto, before the shell
  // starts, as TerminalSession runs it.
  bool Run(ChildLaunch& launch, ChildRole role, int& status) override;
  // Ends the shell (and a menu) as a terminal that goes away, then puts the
  // user's terminal back.
  void Finish() override;
  // Before the shell starts, as TerminalSession shows it; then the screen
  // is the shell's, and the line reaches the user as the next menu's notice.
  void ShowLine(const std::string& line) override;

 private:
  enum class RelayEnd { kMenuDue, kMenuEnded, kShellEnded, kBroken };
  // Relays the shell (and the menu while it runs) until something ends.
  RelayEnd RelayShell(int& status);
  void PassShellOutput();
  void PassShellBytes(const char* bytes, size_t n);
  void PassMenuOutput();
  void DrainMenu();
  void PassKeys();
  void FlushMenuInput();
  // The keys typed after the menu's last key go to the shell.
  void TakeAhead();
  // Where the hot key is in Keys: the keys before it go to the shell.
  void FindHotKey(std::string& bytes);
  void Sample();
  void TidyAfterProgram();
  bool TypedCommandEnded(long long now);
  void UpdateGate();
  std::string RefusalLine(pid_t foreground) const;
  void EndMenu(int& status);
  void EndShell();
  int QueuedForShell() const;

  // The shell and what is known of it.
  struct ShellProcess {
    pid_t Pid = -1;
    bool Ended = false;
    int Status = 0;
    bool HungUp = false;        // no slave open any more
    pid_t Foreground = -1;      // as last sampled
    bool Canonical = true;
    bool ProgramRan = false;    // a program other than the shell had the terminal since the last tidy-up
    int Commands = 0;           // C marks seen
    bool CommandMarked = false; // a C mark since the last tidy-up
    long long Outputs = 0;      // reads of output, ever
    bool LineSent = false;      // a line end went in since the directory was read
    std::string Directory;      // as last read
  };
  // A command typed in from the menu, until the shell waits again.
  struct TypedCommand {
    enum class Phase { kNone, kSent, kBusy } At = Phase::kNone;
    int Commands = 0;           // C marks when it was typed
    long long Outputs = -1;     // output reads when it was seen read
    long long ReadAt = 0;       // when it was seen read
  };
  // The menu's terminal and the menu on it.
  struct MenuTerminal {
    PtyPair Pty;
    pid_t Pid = -1;
    std::string Input;          // keys not yet taken by its terminal
    bool FirstKey = true;       // no key has reached it yet
    bool PassHotKey = false;    // the hot key came as the first key: it goes on too
    int Gate = -1;              // the gate memfd
    bool GateOpen = false;
    std::string GateLine;
  };
  // The hot key in the keys.
  struct HotKeyReader {
    KeyDecoder Decoder;
    KeyCode Key = 0;
    bool Pasting = false;       // inside a bracketed paste: text
    long long PasteAt = 0;      // when its last keys came
    std::string PasteTail;      // its last bytes, where its end marker may begin
    bool Pressed = false;       // it came: a menu is due
    std::string Bytes;          // its bytes as they came
    std::string Held;           // a key cut between reads, waiting for its rest
    long long HeldAt = 0;
  };

  ShellProcess Shell;
  ShellWatch Watch;
  PromptMarks Marks;
  std::vector<PromptMark> Found;
  TypedCommand Typed;
  MenuTerminal Menu;
  HotKeyReader Hot;
  std::string Ahead;            // keys typed after the menu's last key, for the shell
  bool MenuSoon = false;
};
