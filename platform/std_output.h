// Standard output: the programs' messages and bells, as CP895 bytes.
// Redirected, the bytes go out unchanged. On a terminal they are shown as
// UTF-8, unless a program has taken the output over (the menu passes it
// through its console, so that messages become part of its screen).
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/text.h"

using OutputSink = void (*)(const uint8_t* bytes, size_t n);

// Writes CP895 bytes to standard output (or to the sink set below).
void WriteOutput(const uint8_t* bytes, size_t n);
void WriteOutputText(const Text& t);
void WriteOutputString(const char* bytes);

// Sets where WriteOutput sends its bytes; nullptr restores standard output.
// Tests capture output this way; the menu's console takes it over while
// standard output is the terminal.
void SetOutputSink(OutputSink sink);

// True when file descriptor 1 is a terminal (checked once).
bool StdoutIsTerminal();

// Writes all of n bytes to fd, looping on EINTR and short writes.
bool WriteAll(int fd, const void* bytes, size_t n);
