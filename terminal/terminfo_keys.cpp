#include "terminal/terminfo_keys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "screen/key_codes.h"

namespace {

// Families a row applies to.
constexpr uint8_t kXterm = 1, kRxvt = 2, kLinux = 4, kAll = kXterm | kRxvt | kLinux;

uint8_t FamilyBit(KeyFamily f) {
  switch (f) {
    case KeyFamily::Rxvt: return kRxvt;
    case KeyFamily::Linux: return kLinux;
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

// The NUL-terminated string at table[offset], or nullptr.
const uint8_t* StringAt(const uint8_t* table, size_t tableSize, int offset, size_t& len) {
  if (offset < 0 || static_cast<size_t>(offset) >= tableSize) return nullptr;
  const void* end = std::memchr(table + offset, 0, tableSize - offset);
  if (end == nullptr) return nullptr;
  len = static_cast<size_t>(static_cast<const uint8_t*>(end) - (table + offset));
  return table + offset;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  uint8_t buf[4096];
  size_t n;
  bytes.clear();
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && bytes.size() < (1u << 20)) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return true;
}

bool FindEntry(const std::string& dir, const char* term, std::vector<uint8_t>& bytes) {
  if (dir.empty()) return false;
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  return ReadFile(dir + "/" + term[0] + "/" + term, bytes) || ReadFile(dir + "/" + hex + "/" + term, bytes);
}

}  // namespace

int AddTerminfoKeys(const uint8_t* e, size_t n, KeyDecoder& decoder) {
  TerminfoFacts facts;
  return AddTerminfoKeys(e, n, &decoder, facts);
}

int AddTerminfoKeys(const uint8_t* e, size_t n, KeyDecoder* decoder, TerminfoFacts& facts) {
  facts = TerminfoFacts{};
  if (n < 12) return 0;
  int magic = Short(e);
  size_t numberSize = magic == 0432 ? 2 : magic == 01036 ? 4 : 0;
  if (numberSize == 0) return 0;
  int namesSize = Short(e + 2), bools = Short(e + 4), numbers = Short(e + 6), strings = Short(e + 8),
      tableSize = Short(e + 10);
  if (namesSize < 0 || bools < 0 || numbers < 0 || strings < 0 || tableSize < 0) return 0;
  size_t pos = 12 + static_cast<size_t>(namesSize) + bools;
  if (pos % 2) ++pos;
  size_t numbersAt = pos;
  pos += numberSize * numbers;
  size_t offsets = pos;
  pos += 2 * static_cast<size_t>(strings);
  size_t table = pos;
  pos += static_cast<size_t>(tableSize);
  if (pos > n) return 0;

  facts.Found = true;
  if (kMaxColours < numbers) {
    const uint8_t* p = e + numbersAt + numberSize * kMaxColours;
    long v = numberSize == 2 ? Short(p)
                             : static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
    facts.Colours = v < 0 ? -1 : v > 1 << 24 ? 1 << 24 : static_cast<int>(v);
  }
  size_t cupLen = 0;
  facts.CursorAddressing = kCursorAddress < strings &&
                           StringAt(e + table, tableSize, Short(e + offsets + 2 * kCursorAddress), cupLen) != nullptr &&
                           cupLen > 0;
  if (decoder == nullptr) return 0;

  int added = 0;
  const uint8_t family = FamilyBit(decoder->GetFamily());
  for (const StandardKey& k : kStandardKeys) {
    if (k.Index >= strings || (k.Families & family) == 0) continue;
    size_t len = 0;
    const uint8_t* s = StringAt(e + table, tableSize, Short(e + offsets + 2 * k.Index), len);
    if (s != nullptr && decoder->AddSequence(s, len, k.Key)) ++added;
  }

  // The extended part: counts, booleans, numbers, value offsets, name
  // offsets, then the values followed by the names.
  if (pos % 2) ++pos;
  if (pos + 10 > n) return added;
  int xBools = Short(e + pos), xNumbers = Short(e + pos + 2), xStrings = Short(e + pos + 4),
      xTableSize = Short(e + pos + 8);
  if (xBools < 0 || xNumbers < 0 || xStrings < 0 || xTableSize < 0) return added;
  pos += 10 + static_cast<size_t>(xBools);
  if (pos % 2) ++pos;
  pos += numberSize * xNumbers;
  size_t valueOffsets = pos;
  pos += 2 * static_cast<size_t>(xStrings);
  size_t nameOffsets = pos;
  pos += 2 * static_cast<size_t>(xBools + xNumbers + xStrings);
  size_t xTable = pos;
  if (pos + static_cast<size_t>(xTableSize) > n) return added;
  // The names start where the last value ends.
  size_t namesStart = 0;
  for (int i = 0; i < xStrings; ++i) {
    size_t len = 0;
    int off = Short(e + valueOffsets + 2 * i);
    if (StringAt(e + xTable, xTableSize, off, len) != nullptr && off + len + 1 > namesStart) namesStart = off + len + 1;
  }
  for (int i = 0; i < xStrings; ++i) {
    size_t nameLen = 0, valueLen = 0;
    if (namesStart >= static_cast<size_t>(xTableSize)) break;
    const uint8_t* name = StringAt(e + xTable + namesStart, xTableSize - namesStart,
                                   Short(e + nameOffsets + 2 * (xBools + xNumbers + i)), nameLen);
    const uint8_t* value = StringAt(e + xTable, xTableSize, Short(e + valueOffsets + 2 * i), valueLen);
    if (name == nullptr || value == nullptr) continue;
    for (const NamedKey& k : kNamedKeys) {
      if (std::strlen(k.Name) == nameLen && std::memcmp(k.Name, name, nameLen) == 0 &&
          decoder->AddSequence(value, valueLen, k.Key)) {
        ++added;
      }
    }
  }
  return added;
}

int LoadTerminfoKeys(const char* term, KeyDecoder& decoder) {
  TerminfoFacts facts;
  return LoadTerminfo(term, &decoder, facts);
}

int LoadTerminfo(const char* term, KeyDecoder* decoder, TerminfoFacts& facts) {
  facts = TerminfoFacts{};
  if (term == nullptr || term[0] == 0 || std::strchr(term, '/') != nullptr || std::strstr(term, "..") != nullptr) {
    return 0;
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
  std::vector<uint8_t> bytes;
  for (const std::string& d : dirs) {
    if (FindEntry(d, term, bytes)) return AddTerminfoKeys(bytes.data(), bytes.size(), decoder, facts);
  }
  return 0;
}
