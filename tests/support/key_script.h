// Key scripts: keys written by name, as "Down Down F2 Enter", and files of
// cases, each a key script with the block fields and screen rows expected
// after it. Failures name the file and line of the case.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "screen/console.h"
#include "tests/support/memory_console.h"

// The keys of a script, one word per key:
//   a name of screen/key_codes.h without its "kKey": Up, CtrlLeft, AltHome,
//     PadEnter, ShiftF1, AltQ ...
//   one character: that character typed (CharKey, no scan code)
//   "text" in double quotes: each character typed (\t \a \\ \" \xHH escapes)
//   a KeyCode in hexadecimal with an h: E0E0h
// An unknown word fails the current test and gives no key.
std::vector<KeyCode> Keys(const std::string& script);

// The keys of script appended to the console's queue.
void QueueKeys(MemoryConsole& console, const std::string& script);

// One word of a case file's line; Quoted when it was written in quotes.
struct ScriptWord {
  std::string Text;
  bool Quoted = false;
};

// A line of a case: its first word names the field, the rest are its values.
struct ScriptField {
  std::string Name;
  std::vector<ScriptWord> Values;
  std::string Rest;  // the values as written (a key script)
  int Line = 0;
};

// One case: "case NAME" and the field lines up to the next case.
struct ScriptCase {
  std::string Name;
  std::string File;
  int Line = 0;
  std::vector<ScriptField> Fields;

  // The field of that name, or nullptr.
  const ScriptField* Find(const std::string& name) const;
  // "file:line" of the case, for failure messages.
  std::string Where() const;
};

// A case in gtest's messages: its name (SCOPED_TRACE of Where() gives the line).
void PrintTo(const ScriptCase& c, std::ostream* os);

// The cases of tests/fixtures/<area>/<name>. Lines starting with "#" and
// empty lines are skipped. A file that cannot be read or holds a field
// before its first case gives one case named "Unreadable" with no fields.
std::vector<ScriptCase> ReadScriptCases(const char* area, const char* name);

// The words of a line, quoted words taken whole with their escapes decoded.
std::vector<ScriptWord> ScriptWords(const std::string& line);
