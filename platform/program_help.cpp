/*
 * Writes the version line and the translated help text to standard output; the version is
 * MENU_VERSION, or "0" when the build defines none.
 */
#include "platform/program_help.h"

#include <cstring>
#include <string>

#include "platform/messages.h"
#include "platform/std_output.h"

#ifndef MENU_VERSION
#define MENU_VERSION "0"
#endif

const char kPackageName[] = "wendix";

const char* PackageVersion() { return MENU_VERSION; }

void PrintVersion(const char* program) {
  const std::string line = std::string(program) + " (" + kPackageName + ") " + PackageVersion() + "\n";
  WriteHostText(1, line);
}

// Straight to descriptor 1: the text is UTF-8 already.
void PrintHelp(const char* text) { WriteHostText(1, Tr(text)); }
