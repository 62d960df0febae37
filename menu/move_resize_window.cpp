#include "menu/move_resize_window.h"

#include "screen/screen_access.h"

// Placeholder until the move mode is built.
void MoveResizeWindow() { Beep(); }
