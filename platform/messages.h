// The programs' texts in the user's language. A text shown to a person is
// looked up by its own words as the code holds them (UTF-8), in the catalog
// of the language that LANGUAGE, LC_ALL, LC_MESSAGES and LANG name (the
// text domain "wendix" of the C library's gettext). In the C and POSIX
// locales, and wherever no catalog answers, a text is its own words: the
// program says exactly what it says without catalogs.
//
// The catalogs are the package's own, <dir of program>/../share/locale
// (a build tree compiles them into build/share/locale beside build/bin),
// taken only when nobody but the user and root can change that place.
// Translations come in UTF-8; TrCp895 gives them in the menu's code page
// for the ways out that carry CP895 (Talk, the console's teletype, the
// notice lines), Tr as UTF-8 for those that carry host text. A text that
// goes into a file or a MenuBlock is never looked up.
//
// Only LC_MESSAGES is taken from the environment: every other part of the
// locale stays "C", so that nothing but the words changes with the
// language. The C library's own messages (strerror) come in UTF-8 too.
#pragma once
#include <string>

#include "common/text.h"

constexpr char kMessageDomain[] = "wendix";

// Takes the user's language from the environment; called once at the start
// of a program, before its first text. The catalogs are looked for at the
// first lookup, so a run that says nothing reads none, and where the
// environment names the C locale nothing is read at all. Without it every
// lookup gives its id back. Calling it again takes the environment's
// language anew (the tests do).
void StartMessages();

// The text for id in the user's language, UTF-8; id itself when no catalog
// answers. The text lasts as long as the program.
const char* Tr(const char* id);

// The same in CP895: a character the code page lacks becomes "?"; the
// Text form is cut at 255 bytes.
Text TrCp895(const char* id);
std::string TrCp895String(const char* id);

// The form of a word or text for the number n, as the user's language
// counts (English: singular for 1, plural otherwise); UTF-8.
const char* TrPlural(const char* singular, const char* plural, unsigned long n);

// Marks id for the catalogs where it is looked up later (a table, a
// constant), and gives it as it is.
constexpr const char* TrId(const char* id) { return id; }
