// Bytes and time the terminal console needs for (a) the first full 80 x 25
// frame, (b) a change of one cell, (c) the four cells of a selection move,
// in 16-colour and in truecolor mode. Counter "bytes" is per operation.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include "terminal/terminal_console.h"

namespace {

struct Sink {
  int Fd = memfd_create("console_bench", 0);
  ~Sink() { close(Fd); }
  // Bytes written since the last call.
  size_t Take() {
    off_t end = lseek(Fd, 0, SEEK_END);
    ftruncate(Fd, 0);
    lseek(Fd, 0, SEEK_SET);
    return static_cast<size_t>(end);
  }
};

TerminalOptions Options(int fd, bool trueColour) {
  TerminalOptions o;
  o.InFd = -1;
  o.OutFd = fd;
  o.TrueColour = trueColour;
  o.SetUpTerminal = false;
  o.AskCursor = false;
  o.Rows = 25;
  o.Cols = 80;
  return o;
}

// A menu over a screen of text: the user's lines in 07h, a framed window in
// 1Fh with Items in 1Eh and a comment in 18h.
void DrawFrame(TerminalConsole& con) {
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      uint8_t ch = static_cast<uint8_t>('a' + (r * 7 + c) % 26);
      uint8_t attr = 0x07;
      if (r >= 4 && r <= 16 && c >= 20 && c <= 59) {
        bool frame = r == 4 || r == 16 || c == 20 || c == 59;
        ch = frame ? 0xC4 : static_cast<uint8_t>('A' + (r + c) % 26);
        attr = frame ? 0x1F : c > 45 ? 0x18 : 0x1E;
      }
      con.SetCell(r, c, MakeCell(ch, attr));
    }
  }
}

void FirstFrame(benchmark::State& state) {
  Sink sink;
  bool trueColour = state.range(0) != 0;
  size_t bytes = 0;
  for (auto _ : state) {
    TerminalConsole con(Options(sink.Fd, trueColour), nullptr);
    con.SetCursorShape(0xA080);
    DrawFrame(con);
    con.Flush();
    bytes = sink.Take();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void OneCell(benchmark::State& state) {
  Sink sink;
  bool trueColour = state.range(0) != 0;
  TerminalConsole con(Options(sink.Fd, trueColour), nullptr);
  con.SetCursorShape(0xA080);
  DrawFrame(con);
  con.Flush();
  sink.Take();
  size_t bytes = 0;
  unsigned i = 0;
  for (auto _ : state) {
    // Two cells far apart take turns, each change in a colour other than
    // the last one sent: a cursor move, a colour and the glyph every time.
    ++i;
    bool first = i % 2 != 0;
    con.SetCell(first ? 12 : 2, first ? 40 : 70, MakeCell((i / 2) % 2 ? 'X' : 'Y', first ? 0x4E : 0x2F));
    con.Flush();
    bytes = sink.Take();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void SelectionMove(benchmark::State& state) {
  Sink sink;
  bool trueColour = state.range(0) != 0;
  TerminalConsole con(Options(sink.Fd, trueColour), nullptr);
  con.SetCursorShape(0xA080);  // the cursor is hidden while the menu is navigated
  DrawFrame(con);
  int row = 6;
  con.SetCell(row, 21, MakeCell(16, 0x1F));
  con.SetCell(row, 58, MakeCell(17, 0x1F));
  con.Flush();
  sink.Take();
  size_t bytes = 0;
  for (auto _ : state) {
    int next = row == 14 ? 6 : row + 1;
    con.SetCell(row, 21, MakeCell(' ', 0x1F));  // markers off
    con.SetCell(row, 58, MakeCell(' ', 0x1F));
    con.SetCell(next, 21, MakeCell(16, 0x1F));  // ► ◄ on the next line
    con.SetCell(next, 58, MakeCell(17, 0x1F));
    con.MoveCursor(next, 21);  // the hidden cursor on the marker, as the menu puts it
    row = next;
    con.Flush();
    bytes = sink.Take();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// The same move while the cursor stands visible on the Item being edited:
// the cursor has to come back after the markers.
void SelectionMoveVisibleCursor(benchmark::State& state) {
  Sink sink;
  bool trueColour = state.range(0) != 0;
  TerminalConsole con(Options(sink.Fd, trueColour), nullptr);
  con.SetCursorShape(0x808F);
  DrawFrame(con);
  int row = 6;
  con.Flush();
  sink.Take();
  size_t bytes = 0;
  for (auto _ : state) {
    int next = row == 14 ? 6 : row + 1;
    con.SetCell(row, 21, MakeCell(' ', 0x1F));
    con.SetCell(row, 58, MakeCell(' ', 0x1F));
    con.SetCell(next, 21, MakeCell(16, 0x1F));
    con.SetCell(next, 58, MakeCell(17, 0x1F));
    con.MoveCursor(next, 23);
    row = next;
    con.Flush();
    bytes = sink.Take();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(FirstFrame)->ArgName("truecolour")->Arg(0)->Arg(1);
BENCHMARK(OneCell)->ArgName("truecolour")->Arg(0)->Arg(1);
BENCHMARK(SelectionMove)->ArgName("truecolour")->Arg(0)->Arg(1);
BENCHMARK(SelectionMoveVisibleCursor)->ArgName("truecolour")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
