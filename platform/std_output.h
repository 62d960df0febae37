// The way out for text, and standard output: the programs' messages and
// bells, as CP895 bytes. Redirected, the bytes go out unchanged. On a
// terminal they are shown as UTF-8, unless a program has taken the output
// over (the menu passes it through its console, so that messages become
// part of its screen).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/text.h"

using OutputSink = void (*)(const uint8_t* bytes, size_t n);

// ---- The one way out for text ----
//
// Every text of ours bound for the user (messages, reports, listings, a
// file's name or lines) leaves by WriteHostText or WriteOutput below, and
// a translated message takes the same way. Written to a file or a pipe,
// the bytes go out as they are. On a terminal text is shown, never obeyed,
// as the PC's teletype shows it: CR, LF, BS and BEL act; every other code
// below 20h and DEL show as their PC glyphs (ESC as a left arrow, TAB as a
// ring, NUL as a blank); a C1 control (U+0080..U+009F) and a byte that is
// not UTF-8 show as "?". So no escape sequence in a file, a name or a
// command line ever reaches the terminal as one.

// Host text (UTF-8) as it is given to a terminal, by the rule above.
std::string ShownText(const char* utf8, size_t n);
inline std::string ShownText(const std::string& utf8) { return ShownText(utf8.data(), utf8.size()); }

// Writes host text (UTF-8) to fd: through ShownText when fd is a terminal,
// byte for byte otherwise. False when the write fails.
bool WriteHostText(int fd, const std::string& utf8);

// ---- Standard output ----

// Writes CP895 bytes to standard output (or to the sink set below): on a
// terminal as UTF-8 through ShownText, otherwise byte for byte.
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
