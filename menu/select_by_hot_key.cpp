/*
 * Turns an Alt key into a line selection and tells the caller whether to run it.
 */
#include "platform/start_up.h"
#include "menu/run_menu.h"
#include "screen/screen_access.h"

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
  // Without JustExec, a second press of the same key runs the line.
  return (b.Flag & kJustExec) != 0;
}
