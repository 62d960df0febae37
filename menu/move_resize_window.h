// The move and resize mode of Ctrl-F5.
#pragma once

// Moves and resizes the window with the grey arrow keys until Enter.
void MoveResizeWindow();
