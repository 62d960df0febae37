#include "window/help_screen.h"

// Placeholder until the help editor is built: the key is ignored.
void EditHelpScreen() {}
