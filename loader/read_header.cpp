#include "common/config_format.h"
#include "platform/start_up.h"
#include "loader/loader.h"

namespace {

enum class HeaderValue { kNumber, kEnded, kNotANumber };

// The digit value of c in the given base, or -1.
int DigitValue(uint8_t c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One header value: skips bytes of 32 or less (Ctrl-Z ends the file), takes
// the run of bytes above 32 (at most 32 of them), skips the rest of its line.
// The number is kept modulo 256 as it is read, so any length is exact.
HeaderValue ReadHeaderValue(TextFile& f, uint8_t& value) {
  for (;;) {
    int c = PeekByte(f);
    if (c < 0 || c == kCtrlZ) return HeaderValue::kEnded;
    if (c > 32) break;
    NextByte(f);
  }
  uint8_t run[32];
  int n = 0;
  while (n < 32) {
    int c = PeekByte(f);
    if (c <= 32) break;  // also the end and Ctrl-Z
    run[n++] = static_cast<uint8_t>(NextByte(f));
  }
  SkipLine(f);

  int i = 0;
  bool negative = false;
  if (run[0] == '+' || run[0] == '-') {
    negative = run[0] == '-';
    ++i;
  }
  int base = 10;
  if (i < n && run[i] == '$') {
    base = 16;
    ++i;
  }
  if (i >= n) return HeaderValue::kNotANumber;
  unsigned v = 0;
  for (; i < n; ++i) {
    int d = DigitValue(run[i], base);
    if (d < 0) return HeaderValue::kNotANumber;
    v = (v * base + d) & 0xFF;
  }
  if (negative) v = (256 - v) & 0xFF;
  value = static_cast<uint8_t>(v);
  return HeaderValue::kNumber;
}

}  // namespace

LoadStop ReadHeader(MenuBlock& b, TextFile& f, uint8_t& fileFlag) {
  uint8_t* field[kHeaderValues] = {&b.HMargin, &b.HSize, &b.VMargin, &b.VSize, &b.YCur, &fileFlag};
  static const char* const kLocation[kHeaderValues] = {
      "ReadHeader (HMargin)", "ReadHeader (HSize)", "ReadHeader (VMargin)",
      "ReadHeader (VSize)",   "ReadHeader (YCur)",  "ReadHeader (Flag)"};
  for (int i = 0; i < kHeaderValues; ++i) {
    uint8_t value = 0;
    HeaderValue r = ReadHeaderValue(f, value);
    // Each value is in the block the moment it is read; a missing or bad one is 0.
    *field[i] = r == HeaderValue::kNumber ? value : 0;
    if (f.Error != 0) return LoadStop{f.Error, kLocation[i]};
    if (r == HeaderValue::kNotANumber) return LoadStop{106, kLocation[i]};
    if (i == 1 && b.HSize > kMaxHSize) {
      b.HSize = kMaxHSize;
      TalkLine("HSize prilis velka, redukovano na maximum");
    }
    if (i == 3 && b.VSize > kMaxVSize) {
      b.VSize = kMaxVSize;
      TalkLine("VSize prilis velka, redukovano na maximum");
    }
  }
  return LoadStop{};
}
