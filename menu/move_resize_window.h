// The move and resize mode of Ctrl-F5: the grey arrow keys move the window,
// Ctrl with them moves its free edge (columns or Items added and removed),
// until Enter. The window shows as a double-line outline meanwhile.
#pragma once

#include "screen/console.h"

// Runs the mode until Enter or keypad Enter; then the window at its new place.
// Every refusal is a bell alone; the mouse does nothing in it.
void MoveResizeWindow();

// Drags the window by its frame with the mouse, from the press given (on the
// frame) until the button comes up: the outline follows the pointer,
// kept on the screen, the anchoring follows the direction of each move as
// the arrow keys set it, and the window is drawn at its new place at the
// end. A key ends the drag too, and does nothing else.
void DragWindow(const MouseEvent& press);
