#include "platform/menu_encoding.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/cp895.h"

namespace {

constexpr uint8_t kSignature[3] = {0xEF, 0xBB, 0xBF};

bool HasSignature(const uint8_t* bytes, size_t n) {
  return n >= 3 && std::memcmp(bytes, kSignature, 3) == 0;
}

}  // namespace

// ---- Telling the encoding ----

MenuEncoding DetectMenuEncoding(const uint8_t* bytes, size_t n) {
  if (HasSignature(bytes, n)) return MenuEncoding::kUtf8Signature;
  bool cp895Char = false;
  size_t i = 0;
  while (i < n) {
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    char32_t u;
    size_t used = DecodeUtf8(bytes + i, n - i, u);
    // A malformed byte, or a character cut off at the end: not UTF-8.
    if (used < 2) return MenuEncoding::kCp895;
    uint8_t code;
    cp895Char = cp895Char || UnicodeToCp895(u, code);
    i += used;
  }
  // Well-formed throughout, but with no character CP895 has (the bytes of
  // CP895 text such as "█»" can form such pairs): read as it stands.
  return cp895Char ? MenuEncoding::kUtf8 : MenuEncoding::kCp895;
}

// ---- UTF-8 in ----

size_t MenuUtf8ToCp895(uint8_t* bytes, size_t n, std::vector<LostChar>& lost) {
  size_t in = HasSignature(bytes, n) ? 3 : 0;
  size_t out = 0;
  uint32_t line = 1, column = 0;
  while (in < n) {
    const uint8_t b = bytes[in];
    if (b < 0x80) {
      bytes[out++] = b;
      ++in;
      // A line ends at CR, at CR LF (the LF belongs to that end) or at LF.
      if (b == '\r' || b == '\n') {
        if (b == '\r' && in < n && bytes[in] == '\n') bytes[out++] = bytes[in++];
        ++line;
        column = 0;
      } else {
        ++column;
      }
      continue;
    }
    char32_t u;
    size_t used = DecodeUtf8(bytes + in, n - in, u);
    if (used == 0) {  // cut off at the end: each byte is malformed
      u = 0xFFFD;
      used = 1;
    }
    ++column;
    uint8_t code = 0;
    const bool fits = u != 0xFFFD && UnicodeToCp895(u, code) && code != '\r' && code != '\n' &&
                      code != 0x1A;
    if (!fits) {
      lost.push_back(LostChar{line, column, u, out});
      code = '?';
    }
    bytes[out++] = code;
    in += used;
  }
  return out;
}

std::vector<LostChar> Utf8FormsReadAsCp895(const uint8_t* bytes, size_t n) {
  std::vector<LostChar> forms;
  if (DetectMenuEncoding(bytes, n) != MenuEncoding::kCp895) return forms;
  uint32_t line = 1;
  size_t lineStart = 0;
  size_t i = 0;
  while (i < n) {
    const uint8_t b = bytes[i];
    if (b < 0x80) {
      ++i;
      if (b == '\r' || b == '\n') {
        if (b == '\r' && i < n && bytes[i] == '\n') ++i;
        ++line;
        lineStart = i;
      }
      continue;
    }
    char32_t u;
    const size_t used = DecodeUtf8(bytes + i, n - i, u);
    if (used < 2) return {};  // no UTF-8: nothing was meant as UTF-8
    forms.push_back(LostChar{line, static_cast<uint32_t>(i - lineStart + 1), u, i});
    i += used;
  }
  return forms;
}

// ---- UTF-8 out ----

std::string EncodeMenuFile(const uint8_t* cp895, size_t n, MenuEncoding e) {
  if (e == MenuEncoding::kCp895) return std::string(reinterpret_cast<const char*>(cp895), n);
  std::string out;
  if (e == MenuEncoding::kUtf8Signature) out.assign(reinterpret_cast<const char*>(kSignature), 3);
  out += Cp895ToUtf8(cp895, n, /*glyphs=*/false);
  return out;
}

// ---- Names ----

namespace {

struct EncodingName {
  MenuEncoding Encoding;
  const char* Name;
};

constexpr EncodingName kNames[] = {
    {MenuEncoding::kCp895, "cp895"},
    {MenuEncoding::kUtf8, "utf-8"},
    {MenuEncoding::kUtf8Signature, "utf-8-bom"},
};

}  // namespace

const char* MenuEncodingName(MenuEncoding e) {
  for (const EncodingName& n : kNames) {
    if (n.Encoding == e) return n.Name;
  }
  return kNames[0].Name;
}

bool ParseMenuEncoding(const std::string& name, MenuEncoding& e) {
  for (const EncodingName& n : kNames) {
    if (name == n.Name) {
      e = n.Encoding;
      return true;
    }
  }
  return false;
}

MenuEncoding MenuEncodingFromEnvironment() {
  const char* value = std::getenv(kMenuEncodingVar);
  MenuEncoding e = MenuEncoding::kCp895;
  if (value == nullptr || !ParseMenuEncoding(value, e)) return MenuEncoding::kCp895;
  return e;
}

// ---- A menu file as one value ----

MenuFile MakeMenuFile(std::vector<uint8_t> bytes, int error) {
  MenuFile file;
  file.Error = error;
  file.Encoding = DetectMenuEncoding(bytes.data(), bytes.size());
  if (file.Encoding != MenuEncoding::kCp895) {
    bytes.resize(MenuUtf8ToCp895(bytes.data(), bytes.size(), file.Lost));
  }
  file.Bytes = std::move(bytes);
  return file;
}
