// The note that kesto and grallo leave for the Controller about the menu's
// file: which file was loaded and in what encoding, the first error that
// keeps it from loading, and the file F2 saved. The note is a memfd of the
// Controller's, named "wendix-menu-note", whose descriptor number kesto and
// grallo find in WENDIX_MENU_NOTE. Started by any other caller they find
// no such descriptor and write nothing.
//
// The other way, the Controller hands the next grallo lines of its own
// that the user must read (why the menu shown is not the one asked for) in
// WENDIX_NOTICE; grallo shows them over the screen until the first key. It
// also tells grallo what F2 may do: WENDIX_SAVE_REFUSED holds the lines F2
// shows, with a bell, instead of saving (the menu shown is not the one of
// the file F2 would replace, which failed to load); WENDIX_KEEP_OLD names
// the file whose old contents F2 keeps as FILE~ before it first replaces it
// in this run of the Controller. Lines are divided by LF.
//
// Started around the user's shell (wendix --shell), grallo also finds the
// Controller's gate: a memfd of that name ("wendix-shell-gate") whose
// descriptor number is in WENDIX_SHELL_GATE. Its first byte is '1' while an
// Item may run (the shell waits for a command, which the Controller types
// in), '0' while it may not, and the one line that says why follows it
// (UTF-8, at most kShellGateLine bytes). WENDIX_HIDE_KEY holds the KeyCode
// (four hex digits) of the key that showed the menu: in the menu it hides
// the window as Quit does.
//
// A record is fields divided by tabs and ended by a zero byte (a path, the
// last field, may hold any other byte):
//   loaded ENCODING PATH   kesto loaded the file at PATH (host form; empty
//                          for standard input)
//   default                kesto found no file and set the empty menu
//   error LINE TEXT        the first error of the load, at the file's LINE
//                          (0 when it has none), in English
//   named                  the file loaded is the one named with "&"
//   missing WHY PATH       a file named with "&" (PATH, host form) could not
//                          be loaded: WHY, in English
//   saved ENCODING PATH    F2 wrote the menu to PATH
#pragma once
#include <string>
#include <vector>

constexpr char kMenuNoteVar[] = "WENDIX_MENU_NOTE";
constexpr char kMenuNoteName[] = "wendix-menu-note";
constexpr char kMenuNoticeVar[] = "WENDIX_NOTICE";
constexpr char kSaveRefusedVar[] = "WENDIX_SAVE_REFUSED";
constexpr char kKeepOldVar[] = "WENDIX_KEEP_OLD";
constexpr char kShellGateVar[] = "WENDIX_SHELL_GATE";
constexpr char kShellGateName[] = "wendix-shell-gate";
constexpr char kHideKeyVar[] = "WENDIX_HIDE_KEY";
constexpr size_t kShellGateLine = 255;

// ---- kesto and grallo ----

// Appends one record of the given fields to the note; nothing when the
// environment names no note descriptor (a number whose descriptor is the
// Controller's memfd of that name).
void WriteMenuNote(const std::vector<std::string>& fields);

// ---- The Controller ----

// A new, empty note (a memfd, closed on exec); -1 when none can be had.
int CreateMenuNote();

// Empties the note before a child starts.
void ClearMenuNote(int fd);

// The records a child left, each as its fields. A record is split at its
// first tabs only, into at most maxFields fields, so that a path stays whole.
std::vector<std::vector<std::string>> ReadMenuNote(int fd, size_t maxFields = 3);

// ---- The Controller's line for the menu ----

// The lines WENDIX_NOTICE holds (UTF-8), empty when it is not set.
std::string ControllerNotice();

// What F2 may do, as the Controller says: the lines it shows instead of
// saving (empty: it saves), and the file whose old contents it keeps first
// (host form; empty: none).
std::string ControllerSaveRefusal();
std::string ControllerKeepOld();

// ---- Around the user's shell ----

// grallo: whether the Controller's gate is given (the menu shows over the
// user's shell); the line that refuses an Item now, empty while one may
// run (also without a gate); the KeyCode of the key that hides the menu, 0
// when none is named.
bool MenuOverShell();
std::string ShellRunRefusal();
uint16_t ControllerHideKey();

// The Controller: a new gate (a memfd, closed on exec, an Item refused
// until it is opened); -1 when none can be had. SetShellGate opens it, or
// closes it with the line `why`.
int CreateShellGate();
void SetShellGate(int fd, bool mayRun, const std::string& why);
