// Loading a configuration in-process: a full menu of 25 Items with class
// markers, spans, Item references and %NAME% references, from memory and
// from a real file; and loads of growing files, to show the time is linear
// in the file size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "loader/loader.h"
#include "platform/dos_environment.h"
#include "platform/start_up.h"

namespace {

const char* const kEnv[] = {"HOME=/home/bench", "TMP=/var/tmp", "EDITOR=vi", nullptr};

// Item n: a comment label, a command with a span, a reference to the Item
// before it by its key, a variable expanded now and one kept for the menu.
std::string ItemLine(int n, int target) {
  char number[3] = {static_cast<char>('0' + target / 10), static_cast<char>('0' + target % 10), 0};
  char key = static_cast<char>('A' + (n - 1) % 25);
  char previous = static_cast<char>('A' + (n + 23) % 25);
  std::string line = std::string(number) + "=" + key + "   ";
  line += "\xDF" "Item " + std::to_string(n) + "     \xDB\xAFls -la %HOME%\xAE \xDC";
  line += previous;
  line += "\xDB | \xDC%TMP%\xDB\r\n";
  return line;
}

std::string Header(int vsize) {
  return "  2  HMargin\r\n 50  HSize\r\n  1  VMargin\r\n" + std::to_string(vsize) +
         "  VSize\r\n  1  YCur\r\n$0D  Flag\r\n";
}

std::string FullMenu() {
  std::string file = Header(0);
  for (int n = 1; n <= 25; ++n) file += ItemLine(n, n);
  return file;
}

// lines menu lines that replace Items 1..25 in turn.
std::string LinesMenu(int lines) {
  std::string file = Header(25);
  for (int i = 0; i < lines; ++i) file += ItemLine(i + 1, i % 25 + 1);
  return file;
}

void LoadFromMemory(benchmark::State& state, const std::string& file) {
  SetDosEnvironment(kEnv);
  MenuBlock fresh{};
  MenuBlock b;
  UseMenuBlock(b);
  KestoArgs a;
  for (auto _ : state) {
    b = fresh;
    // The bytes as a read gives them, their encoding told, then the load.
    const MenuFile menu = MakeMenuFile(std::vector<uint8_t>(file.begin(), file.end()));
    LoadStop stop = LoadConfiguration(b, menu, a);
    FixYCur(b);
    benchmark::DoNotOptimize(stop);
    benchmark::DoNotOptimize(b);
  }
  if (b.VSize != 25) state.SkipWithError("the menu did not load 25 Items");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}

void BM_Load25ItemsFromMemory(benchmark::State& state) { LoadFromMemory(state, FullMenu()); }
BENCHMARK(BM_Load25ItemsFromMemory);

// The whole loader after binding: MenuDir, the file search (ConfigPath is
// found first), open, read, parse, close.
void BM_Load25ItemsFromFile(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "load_bench.XXXXXX").string();
  std::vector<char> buf(dir.begin(), dir.end());
  buf.push_back(0);
  dir = ::mkdtemp(buf.data());
  std::string path = dir + "/menu.cfg";
  std::ofstream(path, std::ios::binary) << FullMenu();
  std::string menuCfg = "MENUCFG=" + path;
  const char* env[] = {"HOME=/home/bench", "TMP=/var/tmp", menuCfg.c_str(), nullptr};
  SetDosEnvironment(env);
  MenuBlock b{};
  UseMenuBlock(b);
  KestoArgs a;
  for (auto _ : state) {
    b = MenuBlock{};
    benchmark::DoNotOptimize(RunLoader(b, a));
  }
  if (b.VSize != 25) state.SkipWithError("the menu did not load 25 Items");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Load25ItemsFromFile);

void BM_LoadLines(benchmark::State& state) {
  LoadFromMemory(state, LinesMenu(static_cast<int>(state.range(0))));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadLines)->RangeMultiplier(4)->Range(64, 65536)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
