/*
 * Plays a stream of terminal output into a libvterm screen on a worker thread and reads the result
 * back on request. Feed and Resize only queue under Lock; Work swaps both queues out, unlocks, and
 * passes the batch through Apply. Snapshot and Tidy wait until nothing is queued or in hand, then
 * use the terminal themselves while still holding Lock. Start must come first, as it creates the
 * terminal and the thread.
 */
#include "controller/screen_copy.h"

#include <cstdio>
#include <cstring>
#include <vterm.h>

namespace {

constexpr size_t kMaxBacklog = 64u << 20;

int OnTermProp(VTermProp prop, VTermValue* val, void* user) {
  ScreenCopy* copy = static_cast<ScreenCopy*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) copy->CursorVisible = val->boolean != 0;
  if (prop == VTERM_PROP_ALTSCREEN) copy->AltScreen = val->boolean != 0;
  if (prop == VTERM_PROP_MOUSE) copy->Mouse = val->number;
  return 1;
}

const VTermScreenCallbacks kCallbacks = {nullptr, nullptr, nullptr, &OnTermProp,
                                         nullptr, nullptr, nullptr, nullptr};

// The real terminal answers the programs' queries; the copy stays silent.
void DropReplies(const char*, size_t, void*) {}

static_assert(VTERM_MAX_CHARS_PER_CELL == kCellChars, "a cell keeps every character libvterm keeps");

// The default test comes first because a libvterm default colour also carries an indexed or RGB
// value, which would otherwise be taken for a chosen colour.
CellColour ColourOf(const VTermColor& c, bool fg) {
  CellColour out;
  if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return out;
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    out.Kind = kColourIndexed;
    out.Value[0] = c.indexed.idx;
  } else {
    out.Kind = kColourRgb;
    out.Value[0] = c.rgb.red;
    out.Value[1] = c.rgb.green;
    out.Value[2] = c.rgb.blue;
  }
  return out;
}

}  // namespace

void ScreenCopy::Start(int rows, int cols) {
  Rows = rows;
  Cols = cols;
  Term = vterm_new(rows, cols);
  vterm_set_utf8(Term, 1);
  vterm_output_set_callback(Term, &DropReplies, nullptr);
  Screen = vterm_obtain_screen(Term);
  // Without this libvterm keeps no second buffer for the alternate screen.
  vterm_screen_enable_altscreen(Screen, 1);
  vterm_screen_set_callbacks(Screen, &kCallbacks, this);
  vterm_screen_reset(Screen, 1);
  Running = true;
  // Started last: Work uses Term without taking Lock for it.
  Thread = std::thread([this] { Work(); });
}

// Work looks at Stopping before it takes a batch, so a batch in hand is finished but bytes still
// queued are dropped. The join must precede vterm_free; Running makes a second call, such as the
// destructor's, do nothing.
void ScreenCopy::Stop() {
  if (!Running) return;
  {
    std::lock_guard<std::mutex> guard(Lock);
    Stopping = true;
  }
  Wake.notify_one();
  Thread.join();
  Running = false;
  vterm_free(Term);
  Term = nullptr;
}

void ScreenCopy::Feed(const char* bytes, size_t n) {
  std::unique_lock<std::mutex> lock(Lock);
  // Tested before the append, so the backlog can pass the limit by the size of one Feed.
  if (Pending.size() > kMaxBacklog) {
    Idle.wait(lock, [&] { return Pending.size() <= kMaxBacklog; });
  }
  // With something already queued the worker needs no wake: it tests the queues again before it
  // sleeps.
  bool wasEmpty = Pending.empty() && Changes.empty();
  Pending.append(bytes, n);
  lock.unlock();
  if (wasEmpty) Wake.notify_one();
}

void ScreenCopy::Resize(int rows, int cols) {
  std::unique_lock<std::mutex> lock(Lock);
  // At is an offset into Pending. With 100 bytes queued, a resize and 50 more bytes, Work applies
  // 0 to 100, resizes, then applies 100 to 150.
  Changes.push_back({Pending.size(), rows, cols});
  lock.unlock();
  Wake.notify_one();
}

void ScreenCopy::Apply(const char* bytes, size_t n) {
  Ranges.clear();
  PlanFeed(Tracker, bytes, n, Rows, Ranges);
  for (const FeedRange& r : Ranges) {
    Sanitizer.Apply(bytes + r.Start, r.Length, Clean);
    Carrier.Apply(Clean.data(), Clean.size(), Carried);
    if (!Carried.empty()) vterm_input_write(Term, Carried.data(), Carried.size());
  }
}

