// The move and resize mode of Ctrl-F5: the grey arrow keys move the window,
// Ctrl with them moves its free edge (columns or Items added and removed),
// until Enter. The window shows as a double-line outline meanwhile.
#pragma once

// The mode, until Enter or keypad Enter; then the window at its new place.
// Every refusal is a bell alone.
void MoveResizeWindow();
