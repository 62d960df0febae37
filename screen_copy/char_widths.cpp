#include "screen_copy/char_widths.h"

// The table, made when the program is built (char_widths_gen_main.cpp).
namespace char_widths_table {
extern const uint64_t kBmpMarked[1024];  // bit c: BMP character c is in a range
extern const WidthRange kRanges[];       // every class, by First
extern const size_t kRangeCount;
extern const WidthRange kWideRanges[];   // the kWide ones, by First (and Offset)
extern const size_t kWideRangeCount;
extern const WidthRange kZeroRanges[];   // the kZero ones
extern const size_t kZeroRangeCount;
}  // namespace char_widths_table

namespace {

using namespace char_widths_table;

constexpr uint32_t kReplacement = 0xFFFD;

// Finds the range holding c among ranges[0..n) (by First), or nullptr.
const WidthRange* Find(const WidthRange* ranges, size_t n, uint32_t c) {
  size_t lo = 0, hi = n;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (ranges[mid].Last < c) {
      lo = mid + 1;
    } else if (ranges[mid].First > c) {
      hi = mid;
    } else {
      return &ranges[mid];
    }
  }
  return nullptr;
}

const WidthRange* RangeOf(uint32_t c) {
  if (c < 0x10000 && ((kBmpMarked[c >> 6] >> (c & 63)) & 1) == 0) return nullptr;
  return Find(kRanges, kRangeCount, c);
}

// Gives the character numbered `index` among ranges[0..n) (by Offset), or 0.
uint32_t Numbered(const WidthRange* ranges, size_t n, uint32_t index) {
  size_t lo = 0, hi = n;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    const WidthRange& r = ranges[mid];
    if (index < r.Offset) {
      hi = mid;
    } else if (index > r.Offset + (r.Last - r.First)) {
      lo = mid + 1;
    } else {
      return r.First + (index - r.Offset);
    }
  }
  return 0;
}

bool IsDigit(uint32_t c) { return c >= kMarkDigit && c < kMarkDigit + kMarkBase; }

}  // namespace

// ---- On the way in ----

bool WidthTableMade() { return kRangeCount > 0; }

WidthClass WidthClassOf(uint32_t c) {
  const WidthRange* r = RangeOf(c);
  return r != nullptr ? r->Class : WidthClass::kSame;
}

bool AppendForLibvterm(uint32_t c, std::string& out) {
  const WidthRange* r = RangeOf(c);
  if (r == nullptr) {
    AppendCodeUtf8(c, out);
    return false;
  }
  const uint32_t index = r->Offset + (c - r->First);
  switch (r->Class) {
    case WidthClass::kWide:
      AppendCodeUtf8(kWideStandIn + index, out);
      return false;
    case WidthClass::kNarrow:
      AppendCodeUtf8(kNarrowStandIn + c, out);
      return false;
    case WidthClass::kZero:
      AppendCodeUtf8(kMarkStandIn, out);
      AppendCodeUtf8(kMarkDigit + index / kMarkBase, out);
      AppendCodeUtf8(kMarkDigit + index % kMarkBase, out);
      return false;
    case WidthClass::kUnknown:
      // Shown as U+FFFD, which every terminal shows alike, so that the
      // screen drawn from the copy is the copy (and a real character among
      // the wide stand-ins is never read back as one).
      AppendCodeUtf8(kReplacement, out);
      return true;
    case WidthClass::kSame:
      break;
  }
  AppendCodeUtf8(c, out);
  return false;
}

// ---- On the way out ----

void TakeStandIns(uint32_t* chars, int n) {
  int kept = 0;
  for (int i = 0; i < n && chars[i] != 0; ++i) {
    uint32_t c = chars[i];
    if (c == kMarkStandIn) {
      if (i + 2 >= n || !IsDigit(chars[i + 1]) || !IsDigit(chars[i + 2])) break;  // cut short
      c = Numbered(kZeroRanges, kZeroRangeCount, (chars[i + 1] - kMarkDigit) * kMarkBase + (chars[i + 2] - kMarkDigit));
      i += 2;
      if (c == 0) continue;
    } else if (c >= kWideStandIn && c < kWideStandInEnd) {
      c = Numbered(kWideRanges, kWideRangeCount, c - kWideStandIn);
      if (c == 0) c = kReplacement;
    } else if (c >= kNarrowStandIn) {
      c -= kNarrowStandIn;
      if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    }
    chars[kept++] = c;
  }
  for (int i = kept; i < n; ++i) chars[i] = 0;
}