void ScreenCopy::Work() {
  std::string work;
  std::vector<SizeChange> changes;
  std::unique_lock<std::mutex> lock(Lock);
  for (;;) {
    Wake.wait(lock, [&] { return Stopping || !Pending.empty() || !Changes.empty(); });
    if (Stopping) return;
    work.swap(Pending);
    changes.swap(Changes);
    // Set before unlocking; otherwise WaitIdle would see empty queues and take an unapplied batch
    // for done.
    Busy = true;
    lock.unlock();
    Idle.notify_all();  // a Feed waiting for room may go on

    size_t at = 0;
    for (const SizeChange& c : changes) {
      if (c.At > at) Apply(work.data() + at, c.At - at);
      at = c.At;
      Rows = c.Rows;
      Cols = c.Cols;
      vterm_set_size(Term, c.Rows, c.Cols);
    }
    if (work.size() > at) Apply(work.data() + at, work.size() - at);
    work.clear();
    changes.clear();

    lock.lock();
    Busy = false;
    Idle.notify_all();
  }
}

// Returns with the lock held, and the worker cannot take another batch until the caller releases
// it.
void ScreenCopy::WaitIdle(std::unique_lock<std::mutex>& lock) {
  Idle.wait(lock, [&] { return !Busy && Pending.empty() && Changes.empty(); });
}

void ScreenCopy::Snapshot(HandoverScreen& out) {
  std::unique_lock<std::mutex> lock(Lock);
  WaitIdle(lock);
  out.Rows = Rows;
  out.Cols = Cols;
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(Term), &pos);
  out.CursorRow = pos.row;
  out.CursorCol = pos.col;
  out.CursorVisible = CursorVisible;
  out.Originals.assign(static_cast<size_t>(Rows) * static_cast<size_t>(Cols), OriginalCell{});
  for (int r = 0; r < Rows; ++r) {
    for (int c = 0; c < Cols; ++c) {
      VTermScreenCell cell;
      OriginalCell& o = out.Originals[static_cast<size_t>(r) * Cols + c];
      // A cell that cannot be read stays a default OriginalCell.
      if (!vterm_screen_get_cell(Screen, VTermPos{r, c}, &cell)) continue;
      if (cell.chars[0] == static_cast<uint32_t>(-1)) {
        o.Width = 0;  // the second half of a wide glyph
      } else {
        for (int i = 0; i < kCellChars && cell.chars[i] != 0; ++i) o.Chars[i] = cell.chars[i];
        o.Width = cell.width == 2 ? 2 : 1;
      }
      uint8_t style = FaintConcealOfFont(cell.attrs.font);
      if (cell.attrs.bold) style |= kStyleBold;
      if (cell.attrs.italic) style |= kStyleItalic;
      if (cell.attrs.blink) style |= kStyleBlink;
      if (cell.attrs.reverse) style |= kStyleReverse;
      if (cell.attrs.strike) style |= kStyleStrike;
      o.Pen.Style = style;
      o.Pen.Underline = static_cast<uint8_t>(cell.attrs.underline);
      o.Pen.Fg = ColourOf(cell.fg, true);
      o.Pen.Bg = ColourOf(cell.bg, false);
    }
  }
}

std::string ScreenCopy::Tidy(bool shape) {
  std::unique_lock<std::mutex> lock(Lock);
  WaitIdle(lock);
  std::string out;
  // Leaving the alternate screen is applied first because it moves the cursor, whose position is
  // read next.
  if (AltScreen) {
    out += "\x1b[?1049l";  // back to the main screen and its cursor
    Apply(out.data(), out.size());
  }
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(Term), &pos);
  std::string rest =
      "\x1b[0m"       // SGR 0
      "\x0f\x1b(B"    // SI, G0 = ASCII
      "\x1b[4l"       // IRM off: replace mode
      "\x1b[?6l"      // DECOM off
      "\x1b[?7h"      // DECAWM on
      "\x1b[?1l\x1b>";  // DECCKM off, DECKPNM
  if (!Tracker.MarginsFull) rest += "\x1b[r";  // DECSTBM: the full screen
  if (Mouse != 0) rest += "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l";  // mouse reports off
  if (!CursorVisible) rest += "\x1b[?25h";  // DECTCEM: cursor shown
  if (shape) rest += "\x1b[0 q";           // DECSCUSR: the terminal's default style
  char cup[32];
  // Comes last because resetting origin mode and margins homes the cursor. libvterm counts from 0
  // and CUP from 1: row 4, column 9 gives "5;10".
  std::snprintf(cup, sizeof cup, "\x1b[%d;%dH", pos.row + 1, pos.col + 1);  // CUP
  rest += cup;
  // Keeps the copy equal to a terminal that receives the returned bytes, and updates Mouse and
  // CursorVisible through OnTermProp.
  Apply(rest.data(), rest.size());
  out += rest;
  return out;
}
