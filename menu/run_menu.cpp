// The key loop: the main program's run, the dispatch of one key, the moves of
// the selection (by keys and by the mouse), and what follows a chosen Item
// (the composition's echo and the MoveKey's step).
#include "menu/run_menu.h"

#include <string>

#include "common/cp895.h"
#include "menu/compose_command.h"
#include "menu/item_editor.h"
#include "menu/move_resize_window.h"
#include "menu/save_configuration.h"
#include "platform/menu_note.h"
#include "platform/messages.h"
#include "platform/start_up.h"
#include "platform/std_output.h"
#include "screen/key_codes.h"
#include "screen/screen_access.h"
#include "window/help_screen.h"
#include "window/window_geometry.h"
#include "window/window_image.h"
#include "window/window_notice.h"

namespace {

// A left click under way: the line pressed (0: none), and whether its
// release there runs it (it was the selected line already, JustExec is
// set, or it is the QuitRow).
struct Click {
  int Line = 0;
  bool Runs = false;
};

// The steps below, in the order of this file.
void ShowControllerNotice();
bool RunRefused();
KeyCode ReadKeyOnSelection();
bool DispatchKey(KeyCode key, ItemEditor& editor, Click& click);
bool ActOnMouse(const MouseEvent& m, Click& click);
void MoveCurrent(int delta);
bool SelectByHotKey(KeyCode key);
void SelectLine(int line);
void PutCurrentRowMarkers(bool on);
void EchoCommand(const Composition& c);

}  // namespace

// ---- A run ------------------------------------------------------------------

// The window started, the key loop, then "/C " before CommandLine (cut at 255).
void RunMenuProgram() {
  StartMenuWindow();
  RunMenu();
  PutCommandSwitch(Block());
}

void PutCommandSwitch(MenuBlock& b) {
  Text line = MakeText("/C ");
  AppendBytes(line, b.CommandLine, b.CommandLineLen);  // cut at 255
  b.CommandLineLen = line.Len;
  for (int k = 0; k < line.Len; ++k) b.CommandLine[k] = line.Chars[k];
}

// The window shown, keys dispatched until one ends the loop, the window
// hidden; then End for the QuitRow, or the Items back and the command composed.
void RunMenu() {
  ShowWindow();
  ShowControllerNotice();
  ItemEditor editor;  // the editor's state lasts from one edit to the next
  Click click;
  // Over the user's shell, the key that showed the menu hides it as Quit does.
  const KeyCode hideKey = ControllerHideKey();
  bool hidden = false;
  bool leaveLoop = false;
  while (!leaveLoop) {
    const KeyCode key = ReadKeyOnSelection();
    ClearNotice();  // a notice lasts until the next key, which then acts as ever
    if (hideKey != 0 && key == hideKey) {
      hidden = true;
      break;
    }
    leaveLoop = DispatchKey(key, editor, click);
    if (leaveLoop && CurrentIsItem() && RunRefused()) leaveLoop = false;
  }
  HideWindow();
  MenuBlock& b = Block();
  if (hidden || !CurrentIsItem()) {  // the QuitRow, also standing for an Item not shown
    b.Flag |= kEnd;
    return;
  }
  ImageToBlock();
  ComposeCurrentItem();
}

