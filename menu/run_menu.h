// The menu's main program and its key loop: the window shown, the selection
// moved, hot keys, help, save, move mode and JustExec, then the command
// composed or End set.
#pragma once
#include "screen/console.h"

// One whole run on the bound block and the console in use: help cleared,
// screen facts read, window built, the key loop, and "/C " put in front of
// CommandLine. Exit code 0 follows.
void RunMenuProgram();

// The key loop, then ComposeCommand (an Item chosen) or End set (the QuitRow).
void RunMenu();

// Moves the current line one step (delta -1 or +1) through the Items and the
// QuitRow, moving the markers.
void MoveCurrent(int delta);

// Alt + a key of the letter rows: selects the line with that hot key; returns
// true when the loop is to end (the current line's key, or JustExec set).
bool SelectByHotKey(KeyCode key);

// Takes the markers off the current row, or draws them on it.
void PutCurrentRowMarkers(bool on);
