#include "menu/edit_item.h"

#include "screen/screen_access.h"

// Placeholder until the editor is built: a key the menu does not take beeps.
void EditItem(KeyCode) { Beep(); }
