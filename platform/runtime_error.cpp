/*
 * Runs the registered hook, drops the output sink and writes the error line, then leaves through
 * std::exit, which still runs atexit handlers.
 */
#include "platform/runtime_error.h"

#include <cstdio>
#include <cstdlib>

#include "platform/std_output.h"

namespace {
StopHook gStopHook = nullptr;
}

void SetStopHook(StopHook hook) { gStopHook = hook; }

void RuntimeErrorStop(int code, const char* location) {
  if (gStopHook != nullptr) gStopHook();
  char line[160];
  std::snprintf(line, sizeof line, "Runtime error %d at %s.\r\n", code, location);
  SetOutputSink(nullptr);
  WriteOutputString(line);
  std::exit(code);
}
