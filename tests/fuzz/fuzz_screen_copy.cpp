// Any output, and changes of size, through the screen copy's model (the
// guard and libvterm): no crash, no run longer than a second (the timeout
// below), every snapshot in range. Seeds: tests/fuzz/corpus/screen_copy/,
// the inputs that made libvterm crash or hang before the guard, and the
// named ones cut down from them in tests/fixtures/screen_copy/.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/copy_replay.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // A run over a second is a hang here, unless the caller says otherwise.
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp((*argv)[i], "-timeout=", 9) == 0) return 0;
  }
  static char timeout[] = "-timeout=1";
  static char** args = nullptr;
  args = static_cast<char**>(std::malloc(sizeof(char*) * static_cast<size_t>(*argc + 2)));
  for (int i = 0; i < *argc; ++i) args[i] = (*argv)[i];
  args[*argc] = timeout;
  args[*argc + 1] = nullptr;
  ++*argc;
  *argv = args;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem = ReplayCopyInput(data, size, /*resizes=*/true);
  if (!problem.empty()) {
    std::fprintf(stderr, "screen copy: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
