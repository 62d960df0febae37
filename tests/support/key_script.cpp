/*
 * Turns text into key codes and reads files of test cases. ScriptWords is the shared lexer: Keys
 * maps its words to KeyCodes, and ReadScriptCases uses it for case names and field values.
 * Mistakes inside a line are reported as gtest failures and reading goes on, while a file that
 * can't be used comes back as a special case.
 */
#include "tests/support/key_script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "screen/key_codes.h"
#include "tests/support/test_files.h"

namespace {

struct KeyName {
  const char* Name;
  KeyCode Key;
};

// Every name of screen/key_codes.h, without its "kKey".
constexpr KeyName kKeyNames[] = {
    {"Enter", kKeyEnter},       {"PadEnter", kKeyPadEnter},     {"Esc", kKeyEsc},
    {"Backspace", kKeyBackspace}, {"Tab", kKeyTab},             {"Space", kKeySpace},
    {"Up", kKeyUp},             {"Down", kKeyDown},             {"Left", kKeyLeft},
    {"Right", kKeyRight},       {"Home", kKeyHome},             {"End", kKeyEnd},
    {"PgUp", kKeyPgUp},         {"PgDn", kKeyPgDn},             {"Insert", kKeyInsert},
    {"Delete", kKeyDelete},     {"CtrlUp", kKeyCtrlUp},         {"CtrlDown", kKeyCtrlDown},
    {"CtrlLeft", kKeyCtrlLeft}, {"CtrlRight", kKeyCtrlRight},   {"CtrlHome", kKeyCtrlHome},
    {"CtrlEnd", kKeyCtrlEnd},   {"CtrlInsert", kKeyCtrlInsert}, {"AltInsert", kKeyAltInsert},
    {"AltHome", kKeyAltHome},   {"AltEnd", kKeyAltEnd},         {"PadHome", kKeyPadHome},
    {"PadUp", kKeyPadUp},       {"PadPgUp", kKeyPadPgUp},       {"PadLeft", kKeyPadLeft},
    {"PadRight", kKeyPadRight}, {"PadEnd", kKeyPadEnd},         {"PadDown", kKeyPadDown},
    {"PadPgDn", kKeyPadPgDn},   {"PadInsert", kKeyPadInsert},   {"PadDelete", kKeyPadDelete},
    {"F1", kKeyF1},             {"F2", kKeyF2},                 {"F3", kKeyF3},
    {"F4", kKeyF4},             {"F5", kKeyF5},                 {"F6", kKeyF6},
    {"F7", kKeyF7},             {"F8", kKeyF8},                 {"F9", kKeyF9},
    {"F10", kKeyF10},           {"ShiftF1", kKeyShiftF1},       {"CtrlF5", kKeyCtrlF5},
    {"AltQ", kKeyAltQ},         {"AltW", kKeyAltW},             {"AltE", kKeyAltE},
    {"AltR", kKeyAltR},         {"AltT", kKeyAltT},             {"AltY", kKeyAltY},
    {"AltU", kKeyAltU},         {"AltI", kKeyAltI},             {"AltO", kKeyAltO},
    {"AltP", kKeyAltP},         {"AltA", kKeyAltA},             {"AltS", kKeyAltS},
    {"AltD", kKeyAltD},         {"AltF", kKeyAltF},             {"AltG", kKeyAltG},
    {"AltH", kKeyAltH},         {"AltJ", kKeyAltJ},             {"AltK", kKeyAltK},
    {"AltL", kKeyAltL},         {"AltZ", kKeyAltZ},             {"AltX", kKeyAltX},
    {"AltC", kKeyAltC},         {"AltV", kKeyAltV},             {"AltB", kKeyAltB},
    {"AltN", kKeyAltN},         {"AltM", kKeyAltM},
};

// Gives -1 for any other character, so callers test the sign before using the value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "E0E0h" -> the KeyCode; false for anything else.
bool HexKey(const std::string& word, KeyCode& key) {
  // The length is fixed, so leading zeros are needed, and four digits reach at most FFFFh. The h
  // must be lower case, the digits may be either.
  if (word.size() != 5 || word[4] != 'h') return false;
  unsigned v = 0;
  for (int k = 0; k < 4; ++k) {
    int d = HexDigit(word[static_cast<size_t>(k)]);
    if (d < 0) return false;
    v = v * 16 + static_cast<unsigned>(d);
  }
  key = static_cast<KeyCode>(v);
  return true;
}

}  // namespace

