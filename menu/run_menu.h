// The menu's main program and its key loop: the window shown, the selection
// moved, hot keys, help, save, move mode, JustExec and the editor, then the
// chosen Item's command composed or End set.
#pragma once

struct MenuBlock;

// One whole run on the bound block and the console in use: the window
// started, the key loop, and "/C " put in front of CommandLine. Exit code 0
// follows.
void RunMenuProgram();

// "/C " put in front of b's CommandLine, the whole cut at 255, as the menu
// leaves it for the Controller.
void PutCommandSwitch(MenuBlock& b);

// The key loop until a line is chosen, the window hidden, then End set (the
// QuitRow) or the Items written back and ComposeCurrentItem.
void RunMenu();

// Item YCur (an Item, else nothing happens) composed into CommandLine, echoed
// below the cursor, and the line its MoveKey names made current (" - Invalid
// move" and a bell when it names none).
void ComposeCurrentItem();
