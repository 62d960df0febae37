// The copy's helper process ("wendix-copy", screen_copy.h) and the memory
// it shares with wendix, its whole protocol:
// - wendix writes output bytes into Ring and counts them in Written; events
//   (a change of size, a request for a snapshot, the tidy-up or the modes
//   to set again after a menu) go into
//   Events, each at its position in the output (At), counted in
//   EventsWritten; Wake, a futex, is changed to wake the helper.
// - The helper feeds the bytes to its screen model in order, carries out
//   each event when the output before it is fed, and counts what it has
//   done in Taken and EventsTaken. The answer to a request (the screen, or
//   the tidy-up's bytes) goes into the answer fields; Answered, a futex,
//   then holds the request's Seq.
// - Between batches the helper pauses kGatherMs for more output to gather,
//   or sleeps (Sleeping) until it is woken.
// wendix trusts nothing the helper wrote: each answer field is read once
// (ReadOnce), then checked, then used.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include "platform/screen_handover.h"

constexpr size_t kRingSize = 4u << 20;       // output bytes on their way to the helper
constexpr uint32_t kEventSlots = 64;
constexpr size_t kTidyMax = 1024;

enum : uint32_t { kEventResize = 1, kEventSnapshot = 2, kEventTidy = 3, kEventTidyShape = 4, kEventModes = 5 };

struct SharedEvent {
  uint64_t At;  // the position in the output where it happens
  uint32_t Kind;
  int32_t A, B;  // kEventResize: rows, columns
  uint32_t Seq;  // a request: the number its answer carries
};

static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free,
              "the shared counters work between processes");
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "a futex word is 32 bits");

// Zero-filled memory is its starting state. wendix writes the first part
// and the ring, the helper the second part and the answer.
struct CopyShared {
  alignas(64) std::atomic<uint64_t> Written;  // bytes put into Ring, ever
  std::atomic<uint32_t> EventsWritten;
  std::atomic<uint32_t> Wake;                 // futex: changed to wake the helper
  int32_t StartRows, StartCols;
  SharedEvent Events[kEventSlots];

  alignas(64) std::atomic<uint64_t> Taken;    // bytes the helper has done with
  std::atomic<uint32_t> EventsTaken;
  std::atomic<uint32_t> Sleeping;             // 1: waiting for Wake without a limit
  std::atomic<uint32_t> Answered;             // futex: Seq of the last request answered

  // The answer to the last request.
  int32_t Rows, Cols, CursorRow, CursorCol;
  uint8_t CursorVisible, Diverged;
  uint32_t TidyLen;
  char Tidy[kTidyMax];
  OriginalCell Cells[kHandoverMaxSide * kHandoverMaxSide];

  char Ring[kRingSize];
};

// A field of the helper's answer, read once: a helper gone wrong may write
// it again while wendix checks and uses it.
template <typename T>
T ReadOnce(const T& field) {
  return *static_cast<const volatile T*>(&field);
}

// FUTEX_WAIT on a word shared between processes; ms < 0 waits without limit.
void FutexWait(std::atomic<uint32_t>& word, uint32_t seen, int ms);
void FutexWake(std::atomic<uint32_t>& word);

// The helper's process, forked from wendix (parent): its descriptors,
// signals and name made its own, then its whole life, until wendix ends.
[[noreturn]] void RunCopyHelper(CopyShared& shared, pid_t parent);