std::vector<ScriptWord> ScriptWords(const std::string& line) {
  std::vector<ScriptWord> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    ScriptWord w;
    // A quote opens a quoted word only at the start of a word; in ab"c it is an ordinary
    // character.
    if (line[i] != '"') {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') w.Text += line[i++];
      words.push_back(w);
      continue;
    }
    w.Quoted = true;
    ++i;
    while (i < line.size() && line[i] != '"') {
      char c = line[i++];
      // A backslash that ends the line has nothing to escape. It is kept as it is, and the
      // unclosed quote is reported below.
      if (c == '\\' && i < line.size()) {
        char e = line[i++];
        switch (e) {
          case 't': c = '\t'; break;
          case 'a': c = '\a'; break;
          case 'x': {
            // Takes exactly two digits, so \x414 gives 'A' and then '4'. When a digit is missing,
            // i stays after the x and c is still the backslash, so reading goes on from there.
            int hi = i < line.size() ? HexDigit(line[i]) : -1;
            int lo = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
            if (hi >= 0 && lo >= 0) {
              c = static_cast<char>(hi * 16 + lo);
              i += 2;
            } else {
              ADD_FAILURE() << "bad \\x escape in: " << line;
            }
            break;
          }
          default: c = e; break;  // \\ and \"
        }
      }
      w.Text += c;
    }
    if (i >= line.size()) ADD_FAILURE() << "unclosed quote in: " << line;
    // Steps over the closing quote. Text right behind it starts a new word: "ab"c gives two. After
    // an unclosed quote i ends past the line, which also stops the outer loop, and the word is
    // still added.
    ++i;
    words.push_back(w);
  }
  return words;
}

std::vector<KeyCode> Keys(const std::string& script) {
  std::vector<KeyCode> keys;
  for (const ScriptWord& w : ScriptWords(script)) {
    // Tested first, so "F1" in quotes types F and 1 instead of naming the function key. Empty
    // quotes give no key.
    if (w.Quoted) {
      // The cast keeps bytes above 7Fh from turning negative where char is signed.
      for (char c : w.Text) keys.push_back(CharKey(static_cast<uint8_t>(c)));
      continue;
    }
    // Comes before the hexadecimal form and the names, so a lone digit or letter is always typed.
    if (w.Text.size() == 1) {
      keys.push_back(CharKey(static_cast<uint8_t>(w.Text[0])));
      continue;
    }
    KeyCode key = 0;
    bool found = HexKey(w.Text, key);
    for (const KeyName& n : kKeyNames) {
      if (!found && w.Text == n.Name) {
        key = n.Key;
        found = true;
      }
    }
    if (found) {
      keys.push_back(key);
    } else {
      // Not fatal: the words after it still give their keys, and further unknown words are
      // reported in the same run.
      ADD_FAILURE() << "no key named \"" << w.Text << "\" in the script: " << script;
    }
  }
  return keys;
}

void QueueKeys(MemoryConsole& console, const std::string& script) {
  for (KeyCode k : Keys(script)) console.Keys.push_back(k);
}

// A repeated name gives the first field; later ones are reached by walking Fields. The pointer
// goes into Fields and is good only while that vector is unchanged.
const ScriptField* ScriptCase::Find(const std::string& name) const {
  for (const ScriptField& f : Fields) {
    if (f.Name == name) return &f;
  }
  return nullptr;
}

std::string ScriptCase::Where() const { return File + ":" + std::to_string(Line); }

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of ScriptCase.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.Name; }

std::vector<ScriptCase> ReadScriptCases(const char* area, const char* name) {
  const std::string path = FixturePath(area, name);
  std::vector<ScriptCase> cases;
  // Returned in place of the cases, so the caller gets a visible entry instead of an empty list.
  // Its Line stays 0 when the file does not open.
  ScriptCase unreadable;
  unreadable.Name = "Unreadable";
  unreadable.File = path;
  std::ifstream in(path);
  if (!in) return {unreadable};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // getline removes only the \n, so a file with CR LF ends would leave \r in the last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    // For "  keys Down F2" start is 2 and end is 6: the word is "keys" and the rest is "Down F2".
    // A word alone on its line has an empty rest.
    size_t end = line.find_first_of(" \t", start);
    const std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string rest = end == std::string::npos ? "" : line.substr(end + 1);
    if (word == "case") {
      ScriptCase c;
      c.Name = ScriptWords(rest).empty() ? "" : ScriptWords(rest)[0].Text;
      c.File = path;
      c.Line = number;
      cases.push_back(c);
      continue;
    }
    // Also protects cases.back() below, which needs at least one case.
    if (cases.empty()) {
      unreadable.Line = number;
      return {unreadable};
    }
    ScriptField f;
    f.Name = word;
    // Both forms are kept because decoding drops the quotes, and Keys needs them to tell typed
    // text from key names.
    f.Values = ScriptWords(rest);
    f.Rest = rest;
    f.Line = number;
    cases.back().Fields.push_back(f);
  }
  return cases;
}
