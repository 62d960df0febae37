/*
 * Sends text out by destination: a file or pipe gets the bytes as given, a terminal gets them
 * through ShownText. WriteOutput takes CP895 and tries gSink first, so a set sink receives the raw
 * bytes with no terminal check or conversion. WriteHostText takes UTF-8 and does not consult the
 * sink.
 */
#include "platform/std_output.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

#include "common/cp895.h"

namespace {

OutputSink gSink = nullptr;

}  // namespace

// On false, part of the bytes may already be out; n of 0 succeeds without a write.
bool WriteAll(int fd, const void* bytes, size_t n) {
  const char* p = static_cast<const char*>(bytes);
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool StdoutIsTerminal() {
  // Kept for the whole run, so redirecting descriptor 1 later does not change the answer.
  static const bool terminal = ::isatty(1) == 1;
  return terminal;
}

void SetOutputSink(OutputSink sink) { gSink = sink; }

// ---- The one way out for text ----

std::string ShownText(const char* utf8, size_t n) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(utf8);
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n;) {
    const uint8_t c = s[i];
    if (c < 0x80) {
      const bool acts = c == '\r' || c == '\n' || c == 8 || c == 7;
      if (acts || (c >= 0x20 && c != 0x7F)) {
        out += static_cast<char>(c);
      } else {
        AppendUtf8(out, kCp895Glyph[c]);  // shown as the teletype draws it
      }
      ++i;
      continue;
    }
    char32_t u = 0;
    const size_t used = DecodeUtf8(s + i, n - i, u);
    // With used at 0, i would never advance, so the loop has to end here.
    if (used == 0) {  // a character cut off at the end
      out += '?';
      break;
    }
    // A terminal may obey a C1 control (CSI as 9Bh) as it obeys ESC [.
    if ((used == 1 && u == 0xFFFD) || (u >= 0x80 && u <= 0x9F)) {
      // A real U+FFFD takes three bytes and is kept; C2 9B (U+009B) becomes a single "?".
      out += '?';
    } else {
      out.append(utf8 + i, used);
    }
    i += used;
  }
  return out;
}

bool WriteHostText(int fd, const std::string& utf8) {
  if (utf8.empty()) return true;
  const bool terminal = fd == 1 ? StdoutIsTerminal() : ::isatty(fd) == 1;
  if (!terminal) return WriteAll(fd, utf8.data(), utf8.size());
  const std::string shown = ShownText(utf8);
  return WriteAll(fd, shown.data(), shown.size());
}

// ---- Standard output ----

void WriteOutput(const uint8_t* bytes, size_t n) {
  if (n == 0) return;
  if (gSink != nullptr) {
    gSink(bytes, n);
  } else if (StdoutIsTerminal()) {
    const std::string shown = ShownText(Cp895ToUtf8(bytes, n, /*glyphs=*/false));
    WriteAll(1, shown.data(), shown.size());
  } else {
    WriteAll(1, bytes, n);
  }
}

void WriteOutputText(const Text& t) { WriteOutput(t.Chars, t.Len); }

// Stops at the first zero byte; text that may hold one needs WriteOutput with its length.
void WriteOutputString(const char* bytes) {
  WriteOutput(reinterpret_cast<const uint8_t*>(bytes), std::strlen(bytes));
}
