#include "screen_copy/screen_copy.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/clock.h"
#include "screen_copy/copy_helper.h"
#include "screen_copy/screen_model.h"
#include "terminal/terminal_renderer.h"

namespace {

constexpr size_t kMaxBacklog = 64u << 20;    // output waiting in wendix for room
constexpr int kAnswerMs = 1000;              // the longest wait for an answer
constexpr int kStuckMs = 1000;               // a full ring not taken from this long: stuck
constexpr int kMaxRestarts = 3;              // helpers replaced between two snapshots
constexpr size_t kWakeAt = kRingSize / 4;    // bytes waiting that wake a sleeping helper
constexpr size_t kHurryAt = kRingSize / 2;   // bytes waiting that cut its pause short

// Ends a helper: SIGKILL, and its end waited for at most half a second.
void KillHelper(pid_t pid) {
  ::kill(pid, SIGKILL);
  for (int i = 0; i < 100; ++i) {
    pid_t r = ::waitpid(pid, nullptr, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return;
    struct timespec pause = {0, 5000000};
    ::nanosleep(&pause, nullptr);
  }
}

// Cells as the helper wrote them, brought into range: a helper gone wrong
// cannot give the menu a cell it could not draw.
void MendCells(HandoverScreen& s) {
  for (int r = 0; r < s.Rows; ++r) {
    for (int c = 0; c < s.Cols; ++c) {
      OriginalCell& o = s.Originals[static_cast<size_t>(r) * s.Cols + c];
      for (uint32_t& u : o.Chars) {
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) u = 0xFFFD;
      }
      const bool secondHalf = o.Width == 0 && c > 0 && s.Originals[static_cast<size_t>(r) * s.Cols + c - 1].Width == 2;
      if (o.Width > 2 || (o.Width == 0 && !secondHalf) || (o.Width == 2 && c + 1 >= s.Cols)) o.Width = 1;
      if (o.Width == 2 && s.Originals[static_cast<size_t>(r) * s.Cols + c + 1].Width != 0) o.Width = 1;
      if (o.Pen.Underline > kUnderlineDashed) o.Pen.Underline = kUnderlineSingle;
      if (o.Pen.Fg.Kind > kColourRgb) o.Pen.Fg = CellColour{};
      if (o.Pen.Bg.Kind > kColourRgb) o.Pen.Bg = CellColour{};
      if (o.Pen.UnderlineColour.Kind > kColourRgb) o.Pen.UnderlineColour = CellColour{};
    }
  }
}

}  // namespace

// ---- Starting and ending ----

bool ScreenCopy::Start(int rows, int cols) {
  Rows = rows;
  Cols = cols;
  Sound = true;
  return Launch();
}

