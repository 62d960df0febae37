// Any bytes as a configuration file, read by the loader into a block that
// lies between guard bytes. Fails on a write outside the fields the loader
// may change (the header, Items 1..25 and Flag with Talk kept), and on
// limits broken.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "loader/loader.h"
#include "platform/dos_environment.h"
#include "platform/start_up.h"
#include "platform/std_output.h"

namespace {

struct Guarded {
  uint8_t Before[64];
  MenuBlock Block;
  uint8_t After[64];
};

size_t gPrinted = 0;
void CountOutput(const uint8_t*, size_t n) { gPrinted += n; }

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    static const char* env[] = {"TMP=C:\\TEMP", "HOME=/home/fuzz", "LONG=" "0123456789012345678901234567890123456789"
                                "0123456789012345678901234567890123456789", nullptr};
    SetDosEnvironment(env);
    SetOutputSink(CountOutput);
    return true;
  }();
  (void)once;

  // The first byte chooses Talk, the number of positional parameters and
  // whether the file starts with the UTF-8 signature (so that any bytes go
  // through the conversion).
  uint8_t mode = size > 0 ? data[0] : 0;
  if (size > 0) {
    ++data;
    --size;
  }
  static uint8_t withSignature[1 << 20];
  if ((mode & 0x10) && size + 3 <= sizeof withSignature) {
    std::memcpy(withSignature, "\xEF\xBB\xBF", 3);
    std::memcpy(withSignature + 3, data, size);
    data = withSignature;
    size += 3;
  }
  static Guarded g;
  std::memset(&g, 0xA5, sizeof g);
  g.Block.Flag = (mode & 1) ? 0xFF : 0xBF;
  const uint8_t talk = g.Block.Flag & kTalk;
  UseMenuBlock(g.Block);

  KestoArgs a;
  static const char* const kParams[] = {"one", "%2", "\xDB\xAF", "", "x y", "%", "seven"};
  a.ParCount = static_cast<uint8_t>((mode >> 1) % (kMaxParams + 1));
  for (int i = 0; i < a.ParCount; ++i) a.Params[i] = MakeText(kParams[i]);

  const MenuFile file = MakeMenuFile(std::vector<uint8_t>(data, data + size));
  LoadStop stop = LoadConfiguration(g.Block, file, a);
  if (stop.Code == 0) FixYCur(g.Block);
  Check(stop.Code == 0 || stop.Code == 106);

  for (uint8_t byte : g.Before) Check(byte == 0xA5);
  for (uint8_t byte : g.After) Check(byte == 0xA5);
  for (uint8_t byte : g.Block.CommandLine) Check(byte == 0xA5);
  Check(g.Block.CommandLineLen == 0xA5);
  Check((g.Block.Flag & kTalk) == talk);
  if (stop.Code == 0) {
    Check(g.Block.HSize <= 50 && g.Block.VSize <= 25);
    for (int n = 1; n <= g.Block.VSize; ++n) {
      Check(Item(g.Block, n).CharClass[10] == 0 || Item(g.Block, n).CharClass[10] == 0xA5);
      for (int k = 0; k < 10; ++k) Check(Item(g.Block, n).CharClass[k] <= 242 || Item(g.Block, n).CharClass[k] == 0xA5);
    }
  }
  if (!talk) Check(gPrinted == 0);
  gPrinted = 0;
  return 0;
}