namespace {

// The Controller's lines for the user (why this menu and not the one asked
// for), shown over the screen until the first key.
void ShowControllerNotice() {
  const std::string lines = ControllerNotice();
  if (lines.empty()) return;
  ShowNotice(NoticeFromUtf8(lines));
}

// Over the user's shell an Item runs only while the shell waits for a
// command: otherwise a bell and the Controller's line why, and the menu
// stays. True when it was refused.
bool RunRefused() {
  const std::string why = ShellRunRefusal();
  if (why.empty()) return false;
  Beep();
  ShowNotice(NoticeFromUtf8(why));
  return true;
}

// ---- One key ----------------------------------------------------------------

// A key of the main loop, read while the hidden cursor stands on the current
// line's marker cell and the console knows the selected line's cells, so
// that screen readers and braille displays follow the selection. The cursor
// is put back after, where messages and the editor expect it.
KeyCode ReadKeyOnSelection() {
  const int line = CurrentRow();
  const uint16_t cursor = ReadCursor();
  const uint16_t startCursor = gScreenInfo.SavedCursorPos;
  SetCursor(static_cast<uint8_t>(ScreenColOf(0)), static_cast<uint8_t>(ScreenRowOf(line)));
  MarkSelection(ScreenRowOf(line), ScreenColOf(-1), ScreenColOf(gPlacement.ShownHSize + 2));
  const KeyCode key = ReadKey();
  MarkSelection(-1, 0, 0);
  // The terminal's late answer to the start's cursor question corrects the
  // cursor that was only guessed.
  const uint16_t back = cursor == startCursor ? gScreenInfo.SavedCursorPos : cursor;
  SetCursor(back & 0xFF, back >> 8);
  return key;
}

// Acts on one key of the main loop; returns true when the loop is to end.
// Keys without a row here go to the editor on an Item row, else beep; a
// paste goes there too and is typed.
bool DispatchKey(KeyCode key, ItemEditor& editor, Click& click) {
  MenuBlock& b = Block();
  if (key == kKeyMouse) return ActOnMouse(LastMouse(), click);
  click = Click{};  // any other key comes between a press and its release
  switch (key) {
    case kKeyUp:
      MoveCurrent(-1);
      return false;
    case kKeyDown:
      MoveCurrent(+1);
      return false;
    case kKeyEnter:
    case kKeyPadEnter:
      return true;
    case kKeyEsc:
      // A look behind the window until any key, which does nothing else; a
      // size change meanwhile places the window again, and the look goes on.
      PutWindowArea(gWindowBackground);
      while (ReadKey() == kKeySizeChanged) {
        ShowWindowAgain();
        PutWindowArea(gWindowBackground);
      }
      PutWindowArea(gWindowImage);
      return false;
    case kKeySizeChanged:
      ShowWindowAgain();
      return false;
    case kKeyF1:
      HideWindow();
      b.Flag ^= kHelp;
      ShowWindow();
      return false;
    case kKeyShiftF1:
      if (b.Flag & kTalk) {
        HideWindow();
        EditHelpScreen(gScreenCopy);
        ShowWindow();
      }
      return false;
    case kKeyF2:
      SaveConfiguration();
      return false;
    case kKeyCtrlF5:
      MoveResizeWindow();
      return false;
    case kKeyPgUp:
      b.Flag |= kJustExec;
      RecolourWindow();
      return false;
    case kKeyPgDn:
      b.Flag &= static_cast<uint8_t>(~kJustExec);
      RecolourWindow();
      return false;
    default:
      break;
  }
  if (key >= kKeyAltQ && key <= kKeyAltM) return SelectByHotKey(key);
  if (CurrentIsItem()) {
    EditItem(editor, key);
  } else {
    Beep();
  }
  return false;
}

// ---- The mouse --------------------------------------------------------------

// The wheel moves the selection; a left press on a line selects it and its
// release on the same line runs it when it was selected before (so a
// second click, or a double click, runs it), under JustExec, and always on
// the QuitRow; a press on the frame drags the window. A click with Shift
// (or another modifier) is the terminal's, for selecting text: nothing
// happens. Returns true when the loop is to end.
bool ActOnMouse(const MouseEvent& m, Click& click) {
  if (m.Modified) return false;
  if (m.Kind == MouseKind::kWheelUp || m.Kind == MouseKind::kWheelDown) {
    MoveCurrent(m.Kind == MouseKind::kWheelUp ? -1 : +1);
    return false;
  }
  MenuBlock& b = Block();
  // The window as it is shown: on a small screen fewer Items and columns.
  const int v = gPlacement.ShownVSize;
  const int h = gPlacement.ShownHSize;
  const int i = m.Row - ScreenRowOf(0);
  const int j = m.Col - ScreenColOf(0);
  const bool inside = i >= -1 && i <= v + 3 && j >= -2 && j <= h + 3;
  const bool frame = inside && (i == -1 || i == v + 3 || j == -2 || j == h + 3);
  // The line under the pointer as a row of the window: an Item, the QuitRow,
  // else 0.
  const int line = !inside || frame ? 0 : i >= 1 && i <= v ? i : i == v + 2 ? v + 2 : 0;
  if (m.Kind == MouseKind::kRelease) {
    const bool runs = click.Line != 0 && click.Line == line && click.Runs;
    click = Click{};
    return runs;
  }
  if (m.Kind != MouseKind::kPress || m.Button != 0) return false;
  click = Click{};
  if (frame) {
    DragWindow(m);
    return false;
  }
  if (line == 0) return false;
  const int current = CurrentRow();
  click.Line = line;
  click.Runs = line == current || line == v + 2 || (b.Flag & kJustExec) != 0;
  // The QuitRow is VSize + 2 in the block, whatever the window shows.
  if (line != current) SelectLine(line == v + 2 ? b.VSize + 2 : line);
  return false;
}

// ---- The selection ----------------------------------------------------------

// The current line one step (delta -1 or +1) through the Items shown and the
// QuitRow, never onto the separator row; the markers follow.
void MoveCurrent(int delta) {
  MenuBlock& b = Block();
  PutCurrentRowMarkers(false);
  const int v = gPlacement.ShownVSize;
  int y = CurrentIsItem() ? b.YCur : v + 1;
  y = ((y + delta) % (v + 1) + (v + 1)) % (v + 1);
  // The QuitRow is VSize + 2 in the block, whatever the window shows.
  b.YCur = static_cast<uint8_t>(y == 0 ? b.VSize + 2 : y);
  PutCurrentRowMarkers(true);
}

// Alt + a letter-row key: selects the line of the window with that hot key
// (a bell when none has it); true when the loop is to end (the current
// line's key, or any under JustExec).
bool SelectByHotKey(KeyCode key) {
  MenuBlock& b = Block();
  uint8_t number = 0;
  if (!FindShownItemByHotKey(AltKeyLetter(key), number)) {
    Beep();
    return false;
  }
  // The current line's key runs it.
  if (number == b.YCur || (!CurrentIsItem() && number > gPlacement.ShownVSize)) return true;
  SelectLine(number);
  return (b.Flag & kJustExec) != 0;
}

// Line (an Item or the QuitRow) made current; the markers follow.
void SelectLine(int line) {
  PutCurrentRowMarkers(false);
  Block().YCur = static_cast<uint8_t>(line);
  PutCurrentRowMarkers(true);
}

// The markers either side of the current row off, or on.
void PutCurrentRowMarkers(bool on) {
  const uint8_t frame = gStartUp.FrameColour;
  PutCurrentRowChar(on ? kMarkLeft : ' ', frame, 0);
  PutCurrentRowChar(on ? kMarkRight : ' ', frame, gPlacement.ShownHSize + 1);
}

// ---- The chosen Item --------------------------------------------------------

// The composition's reports as the user meets them: Talk lines, bells, and
// the circular reference in magenta on the screen at the cursor.
class ConsoleReports : public ComposeReports {
 public:
  void Talk(const Text& line) override { TalkLine(line); }
  void Bell() override { Beep(); }
  void CircularReference(uint8_t hotKey) override {
    // Over the user's shell the screen is the shell's: a bell says it.
    if (MenuOverShell()) {
      Beep();
      return;
    }
    Text msg = TrCp895("Circular reference! ");
    AppendChar(msg, hotKey);
    AppendChar(msg, '\r');
    WriteText(msg, 0x05, ReadCursor());
    LineFeed();
  }
};

}  // namespace

