// The Controller's copy of the user's screen, kept by a process of its own
// (the copy's helper, "wendix-copy", forked from wendix) that owns the
// screen model (screen_model.h); their protocol is copy_helper.h. wendix puts every byte that goes out to the
// terminal into memory both share and goes on at once; the helper reads it
// in batches (when a request comes, or a megabyte waits, then a few
// milliseconds at a time while more comes), so that output costs it
// little. Requests (a snapshot, the tidy-up) travel in order with the bytes
// and are waited for at most a second. A helper that dies, stops answering
// or falls too far behind is killed and replaced by a new one, seeded with
// the screen of the last snapshot: a fault in the screen model costs at
// most the copy, never the Controller.
//
// The copy is trusted when it shows what the terminal shows. It is not
// after a fault of the helper, after a change of size (the terminal may
// reflow, the copy does not) and after output the model could not follow;
// the Controller then draws the whole screen from the copy before the next
// menu (Trust).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/screen_handover.h"

struct CopyShared;

class ScreenCopy {
 public:
  ScreenCopy() = default;
  ~ScreenCopy() { Stop(); }
  ScreenCopy(const ScreenCopy&) = delete;
  ScreenCopy& operator=(const ScreenCopy&) = delete;

  // A blank screen of rows x cols and the helper that keeps it. False when
  // no helper can be started (the copy is then lost; Snapshot says so).
  bool Start(int rows, int cols);
  // Ends the helper.
  void Stop();

  // Output bytes, in order. Never waits: what the shared memory has no room
  // for waits here (up to 64 MB, beyond that the helper is replaced).
  void Feed(const char* bytes, size_t n);
  // A change of size at this point of the output; the copy is not trusted
  // any more.
  void Resize(int rows, int cols);

  // The screen once every byte fed so far is on it; at most about a second
  // (two if the helper has to be replaced). False when no screen can be had.
  bool Snapshot(HandoverScreen& out);
  // The bytes that put the terminal's modes back (ScreenModel::Tidy, with
  // cursorStyle the user's DECSCUSR style or -1), applied to the copy. When
  // the helper cannot answer: every mode that is safe to put back blindly
  // (`shape`: the cursor style too), and the copy is not trusted.
  std::string Tidy(bool shape, int cursorStyle);

  // The bytes that set again what the output left set of what a menu
  // shown over it changes (ScreenModel::ModesAgain); empty when the helper
  // cannot answer.
  std::string ModesAgain();

  bool Trusted() const { return Sound; }
  // The terminal shows the copy again (the whole screen was drawn from it).
  void Trust() { Sound = true; }
  // To be called after SIGCHLD: a helper that has died is replaced.
  void CheckHelper();
  // The helper's process (for tests), or -1.
  pid_t HelperPid() const { return Helper; }

 private:
  // A new helper with fresh shared memory at the current size; false when
  // none can be forked.
  bool Launch();
  // Ends the helper and launches another, seeded with the last snapshot;
  // the copy is not trusted then.
  bool Replace();
  // True when the helper has ended (and is reaped) or there is none.
  bool HelperGone();
  // Posts a request and waits for its answer, a second at most; false (the
  // helper replaced) when none comes.
  bool Ask(uint32_t kind, int32_t a = 0);
  // An event at the present end of the output.
  void Post(uint32_t kind, int a, int b, uint32_t seq);
  // Moves the bytes and events that wait here into the shared memory, as
  // far as there is room.
  void Push();
  // Wakes the helper at once; WakeForBytes only when enough waits.
  void Wake();
  void WakeForBytes();
  // Free bytes in the ring; the bytes put into it.
  size_t Room() const;
  void CopyIn(const char* bytes, size_t n);
  // The ring is full: a helper that takes nothing for a second, or leaves
  // 64 MB waiting, is replaced.
  void NoteFull();

  struct Event {
    uint64_t At;
    uint32_t Kind;
    int32_t A, B;
    uint32_t Seq;
  };

  CopyShared* Shared = nullptr;
  pid_t Helper = -1;
  uint32_t Generation = 0;     // helpers started, ever
  int Rows = 25, Cols = 80;
  uint64_t Written = 0;        // bytes put into the shared ring, ever
  uint32_t EventsPosted = 0;   // events put into the shared queue, ever
  std::string Backlog;         // bytes fed that wait for room, from BacklogHead on
  size_t BacklogHead = 0;
  std::vector<Event> Waiting;  // events that wait for their bytes or for room
  uint32_t NextSeq = 0;
  bool Sound = true;
  int Restarts = 0;            // helpers replaced since the last snapshot
  HandoverScreen Known;        // the last snapshot: the next helper's seed
  bool HaveKnown = false;
  uint64_t WokenAt = ~0ull;    // what the helper had taken when it was last woken for bytes
  uint64_t FullTaken = 0;      // what the helper had taken when the ring was last full
  long long FullSince = 0;     // since when it has not taken more (ms), 0: not full
};

// The bytes that draw `screen` on a terminal of rows x cols from nothing
// known (the menu's renderer), as far as it fits, the rest erased, the
// cursor where the screen has it.
std::string DrawWholeScreen(const HandoverScreen& screen, int rows, int cols);
