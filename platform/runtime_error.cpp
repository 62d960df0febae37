/*
 * Ends the program on a file error: the hook runs first, then the line is written in CP895 with
 * the output sink set to null, then exit takes the code.
 */
#include "platform/runtime_error.h"

#include <cstdio>
#include <cstdlib>

#include "common/cp895.h"
#include "platform/messages.h"
#include "platform/std_output.h"

namespace {
StopHook gStopHook = nullptr;
}

void SetStopHook(StopHook hook) { gStopHook = hook; }

void RuntimeErrorStop(int code, const char* location) {
  if (gStopHook != nullptr) gStopHook();
  char line[400];
  std::snprintf(line, sizeof line, Tr("Runtime error %d at %s."), code, location);
  SetOutputSink(nullptr);
  WriteOutputString(Utf8ToCp895String(line).c_str());
  WriteOutputString("\r\n");
  std::exit(code);
}
