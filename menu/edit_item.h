// The Item editor: edits the current Item in place, in the window.
#pragma once
#include "screen/console.h"

// One edit of Item YCur, starting with firstKey; only while YCur <= VSize.
void EditItem(KeyCode firstKey);