// The composition of Item YCur into CommandLine, its echo, and YCur from the
// MoveKey (or " - Invalid move" on standard output and a bell).
void ComposeCurrentItem() {
  MenuBlock& b = Block();
  const int n = b.YCur;
  if (n < 1 || n > UsedItems(b)) return;  // only an Item is composed
  ConsoleReports reports;
  const Composition c = ComposeCommand(b, n, EnvValue, reports);
  b.CommandLineLen = c.Line.Len;
  for (int k = 0; k < c.Line.Len; ++k) b.CommandLine[k] = c.Line.Chars[k];
  // Over the user's shell the shell echoes the command as it is typed in.
  if (!MenuOverShell()) EchoCommand(c);
  uint8_t number = 0;
  if (FindItemByHotKey(b, c.MoveKey, number)) {
    b.YCur = number;
  } else {
    WriteOutput(&c.MoveKey, 1);
    WriteOutputText(TrCp895(" - Invalid move"));
    WriteOutputString("\r\n");
    Beep();
  }
}

namespace {

// The echo: one new line with the hot key, the command and the move key,
// each piece where the last one ended.
void EchoCommand(const Composition& c) {
  Text head = MakeText("\r\n");
  AppendChar(head, c.HotKey);
  AppendChar(head, ' ');
  WriteText(head, kHotKeyAttr, ReadCursor());
  WriteText(c.Line, gStartUp.FrameColour, ReadCursor());
  Text tail = MakeText(" ");
  AppendChar(tail, c.MoveKey);
  AppendChar(tail, '\r');
  WriteText(tail, kMoveKeyAttr, ReadCursor());
  LineFeed();
}

}  // namespace