bool ScreenCopy::Launch() {
  void* map = ::mmap(nullptr, sizeof(CopyShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return false;
  CopyShared* shared = new (map) CopyShared;
  shared->StartRows = Rows;
  shared->StartCols = Cols;
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0) RunCopyHelper(*shared, parent);
  if (pid < 0) {
    ::munmap(map, sizeof(CopyShared));
    return false;
  }
  Shared = shared;
  Helper = pid;
  ++Generation;
  Written = 0;
  EventsPosted = 0;
  Backlog.clear();
  BacklogHead = 0;
  Waiting.clear();
  FullSince = 0;
  return true;
}

void ScreenCopy::Stop() {
  if (Helper > 0) KillHelper(Helper);
  Helper = -1;
  if (Shared != nullptr) ::munmap(Shared, sizeof(CopyShared));
  Shared = nullptr;
}

bool ScreenCopy::Replace() {
  Stop();
  Sound = false;
  ++Restarts;
  if (!Launch()) return false;
  if (HaveKnown) {
    std::string seed = DrawWholeScreen(Known, Rows, Cols);
    Feed(seed.data(), seed.size());
  }
  return true;
}

bool ScreenCopy::HelperGone() {
  if (Helper <= 0) return true;
  if (::waitpid(Helper, nullptr, WNOHANG) != Helper) return false;
  Helper = -1;  // reaped: its pid may be another's now
  return true;
}

void ScreenCopy::CheckHelper() {
  if (Shared == nullptr || !HelperGone()) return;
  if (Restarts < kMaxRestarts) {
    Replace();
  } else {
    Stop();  // lost until the next request
    Sound = false;
  }
}

// ---- Feeding ----

size_t ScreenCopy::Room() const {
  return kRingSize - static_cast<size_t>(Written - Shared->Taken.load(std::memory_order_acquire));
}

void ScreenCopy::CopyIn(const char* bytes, size_t n) {
  while (n > 0) {
    const size_t at = static_cast<size_t>(Written % kRingSize);
    size_t k = n < kRingSize - at ? n : kRingSize - at;
    std::memcpy(Shared->Ring + at, bytes, k);
    Written += k;
    bytes += k;
    n -= k;
  }
  Shared->Written.store(Written);
}

void ScreenCopy::Wake() {
  Shared->Wake.fetch_add(1);
  FutexWake(Shared->Wake);
}

void ScreenCopy::Feed(const char* bytes, size_t n) {
  if (Shared == nullptr || n == 0) return;
  if (BacklogHead < Backlog.size() || !Waiting.empty()) {
    Backlog.append(bytes, n);
    Push();
    return;
  }
  size_t k = Room();
  if (k > n) k = n;
  CopyIn(bytes, k);
  if (k < n) {
    Backlog.append(bytes + k, n - k);
    NoteFull();
  }
  WakeForBytes();
}

void ScreenCopy::WakeForBytes() {
  // A sleeping helper is left to sleep until a request comes or the bytes
  // fill a quarter of the ring, one that pauses until they fill half of
  // it: typing and echo cost it nothing, and what it then reads in one go
  // costs it least. Once for each time it has taken more.
  if (Shared == nullptr) return;
  const uint64_t taken = Shared->Taken.load(std::memory_order_acquire);
  const uint64_t waiting = Written - taken;
  if (taken != WokenAt && waiting >= (Shared->Sleeping.load() ? kWakeAt : kHurryAt)) {
    WokenAt = taken;
    Wake();
  }
}

void ScreenCopy::NoteFull() {
  // The helper has to keep up, more or less: one that takes nothing for a
  // second, or leaves 64 MB waiting, is replaced.
  const uint64_t taken = Shared->Taken.load(std::memory_order_acquire);
  const long long now = MonotonicMs();
  if (FullSince == 0 || taken != FullTaken) {
    FullSince = now;
    FullTaken = taken;
  }
  if (now - FullSince >= kStuckMs || Backlog.size() - BacklogHead > kMaxBacklog) {
    FullSince = 0;
    Replace();
  }
}

void ScreenCopy::Push() {
  if (Shared == nullptr) return;
  bool posted = false;
  for (;;) {
    const uint64_t end = Written + (Backlog.size() - BacklogHead);
    const uint64_t until = Waiting.empty() ? end : Waiting.front().At;
    size_t k = static_cast<size_t>(until - Written);
    const size_t room = Room();
    if (k > room) k = room;
    if (k > 0) {
      CopyIn(Backlog.data() + BacklogHead, k);
      BacklogHead += k;
    }
    if (BacklogHead == Backlog.size()) {
      Backlog.clear();
      BacklogHead = 0;
    } else if (BacklogHead > (1u << 20) && BacklogHead > Backlog.size() / 2) {
      Backlog.erase(0, BacklogHead);
      BacklogHead = 0;
    }
    if (Waiting.empty() || Waiting.front().At != Written ||
        EventsPosted - Shared->EventsTaken.load(std::memory_order_acquire) >= kEventSlots) {
      break;
    }
    const Event& e = Waiting.front();
    Shared->Events[EventsPosted % kEventSlots] = SharedEvent{e.At, e.Kind, e.A, e.B, e.Seq};
    Shared->EventsWritten.store(++EventsPosted);
    Waiting.erase(Waiting.begin());
    posted = true;
  }
  if (BacklogHead < Backlog.size()) {
    NoteFull();
  } else {
    FullSince = 0;
  }
  if (Shared == nullptr) return;
  if (posted) {
    Wake();
  } else {
    WakeForBytes();
  }
}

void ScreenCopy::Post(uint32_t kind, int a, int b, uint32_t seq) {
  if (Shared == nullptr) return;
  Waiting.push_back(Event{Written + (Backlog.size() - BacklogHead), kind, a, b, seq});
  Push();
}

void ScreenCopy::Resize(int rows, int cols) {
  Rows = rows;
  Cols = cols;
  Sound = false;  // the terminal may reflow its lines; the copy does not
  Post(kEventResize, rows, cols, 0);
}

// ---- Requests ----

bool ScreenCopy::Ask(uint32_t kind, int32_t a) {
  if (Shared == nullptr && !Replace()) return false;
  const uint32_t seq = ++NextSeq;
  const uint32_t generation = Generation;
  Post(kind, a, 0, seq);
  const long long deadline = MonotonicMs() + kAnswerMs;
  for (;;) {
    Push();
    // Replaced meanwhile (stuck with the ring full): the request went with
    // the old helper.
    if (Shared == nullptr || Generation != generation) return false;
    const uint32_t answered = Shared->Answered.load(std::memory_order_acquire);
    if (answered == seq) return true;
    const long long left = deadline - MonotonicMs();
    if (left <= 0 || HelperGone()) break;
    FutexWait(Shared->Answered, answered, left < 20 ? static_cast<int>(left) : 20);
  }
  // Dead, stopped or far behind: a fresh helper from the last snapshot.
  Replace();
  return false;
}

bool ScreenCopy::Snapshot(HandoverScreen& out) {
  // The request may go to a replaced helper; a second one is asked then.
  if (!Ask(kEventSnapshot) && !Ask(kEventSnapshot)) return false;
  // Each field once, then checked, then used: a helper gone wrong may
  // write them again meanwhile.
  const CopyShared& s = *Shared;
  const int32_t rows = ReadOnce(s.Rows), cols = ReadOnce(s.Cols);
  if (rows < 1 || rows > kHandoverMaxSide || cols < 1 || cols > kHandoverMaxSide) {
    Replace();
    return false;
  }
  const int32_t cursorRow = ReadOnce(s.CursorRow), cursorCol = ReadOnce(s.CursorCol);
  out.Rows = rows;
  out.Cols = cols;
  out.CursorRow = cursorRow < 0 ? 0 : (cursorRow >= rows ? rows - 1 : cursorRow);
  out.CursorCol = cursorCol < 0 ? 0 : (cursorCol >= cols ? cols - 1 : cursorCol);
  out.CursorVisible = ReadOnce(s.CursorVisible) != 0;
  out.Originals.assign(s.Cells, s.Cells + static_cast<size_t>(rows) * static_cast<size_t>(cols));
  MendCells(out);
  if (ReadOnce(s.Diverged) != 0) Sound = false;
  Known = out;
  HaveKnown = true;
  Restarts = 0;
  return true;
}

std::string ScreenCopy::Tidy(bool shape, int cursorStyle) {
  if (Ask(shape ? kEventTidyShape : kEventTidy, cursorStyle)) {
    const uint32_t length = ReadOnce(Shared->TidyLen);  // once: checked, then used
    return std::string(Shared->Tidy, length < kTidyMax ? length : kTidyMax);
  }
  // Nothing is known of what the command left: every mode that can be put
  // back without harm (not the palette, not 132 columns, which may clear
  // the screen); the cursor goes home with the margins, and the next menu
  // draws the whole screen.
  std::string out =
      "\x1b[?1049l"      // the main screen
      "\x1b[0m"          // SGR 0
      "\x0f\x1b(B"       // SI, G0 = ASCII
      "\x1b[4l"          // IRM off
      "\x1b[?6l"         // DECOM off
      "\x1b[?7h"         // DECAWM on
      "\x1b[?1l\x1b>"    // DECCKM off, DECKPNM
      "\x1b[r"           // DECSTBM: the full screen
      "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l"  // mouse reports off
      "\x1b[?25h"        // DECTCEM: cursor shown
      "\x1b[?2004l"      // bracketed paste off
      "\x1b[?1004l"      // focus events off
      "\x1b[<99u"        // kitty flags: all popped
      "\x1b[>4m"         // XTMODKEYS: modifyOtherKeys put back
      "\x1b[?5l"         // DECSCNM: normal video
      "\x1b[20l"         // LNM off
      "\x1b[?69l"        // DECLRMM off: no left and right margins
      "\x1b[?2026l";     // synchronized output ended
  if (shape && cursorStyle >= 0) out += "\x1b[" + std::to_string(cursorStyle) + " q";  // DECSCUSR: the user's style
  Feed(out.data(), out.size());
  Sound = false;
  return out;
}

std::string ScreenCopy::ModesAgain() {
  if (!Ask(kEventModes)) return std::string();
  const uint32_t length = ReadOnce(Shared->TidyLen);  // once: checked, then used
  return std::string(Shared->Tidy, length < kTidyMax ? length : kTidyMax);
}

// ---- Drawing a screen ----

std::string DrawWholeScreen(const HandoverScreen& screen, int rows, int cols) {
  std::vector<uint8_t> video;
  ScreenHandover handed = HandoverView(screen, video);
  if (handed.Rows <= 0) return std::string();
  TerminalScreen drawn;
  drawn.VisibleRows = rows;
  drawn.VisibleCols = cols;
  InitTerminalScreen(drawn, handed.Rows, handed.Cols, TerminalTrueColour(), &handed);
  drawn.CursorRow = handed.CursorRow;  // drawn at the terminal's edge when outside it
  drawn.CursorCol = handed.CursorCol;
  std::vector<uint8_t> out;
  RenderWholeScreen(drawn, out);
  return std::string(out.begin(), out.end());
}
