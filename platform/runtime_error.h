// The stop on a file error: puts the terminal back, writes
// "Runtime error N at LOCATION." and ends the program with exit code N.
#pragma once

using StopHook = void (*)();

// Sets a procedure to run before the stop's line is written (the console's
// terminal restore); one at a time, nullptr for none.
void SetStopHook(StopHook hook);

[[noreturn]] void RuntimeErrorStop(int code, const char* location);
