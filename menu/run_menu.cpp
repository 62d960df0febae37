// The key loop: the main program's run, the dispatch of one key, the moves of
// the selection, and what follows a chosen Item (the composition's echo and
// the MoveKey's step).
#include "menu/run_menu.h"

#include <string>

#include "menu/compose_command.h"
#include "menu/item_editor.h"
#include "menu/move_resize_window.h"
#include "menu/save_configuration.h"
#include "platform/cp895.h"
#include "platform/menu_note.h"
#include "platform/start_up.h"
#include "platform/std_output.h"
#include "screen/key_codes.h"
#include "screen/screen_access.h"
#include "window/help_screen.h"
#include "window/window_image.h"
#include "window/window_notice.h"

namespace {

// The steps below, in the order of this file.
void ShowControllerNotice();
bool DispatchKey(KeyCode key, ItemEditor& editor);
void MoveCurrent(int delta);
bool SelectByHotKey(KeyCode key);
void PutCurrentRowMarkers(bool on);
void EchoCommand(const Composition& c);

}  // namespace

// ---- A run ------------------------------------------------------------------

// The window started, the key loop, then "/C " before CommandLine (cut at 255).
void RunMenuProgram() {
  StartMenuWindow();
  RunMenu();
  MenuBlock& b = Block();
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
  bool leaveLoop = false;
  while (!leaveLoop) {
    const KeyCode key = ReadKey();
    ClearNotice();  // a notice lasts until the next key, which then acts as ever
    leaveLoop = DispatchKey(key, editor);
  }
  HideWindow();
  MenuBlock& b = Block();
  if (b.YCur > b.VSize || b.YCur == 0) {
    b.Flag |= kEnd;
    return;
  }
  ImageToBlock();
  ComposeCurrentItem();
}

namespace {

// The Controller's line for the user (why this menu and not the one asked
// for), shown over the screen until the first key.
void ShowControllerNotice() {
  const std::string line = ControllerNotice();
  if (line.empty()) return;
  NoticeLines notice;
  const std::string cp895 = Utf8ToCp895String(line);
  notice.Add(cp895);
  ShowNotice(notice);
}

// ---- One key ----------------------------------------------------------------

// Acts on one key of the main loop; returns true when the loop is to end.
// Keys without a row here go to the editor on an Item row, else beep.
bool DispatchKey(KeyCode key, ItemEditor& editor) {
  MenuBlock& b = Block();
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
      // A look behind the window until any key, which does nothing else.
      PutWindowArea(gWindowBackground);
      (void)ReadKey();
      PutWindowArea(gWindowImage);
      return false;
    case kKeyF1:
      HideWindow();
      b.Flag ^= kHelp;
      ShowWindow();
      return false;
    case kKeyShiftF1:
      if (b.Flag & kTalk) {
        HideWindow();
        EditHelpScreen();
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
  if (b.YCur >= 1 && b.YCur <= b.VSize) {
    EditItem(editor, key);
  } else {
    Beep();
  }
  return false;
}

// ---- The selection ----------------------------------------------------------

// The current line one step (delta -1 or +1) through 1..VSize and the
// QuitRow, never onto the separator row; the markers follow.
void MoveCurrent(int delta) {
  MenuBlock& b = Block();
  PutCurrentRowMarkers(false);
  const int v = b.VSize;
  int y = b.YCur > v ? v + 1 : b.YCur;
  y = ((y + delta) % (v + 1) + (v + 1)) % (v + 1);
  if (y == 0) y = v + 2;
  b.YCur = static_cast<uint8_t>(y);
  PutCurrentRowMarkers(true);
}

// Alt + a letter-row key: selects the line with that hot key (a bell when
// none has it); true when the loop is to end (the current line's key, or
// any under JustExec).
bool SelectByHotKey(KeyCode key) {
  MenuBlock& b = Block();
  uint8_t number = 0;
  if (!FindItemByHotKey(b, AltKeyLetter(key), number)) {
    Beep();
    return false;
  }
  if (number == b.YCur) return true;  // the current line's key runs it
  PutCurrentRowMarkers(false);
  b.YCur = number;
  PutCurrentRowMarkers(true);
  return (b.Flag & kJustExec) != 0;
}

// The markers either side of the current row off, or on.
void PutCurrentRowMarkers(bool on) {
  const uint8_t frame = gStartUp.FrameColour;
  PutCurrentRowChar(on ? kMarkLeft : ' ', frame, 0);
  PutCurrentRowChar(on ? kMarkRight : ' ', frame, Block().HSize + 1);
}

// ---- The chosen Item --------------------------------------------------------

// The composition's reports as the user meets them: Talk lines, bells, and
// the circular reference in magenta on the screen at the cursor.
class ConsoleReports : public ComposeReports {
 public:
  void Talk(const Text& line) override { TalkLine(line); }
  void Bell() override { Beep(); }
  void CircularReference(uint8_t hotKey) override {
    Text msg = MakeText("Circular reference! ");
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
  EchoCommand(c);
  uint8_t number = 0;
  if (FindItemByHotKey(b, c.MoveKey, number)) {
    b.YCur = number;
  } else {
    WriteOutput(&c.MoveKey, 1);
    WriteOutputString(" - Invalid move\r\n");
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
