// The screen copy's model (sanitiser, feed plan, carrier, guard, libvterm)
// fed output in 64 KB pieces, as its helper takes it from the ring:
// (a) plain text lines (cat of a file; CR LF, as a pseudo-terminal passes
// them on), (b) lines with colours every few
// words (ls --color, compilers), (c) whole-screen redraws with cursor moves
// (top, an editor), which nothing can leave out. Throughput in bytes per
// second; the helper's CPU for bulk output is about size / rate.
#include <benchmark/benchmark.h>
#include <string>

#include "screen_copy/screen_model.h"

namespace {

std::string PlainLines() {
  std::string out;
  for (int i = 0; out.size() < (4u << 20); ++i) {
    out += std::to_string(100000 + i) + " the quick brown fox jumps over the lazy dog 0123456789 abcdefghij\r\n";
  }
  return out;
}

std::string ColouredLines() {
  std::string out;
  for (int i = 0; out.size() < (4u << 20); ++i) {
    out += "\x1b[01;34mdirectory" + std::to_string(i) + "\x1b[0m  \x1b[01;32mprogram\x1b[0m  file.txt  "
           "\x1b[38;5;208mwarning:\x1b[0m text \xc3\xa9t\xc3\xa9 \xe6\xbc\xa2\r\n";
  }
  return out;
}

std::string Redraws() {
  std::string out;
  for (int frame = 0; out.size() < (4u << 20); ++frame) {
    out += "\x1b[H\x1b[7m top - " + std::to_string(frame) + " up 3 days \x1b[m\x1b[K";
    for (int r = 2; r <= 24; ++r) {
      out += "\x1b[" + std::to_string(r) + ";1H" + std::to_string(1000 + r) + " user  20   0  " +
             std::to_string(frame * r % 99999) + " \x1b[1mS\x1b[m  0.3  1.2   0:0" + std::to_string(r % 10) +
             ".12 process\x1b[K";
    }
  }
  return out;
}

void FeedModel(benchmark::State& state, const std::string& output) {
  for (auto _ : state) {
    ScreenModel model;
    model.Start(25, 80);
    for (size_t at = 0; at < output.size(); at += 65536) {
      const size_t n = output.size() - at < 65536 ? output.size() - at : 65536;
      model.Feed(output.data() + at, n);
    }
    HandoverScreen screen;
    model.Snapshot(screen);
    benchmark::DoNotOptimize(screen.Originals.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(output.size()));
}

void BM_PlainLines(benchmark::State& state) { FeedModel(state, PlainLines()); }
void BM_ColouredLines(benchmark::State& state) { FeedModel(state, ColouredLines()); }
void BM_Redraws(benchmark::State& state) { FeedModel(state, Redraws()); }

BENCHMARK(BM_PlainLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColouredLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redraws)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
