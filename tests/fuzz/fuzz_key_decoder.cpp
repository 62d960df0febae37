// Any bytes as terminal input, decoded as the console decodes them, in every
// family, before and after the Esc wait, and read as replies as the
// Controller reads them; and any bytes as a compiled terminfo entry. Fails
// when a decode uses more bytes than it was given, asks for more once the
// wait is over (the console would wait for ever), reports a mouse event
// outside the grid's range of numbers, or a reply's body outside the reply.
// The same bytes as a paste's, cut into reads by the first byte: never more
// taken than given, and a paste always ends once its bound has passed.
#include <cstdint>
#include <cstdlib>

#include "terminal/key_decoder.h"
#include "terminal/paste_reader.h"
#include "terminal/terminfo_keys.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (KeyFamily family : {KeyFamily::kXterm, KeyFamily::kRxvt, KeyFamily::kLinux}) {
    KeyDecoder d;
    d.SetFamily(family);
    TerminfoFacts facts;
    AddTerminfoKeys(data, size, &d, facts);
    for (int elapsed : {0, kEscWaitMs}) {
      size_t at = 0;
      while (at < size) {
        KeyDecode k = d.Decode(data + at, size - at, elapsed);
        if (k.Kind == KeyDecodeKind::kNeedMore) {
          Check(elapsed < kEscWaitMs && k.Length == 0);
          break;
        }
        Check(k.Length >= 1 && k.Length <= size - at);
        if (k.Kind == KeyDecodeKind::kMouseReport) {
          Check(k.Mouse.Row >= 0 && k.Mouse.Col >= 0 && k.Mouse.Row <= 100000 && k.Mouse.Col <= 100000);
        }
        at += k.Length;
      }
    }
  }
  if (size > 0) {
    PasteReader paste;
    paste.Begin();
    const size_t cut = data[0] % 16 + 1;
    size_t have = 0, at = 0;
    while (paste.Open() && have < size) {
      have = have + cut < size ? have + cut : size;
      const size_t used = paste.Take(data + at, have - at, have == size ? kPasteIdleMs : 0);
      Check(used <= have - at);
      at += used;
    }
    Check(!paste.Open() || paste.Take(data + at, size - at, kPasteIdleMs) <= size - at);
    Check(!paste.Open());
    KeyDecoder d;
    Check(paste.Text(d).Len <= 255);
  }
  // Replies at every ESC, as the Controller looks for them.
  for (size_t at = 0; at < size; ++at) {
    if (data[at] != 0x1B) continue;
    KeyDecode r = DecodeReply(data + at, size - at);
    if (r.Kind == KeyDecodeKind::kNeedMore || r.Kind == KeyDecodeKind::kNoReply) {
      Check(r.Length == 0);
      if (r.Kind == KeyDecodeKind::kNeedMore) Check(size - at < kMaxStringReply);
      continue;
    }
    Check(IsReplyKind(r.Kind) && r.Length >= 2 && r.Length <= size - at);
    if (r.Kind == KeyDecodeKind::kStringReport) Check(r.BodyStart + r.BodyLength < r.Length);
  }
  return 0;
}
