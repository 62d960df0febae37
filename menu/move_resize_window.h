// The move and resize mode of Ctrl-F5.
#pragma once
#include "screen/console.h"

// Moves and resizes the window with the grey arrow keys until Enter.
void MoveResizeWindow();

// The steps of the mode; each works on the placement, the anchoring bits and
// the MenuBlock in place, and every refusal is a bell alone.

// The double-line outline with its anchor mark, straight onto the screen.
void DrawMoveFrame();
// One step with grey Left or Right (a move), or with Ctrl (a resize).
void StepHorizontal(KeyCode k);
// One step with grey Up or Down (a move), or with Ctrl (a resize).
void StepVertical(KeyCode k);
// HSize + 1, a blank Command column at the right end of every Item.
void WidenWindow();
// HSize - 1, unless the last column is in use.
void NarrowWindow();
// VSize + 1, an empty Item at the highlight (appended from the QuitRow).
void AddItemRow();
// VSize - 1, the highlighted Item or the first one without a HotKey.
void RemoveItemRow();
