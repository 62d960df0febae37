// The Controller's copy of the user's screen: libvterm fed with every byte
// that goes out to the terminal, on a thread of its own, so that passing
// output through never waits for it. The menu start waits until the copy
// has caught up (Snapshot), and only then. Faint and conceal, which
// libvterm's cells do not keep, ride in their font number (faint_conceal.h).
#pragma once
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controller/faint_conceal.h"
#include "controller/feed_plan.h"
#include "controller/utf8_sanitizer.h"
#include "platform/screen_handover.h"

struct VTerm;
struct VTermScreen;

class ScreenCopy {
 public:
  ScreenCopy() = default;
  ~ScreenCopy() { Stop(); }
  ScreenCopy(const ScreenCopy&) = delete;
  ScreenCopy& operator=(const ScreenCopy&) = delete;

  // A blank screen of rows x cols and the thread that keeps it.
  void Start(int rows, int cols);
  void Stop();

  // Queues output bytes, in order; returns at once unless the copy is more
  // than 64 MB behind (then it waits until it is not).
  void Feed(const char* bytes, size_t n);
  // Queues a change of size at this point of the output.
  void Resize(int rows, int cols);

  // Waits until every byte queued so far is on the copy, then gives the
  // screen as it stands.
  void Snapshot(HandoverScreen& out);
  // Waits likewise, then returns the bytes that put the terminal's modes
  // back (main screen, SGR 0, charset, insert, origin, margins, wrap, keypad
  // and cursor keys, mouse, cursor shown, the cursor where it is), already
  // applied to the copy. `shape`: also the terminal's default cursor style.
  std::string Tidy(bool shape);

  // State the terminal modes callbacks keep.
  bool CursorVisible = true;
  bool AltScreen = false;
  int Mouse = 0;

 private:
  void Work();
  void WaitIdle(std::unique_lock<std::mutex>& lock);
  void Apply(const char* bytes, size_t n);

  struct SizeChange {
    size_t At;
    int Rows, Cols;
  };

  std::thread Thread;
  std::mutex Lock;
  std::condition_variable Wake, Idle;
  std::string Pending;
  std::vector<SizeChange> Changes;
  bool Busy = false;
  bool Stopping = false;
  bool Running = false;

  // Owned by the thread while it works, by the caller after WaitIdle.
  VTerm* Term = nullptr;
  VTermScreen* Screen = nullptr;
  int Rows = 0, Cols = 0;
  FeedTracker Tracker;
  Utf8Sanitizer Sanitizer;
  FaintConcealCarrier Carrier;
  std::vector<FeedRange> Ranges;
  std::string Clean, Carried;
};
