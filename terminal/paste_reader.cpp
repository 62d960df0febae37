#include "terminal/paste_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/cp895.h"

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kPasteEnd[] = {kEsc, '[', '2', '0', '1', '~'};  // CSI 201 ~
constexpr size_t kPasteEndLen = sizeof kPasteEnd;

// The longest end of bytes[0..n) that is a beginning of the end marker
// (shorter than the marker): it waits for the bytes that may finish it.
size_t MarkerStartAtEnd(const uint8_t* bytes, size_t n) {
  for (size_t k = std::min(n, kPasteEndLen - 1); k > 0; --k) {
    if (std::memcmp(bytes + n - k, kPasteEnd, k) == 0) return k;
  }
  return 0;
}

}  // namespace

void PasteReader::Begin() {
  *this = PasteReader{};
  IsOpen = true;
}

size_t PasteReader::Take(const uint8_t* bytes, size_t n, int elapsedMs) {
  if (!IsOpen) return 0;
  const uint8_t* end = std::search(bytes, bytes + n, kPasteEnd, kPasteEnd + kPasteEndLen);
  const bool ended = end != bytes + n;
  const bool idle = !ended && elapsedMs >= kPasteIdleMs;
  const size_t text = ended ? static_cast<size_t>(end - bytes) : idle ? n : n - MarkerStartAtEnd(bytes, n);
  for (size_t k = 0; k < text; ++k) {
    const uint8_t b = bytes[k];
    if (b == '\r' || b == '\n') {
      LineEnded = true;
    } else if (LineEnded || Line.size() >= kPasteRawMax) {
      More = true;
    } else {
      Line.push_back(b);
    }
  }
  Taken += text;
  if (ended || idle) IsOpen = false;
  return text + (ended ? kPasteEndLen : 0);
}

bool PasteReader::TakeTextDue() {
  if (TextGiven || (IsOpen && Taken < kPasteMaxBytes)) return false;
  TextGiven = true;
  return true;
}

PasteText PasteReader::Text(const KeyDecoder& keys) const {
  std::string text;
  bool left = More;
  const size_t n = Line.size();
  for (size_t k = 0; k < n;) {
    const uint8_t b = Line[k];
    if (b == 0) {
      // As text from the command line: it ends at a NUL.
      left = true;
      break;
    }
    size_t control = 0;
    if (b == kEsc) {
      // A key's bytes or a sequence, decided as they stand.
      const KeyDecode d = keys.Decode(Line.data() + k, n - k, /*elapsedMs=*/0, /*escWaitMs=*/0);
      control = d.Length > 0 ? d.Length : 1;
    } else if (b < 0x20 || b == 0x7F) {
      control = 1;
    } else if (b == 0xC2 && k + 1 < n && Line[k + 1] >= 0x80 && Line[k + 1] <= 0x9F) {
      control = 2;  // U+0080-U+009F, the C1 controls, in UTF-8
    }
    if (control > 0) {
      left = true;
      k += std::min(control, n - k);
      continue;
    }
    text += static_cast<char>(b);
    ++k;
  }
  PasteText paste;
  const std::string chars = Utf8ToCp895String(text, sizeof paste.Chars + 1);
  paste.Len = static_cast<uint8_t>(std::min(chars.size(), sizeof paste.Chars));
  std::memcpy(paste.Chars, chars.data(), paste.Len);
  paste.Cut = left || chars.size() > sizeof paste.Chars;
  return paste;
}
