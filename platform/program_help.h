// What every program of the package says about itself in the GNU forms:
// the version line of --version, and the texts of --help, on standard
// output. The programs' own help texts are theirs; this is the shared
// shape and the package's version.
#pragma once

// The package's name and version, e.g. "wendix" and "0.1.0".
extern const char kPackageName[];
const char* PackageVersion();

// --version: "PROGRAM (wendix) VERSION" and a line end on standard output.
void PrintVersion(const char* program);

// A --help text (UTF-8, "\n" line ends; an id marked with TrId, said in
// the user's language) on standard output.
void PrintHelp(const char* text);
