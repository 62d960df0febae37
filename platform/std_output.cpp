#include "platform/std_output.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

#include "common/cp895.h"

namespace {

OutputSink gSink = nullptr;

}  // namespace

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
  static const bool terminal = ::isatty(1) == 1;
  return terminal;
}

void SetOutputSink(OutputSink sink) { gSink = sink; }

void WriteOutput(const uint8_t* bytes, size_t n) {
  if (n == 0) return;
  if (gSink != nullptr) {
    gSink(bytes, n);
  } else if (StdoutIsTerminal()) {
    std::string utf8 = Cp895ToUtf8(bytes, n, /*glyphs=*/false);
    WriteAll(1, utf8.data(), utf8.size());
  } else {
    WriteAll(1, bytes, n);
  }
}

void WriteOutputText(const Text& t) { WriteOutput(t.Chars, t.Len); }

void WriteOutputString(const char* bytes) {
  WriteOutput(reinterpret_cast<const uint8_t*>(bytes), std::strlen(bytes));
}
