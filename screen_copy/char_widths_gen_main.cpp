// char_widths_gen: writes the table of screen_copy/char_widths.h, where the
// libvterm this build links gives a character another width than the C
// library's wcwidth in a UTF-8 locale (C.UTF-8, else the first UTF-8 one
// that loads). Run by the build; the table goes to the file named by its
// argument. Without a UTF-8 locale it writes an empty table (the copy then
// keeps libvterm's widths) and says so.
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include <vterm.h>
#include <wchar.h>

#include "screen_copy/char_widths.h"

namespace {

// libvterm's width of c: the columns its cursor moves for it after a
// character (0 for a mark; 2 for the marks it also counts as wide).
int VtermWidth(VTerm* vt, uint32_t c) {
  std::string s = "\r\x1b[2Kx";
  AppendCodeUtf8(c, s);
  vterm_input_write(vt, s.data(), s.size());
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
  return pos.col - 1;
}

const char* UseUtf8Locale() {
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "en_GB.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr) return name;
  }
  return nullptr;
}

const char* ClassName(WidthClass c) {
  switch (c) {
    case WidthClass::kWide: return "WidthClass::kWide";
    case WidthClass::kNarrow: return "WidthClass::kNarrow";
    case WidthClass::kZero: return "WidthClass::kZero";
    case WidthClass::kUnknown: return "WidthClass::kUnknown";
    case WidthClass::kSame: break;
  }
  return "WidthClass::kSame";
}

void WriteRanges(FILE* f, const char* name, const char* countName, const std::vector<WidthRange>& ranges) {
  std::fprintf(f, "extern const WidthRange %s[] = {\n", name);
  for (const WidthRange& r : ranges) {
    std::fprintf(f, "    {0x%X, 0x%X, %s, %u},\n", r.First, r.Last, ClassName(r.Class), r.Offset);
  }
  if (ranges.empty()) std::fprintf(f, "    {0, 0, WidthClass::kSame, 0},\n");
  std::fprintf(f, "};\nextern const size_t %s = %zu;\n", countName, ranges.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: char_widths_gen OUTPUT.cpp\n");
    return 2;
  }
  const char* locale = UseUtf8Locale();
  std::vector<WidthRange> all, wide, zero;
  uint32_t wideCount = 0, zeroCount = 0;
  if (locale == nullptr) {
    std::fprintf(stderr, "char_widths_gen: no UTF-8 locale; the copy keeps libvterm's widths\n");
  } else {
    VTerm* vt = vterm_new(5, 80);
    vterm_set_utf8(vt, 1);
    vterm_screen_reset(vterm_obtain_screen(vt), 1);
    for (uint32_t c = 0xA0; c <= 0x10FFFF; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      const int libc = ::wcwidth(static_cast<wchar_t>(c));
      WidthClass cls = WidthClass::kSame;
      if (libc < 0) {
        cls = WidthClass::kUnknown;
      } else if (c == kMarkStandIn) {
        cls = WidthClass::kZero;  // sent as a mark stand-in itself, so that none is misread
      } else {
        const int vterm = VtermWidth(vt, c);
        if (libc != vterm) cls = libc == 2 ? WidthClass::kWide : libc == 1 ? WidthClass::kNarrow : WidthClass::kZero;
      }
      if (c >= kWideStandIn && c < kWideStandInEnd && cls != WidthClass::kUnknown) {
        std::fprintf(stderr, "char_widths_gen: U+%X, among the stand-ins, has a width\n", c);
        return 1;
      }
      if (cls == WidthClass::kSame) continue;
      uint32_t& count = cls == WidthClass::kWide ? wideCount : zeroCount;
      const bool numbered = cls == WidthClass::kWide || cls == WidthClass::kZero;
      if (!all.empty() && all.back().Class == cls && all.back().Last + 1 == c) {
        all.back().Last = c;
      } else {
        all.push_back({c, c, cls, numbered ? count : 0});
      }
      if (numbered) ++count;
    }
    vterm_free(vt);
  }
  if (kWideStandIn + wideCount > kWideStandInEnd || zeroCount > kMarkBase * kMarkBase) {
    std::fprintf(stderr, "char_widths_gen: more characters than stand-ins (%u wide, %u marks)\n", wideCount, zeroCount);
    return 1;
  }
  for (const WidthRange& r : all) {
    if (r.Class == WidthClass::kWide) wide.push_back(r);
    if (r.Class == WidthClass::kZero) zero.push_back(r);
  }
  uint64_t marked[1024] = {};
  for (const WidthRange& r : all) {
    for (uint32_t c = r.First; c <= r.Last && c < 0x10000; ++c) marked[c >> 6] |= uint64_t{1} << (c & 63);
  }

  FILE* f = std::fopen(argv[1], "w");
  if (f == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(f,
               "// Made by char_widths_gen from the C library's wcwidth (%s) and libvterm: not to be edited.\n"
               "// %u wide characters, %u marks.\n"
               "#include \"screen_copy/char_widths.h\"\n\n"
               "namespace char_widths_table {\n\n"
               "extern const uint64_t kBmpMarked[1024] = {\n",
               locale != nullptr ? locale : "no UTF-8 locale", wideCount, zeroCount);
  for (int i = 0; i < 1024; ++i) {
    std::fprintf(f, "%s0x%llXull,%s", i % 4 == 0 ? "    " : " ", static_cast<unsigned long long>(marked[i]),
                 i % 4 == 3 ? "\n" : "");
  }
  std::fprintf(f, "};\n\n");
  WriteRanges(f, "kRanges", "kRangeCount", all);
  WriteRanges(f, "kWideRanges", "kWideRangeCount", wide);
  WriteRanges(f, "kZeroRanges", "kZeroRangeCount", zero);
  std::fprintf(f, "\n}  // namespace char_widths_table\n");
  return std::fclose(f) == 0 ? 0 : 1;
}
