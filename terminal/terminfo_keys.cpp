#include "terminal/terminfo_keys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/dos_file.h"
#include "screen/key_codes.h"

namespace {

// Families a row applies to.
constexpr uint8_t kXterm = 1, kRxvt = 2, kLinux = 4, kAll = kXterm | kRxvt | kLinux;

uint8_t FamilyBit(KeyFamily f) {
  switch (f) {
    case KeyFamily::kRxvt: return kRxvt;
    case KeyFamily::kLinux: return kLinux;
    default: return kXterm;
  }
}

// Standard string capabilities by their place in the entry. The function
// keys past F10 are counted differently by the families: xterm's F13 is
// Shift-F1 and F29 Ctrl-F5; rxvt's F11 is Shift-F1 (its F13 is Shift-F3)
// and F27 Ctrl-F5; the Linux console's Shift-F1 is F13 (or F11 with the
// kernel's own keymap).
struct StandardKey {
  int Index;
  KeyCode Key;
  uint8_t Families = kAll;
};
constexpr StandardKey kStandardKeys[] = {
    {55, kKeyBackspace},   // kbs
    {59, kKeyDelete},      // kdch1
    {61, kKeyDown},        // kcud1
    {66, kKeyF1},          // kf1
    {68, kKeyF2},          // kf2 .. kf9
    {69, kKeyF3},
    {70, kKeyF4},
    {71, kKeyF5},
    {72, kKeyF6},
    {73, kKeyF7},
    {74, kKeyF8},
    {75, kKeyF9},
    {67, kKeyF10},         // kf10
    {217, kKeyF12},        // kf12
    {76, kKeyHome},        // khome
    {77, kKeyInsert},      // kich1
    {79, kKeyLeft},        // kcub1
    {81, kKeyPgDn},        // knp
    {82, kKeyPgUp},        // kpp
    {83, kKeyRight},       // kcuf1
    {87, kKeyUp},          // kcuu1
    {164, kKeyEnd},        // kend
    {165, kKeyPadEnter},   // kent
    {218, kKeyShiftF1, kXterm | kLinux},  // kf13
    {216, kKeyShiftF1, kRxvt | kLinux},   // kf11
    {234, kKeyCtrlF5, kXterm},            // kf29
    {232, kKeyCtrlF5, kRxvt},             // kf27
};

// Other capabilities by their place.
constexpr int kCursorAddress = 10;  // cup, a string
constexpr int kMaxColours = 13;     // colors, a number

// Extended (user-defined) capabilities by name.
struct NamedKey {
  const char* Name;
  KeyCode Key;
};
constexpr NamedKey kNamedKeys[] = {
    {"kUP5", kKeyCtrlUp},       {"kDN5", kKeyCtrlDown},    {"kLFT5", kKeyCtrlLeft},
    {"kRIT5", kKeyCtrlRight},   {"kHOM5", kKeyCtrlHome},   {"kEND5", kKeyCtrlEnd},
    {"kIC5", kKeyCtrlInsert},   {"kIC3", kKeyAltInsert},   {"kHOM3", kKeyAltHome},
    {"kEND3", kKeyAltEnd},
};

int Short(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// Finds the NUL-terminated string at table[offset], or nullptr.
const uint8_t* StringAt(const uint8_t* table, size_t tableSize, int offset, size_t& len) {
  if (offset < 0 || static_cast<size_t>(offset) >= tableSize) return nullptr;
  const void* end = std::memchr(table + offset, 0, tableSize - offset);
  if (end == nullptr) return nullptr;
  len = static_cast<size_t>(static_cast<const uint8_t*>(end) - (table + offset));
  return table + offset;
}

// The most an entry may hold; a compiled entry takes a few KB.
constexpr size_t kMaxEntryBytes = 1 << 20;

// Reads the entry at path: a regular file within the bound, opened without
// waiting for a FIFO's writer. Anything else is no entry, and the search
// goes on.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  FileBytes read = ReadRegularFile(path, kMaxEntryBytes);
  if (!read.Opened || read.Error != 0) return false;
  bytes = std::move(read.Bytes);
  return true;
}

bool FindEntry(const std::string& dir, const char* term, std::vector<uint8_t>& bytes) {
  if (dir.empty()) return false;
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  return ReadFile(dir + "/" + term[0] + "/" + term, bytes) || ReadFile(dir + "/" + hex + "/" + term, bytes);
}

// Where the parts of a compiled entry lie (term(5)): the numbers, the string
// offsets and the string table, then the extended part's counts, value
// offsets, name offsets and table, whose names follow the last value.
struct EntryLayout {
  const uint8_t* E = nullptr;
  size_t NumberSize = 2;
  int Numbers = 0, Strings = 0, TableSize = 0;
  size_t NumbersAt = 0, OffsetsAt = 0, TableAt = 0;
  bool Extended = false;
  int XBools = 0, XNumbers = 0, XStrings = 0, XTableSize = 0;
  size_t XValueOffsetsAt = 0, XNameOffsetsAt = 0, XTableAt = 0, XNamesStart = 0;
};

// Reads the layout of entry e[0..n); false when it is no compiled entry. A
// cut or malformed extended part leaves Extended false.
bool ReadLayout(const uint8_t* e, size_t n, EntryLayout& l) {
  if (n < 12) return false;
  int magic = Short(e);
  l.NumberSize = magic == 0432 ? 2 : magic == 01036 ? 4 : 0;
  if (l.NumberSize == 0) return false;
  int namesSize = Short(e + 2), bools = Short(e + 4);
  l.Numbers = Short(e + 6);
  l.Strings = Short(e + 8);
  l.TableSize = Short(e + 10);
  if (namesSize < 0 || bools < 0 || l.Numbers < 0 || l.Strings < 0 || l.TableSize < 0) return false;
  l.E = e;
  size_t pos = 12 + static_cast<size_t>(namesSize) + bools;
  if (pos % 2) ++pos;
  l.NumbersAt = pos;
  pos += l.NumberSize * l.Numbers;
  l.OffsetsAt = pos;
  pos += 2 * static_cast<size_t>(l.Strings);
  l.TableAt = pos;
  pos += static_cast<size_t>(l.TableSize);
  if (pos > n) return false;

  if (pos % 2) ++pos;
  if (pos + 10 > n) return true;
  l.XBools = Short(e + pos);
  l.XNumbers = Short(e + pos + 2);
  l.XStrings = Short(e + pos + 4);
  l.XTableSize = Short(e + pos + 8);
  if (l.XBools < 0 || l.XNumbers < 0 || l.XStrings < 0 || l.XTableSize < 0) return true;
  pos += 10 + static_cast<size_t>(l.XBools);
  if (pos % 2) ++pos;
  pos += l.NumberSize * l.XNumbers;
  l.XValueOffsetsAt = pos;
  pos += 2 * static_cast<size_t>(l.XStrings);
  l.XNameOffsetsAt = pos;
  pos += 2 * static_cast<size_t>(l.XBools + l.XNumbers + l.XStrings);
  l.XTableAt = pos;
  if (pos + static_cast<size_t>(l.XTableSize) > n) return true;
  for (int i = 0; i < l.XStrings; ++i) {
    size_t len = 0;
    int off = Short(e + l.XValueOffsetsAt + 2 * i);
    if (StringAt(e + l.XTableAt, l.XTableSize, off, len) != nullptr && off + len + 1 > l.XNamesStart) {
      l.XNamesStart = off + len + 1;
    }
  }
  l.Extended = true;
  return true;
}

// Gives standard string capability `index`, or nullptr when absent.
const uint8_t* StandardString(const EntryLayout& l, int index, size_t& len) {
  if (index >= l.Strings) return nullptr;
  return StringAt(l.E + l.TableAt, l.TableSize, Short(l.E + l.OffsetsAt + 2 * index), len);
}

// Gives standard number capability `index`, or -1 when absent.
long StandardNumber(const EntryLayout& l, int index) {
  if (index >= l.Numbers) return -1;
  const uint8_t* p = l.E + l.NumbersAt + l.NumberSize * index;
  if (l.NumberSize == 2) return Short(p);
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Calls f(name, nameLen, value, valueLen) for every extended string.
template <typename F>
void ForEachExtendedString(const EntryLayout& l, F f) {
  if (!l.Extended) return;
  for (int i = 0; i < l.XStrings; ++i) {
    size_t nameLen = 0, valueLen = 0;
    if (l.XNamesStart >= static_cast<size_t>(l.XTableSize)) break;
    const uint8_t* name = StringAt(l.E + l.XTableAt + l.XNamesStart, l.XTableSize - l.XNamesStart,
                                   Short(l.E + l.XNameOffsetsAt + 2 * (l.XBools + l.XNumbers + i)), nameLen);
    const uint8_t* value = StringAt(l.E + l.XTableAt, l.XTableSize, Short(l.E + l.XValueOffsetsAt + 2 * i), valueLen);
    if (name != nullptr && value != nullptr) f(name, nameLen, value, valueLen);
  }
}

bool SameName(const char* want, const uint8_t* name, size_t nameLen) {
  return std::strlen(want) == nameLen && std::memcmp(want, name, nameLen) == 0;
}

// Finds the compiled entry of term in the places terminfo(5) names, in order.
bool LoadEntry(const char* term, std::vector<uint8_t>& bytes) {
  if (term == nullptr || term[0] == 0 || std::strchr(term, '/') != nullptr || std::strstr(term, "..") != nullptr) {
    return false;
  }
  std::vector<std::string> dirs;
  if (const char* t = std::getenv("TERMINFO")) dirs.push_back(t);
  if (const char* home = std::getenv("HOME")) dirs.push_back(std::string(home) + "/.terminfo");
  if (const char* list = std::getenv("TERMINFO_DIRS")) {
    std::string s = list;
    size_t start = 0;
    for (;;) {
      size_t colon = s.find(':', start);
      std::string d = s.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      dirs.push_back(d.empty() ? "/usr/share/terminfo" : d);
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  for (const char* d : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) dirs.push_back(d);
  for (const std::string& d : dirs) {
    if (FindEntry(d, term, bytes)) return true;
  }
  return false;
}

}  // namespace

// ---- The entry's key forms and facts ----------------------------------------

int AddTerminfoKeys(const uint8_t* e, size_t n, KeyDecoder* decoder, TerminfoFacts& facts) {
  facts = TerminfoFacts{};
  EntryLayout l;
  if (!ReadLayout(e, n, l)) return 0;
  facts.Found = true;
  const long colours = StandardNumber(l, kMaxColours);
  facts.Colours = colours < 0 ? -1 : colours > 1 << 24 ? 1 << 24 : colours;
  size_t cupLen = 0;
  facts.CursorAddressing = StandardString(l, kCursorAddress, cupLen) != nullptr && cupLen > 0;
  int added = 0;
  const uint8_t family = decoder != nullptr ? FamilyBit(decoder->GetFamily()) : 0;
  if (decoder != nullptr) {
    for (const StandardKey& k : kStandardKeys) {
      if ((k.Families & family) == 0) continue;
      size_t len = 0;
      const uint8_t* s = StandardString(l, k.Index, len);
      if (s != nullptr && decoder->AddSequence(s, len, k.Key)) ++added;
    }
  }
  ForEachExtendedString(l, [&](const uint8_t* name, size_t nameLen, const uint8_t* value, size_t valueLen) {
    if (SameName("Cs", name, nameLen)) facts.SetCursorColour.assign(reinterpret_cast<const char*>(value), valueLen);
    if (SameName("Cr", name, nameLen)) facts.ResetCursorColour.assign(reinterpret_cast<const char*>(value), valueLen);
    if (SameName("Se", name, nameLen)) facts.ResetCursorStyle.assign(reinterpret_cast<const char*>(value), valueLen);
    if (decoder == nullptr) return;
    for (const NamedKey& k : kNamedKeys) {
      if (SameName(k.Name, name, nameLen) && decoder->AddSequence(value, valueLen, k.Key)) ++added;
    }
  });
  return added;
}

int AddTerminfoKeys(const uint8_t* e, size_t n, KeyDecoder& decoder) {
  TerminfoFacts facts;
  return AddTerminfoKeys(e, n, &decoder, facts);
}

int LoadTerminfo(const char* term, KeyDecoder* decoder, TerminfoFacts& facts) {
  facts = TerminfoFacts{};
  std::vector<uint8_t> bytes;
  return LoadEntry(term, bytes) ? AddTerminfoKeys(bytes.data(), bytes.size(), decoder, facts) : 0;
}

int LoadTerminfoKeys(const char* term, KeyDecoder& decoder) {
  TerminfoFacts facts;
  return LoadTerminfo(term, &decoder, facts);
}
