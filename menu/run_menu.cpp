#include "platform/start_up.h"
#include "menu/compose_command.h"
#include "menu/edit_item.h"
#include "menu/move_resize_window.h"
#include "menu/run_menu.h"
#include "menu/save_configuration.h"
#include "screen/screen_access.h"
#include "window/help_screen.h"
#include "window/window_image.h"

namespace {

constexpr KeyCode kKeyUp = 0xE048;
constexpr KeyCode kKeyDown = 0xE050;
constexpr KeyCode kKeyEnter = 0x0D1C;
constexpr KeyCode kKeyPadEnter = 0x0DE0;
constexpr KeyCode kKeyEsc = 0x1B01;
constexpr KeyCode kKeyF1 = 0x003B;
constexpr KeyCode kKeyShiftF1 = 0x0054;
constexpr KeyCode kKeyF2 = 0x003C;
constexpr KeyCode kKeyCtrlF5 = 0x0062;
constexpr KeyCode kKeyPgUp = 0xE049;
constexpr KeyCode kKeyPgDn = 0xE051;
constexpr KeyCode kFirstAltLetter = 0x0010;
constexpr KeyCode kLastAltLetter = 0x0032;

// Acts on one key of the main loop; returns true when the loop is to end.
bool DispatchKey(KeyCode key) {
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
  if (key >= kFirstAltLetter && key <= kLastAltLetter) return SelectByHotKey(key);
  if (b.YCur >= 1 && b.YCur <= b.VSize) {
    EditItem(key);
  } else {
    Beep();
  }
  return false;
}

}  // namespace

void RunMenu() {
  ShowWindow();
  bool leaveLoop = false;
  while (!leaveLoop) leaveLoop = DispatchKey(ReadKey());
  HideWindow();
  MenuBlock& b = Block();
  if (b.YCur > b.VSize || b.YCur == 0) {
    b.Flag |= kEnd;
    return;
  }
  ImageToBlock();
  ComposeCommand();
}
