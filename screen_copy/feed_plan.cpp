#include "screen_copy/feed_plan.h"

#include <cstring>

namespace {

using State = FeedTracker::State;

// Controls that a clean stretch may hold.
bool HarmlessControl(unsigned char c) {
  return c == '\r' || c == '\n' || c == '\t' || c == '\b' || c == '\a';
}

// The first of bytes[i..n) that is no text (a control, DEL), or n. Eight
// bytes at a time: bulk output is almost all text.
size_t SkipText(const char* bytes, size_t i, size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  while (i + 8 <= n) {
    uint64_t w;
    std::memcpy(&w, bytes + i, 8);
    const uint64_t del = w ^ (kOnes * 0x7F);
    // A byte below 20h, or a 7Fh: exact as a yes or no.
    if ((((w - kOnes * 0x20) & ~w) | ((del - kOnes) & ~del)) & kHighs) break;
    i += 8;
  }
  while (i < n && static_cast<unsigned char>(bytes[i]) >= 0x20 && bytes[i] != 0x7F) ++i;
  return i;
}

// All parameters empty or zero: the margins go back to the full screen.
bool AllDefault(const FeedTracker& t) {
  if (t.ParamsOverflow) return false;
  for (size_t i = 0; i < t.ParamLen; ++i) {
    if (t.Params[i] != '0' && t.Params[i] != ';') return false;
  }
  return true;
}

class Planner {
 public:
  Planner(FeedTracker& t, const char* bytes, size_t n, int rows, std::vector<FeedRange>& out)
      : T(t), B(bytes), N(n), Rows(rows), Out(out) {}

  void Run() {
    // A sequence (or a UTF-8 lead byte) left open by the previous call
    // continues at byte 0; it can only end as kept bytes.
    if (T.At != State::Ground) {
      SeqStart = 0;
      SeqHere = false;
      SegOpen = false;
    } else {
      OpenSegment(0);
    }
    for (size_t i = 0; i < N; ++i) {
      // Text inside a stretch changes nothing the plan follows.
      if (T.At == State::Ground && SegOpen) {
        i = SkipText(B, i, N);
        if (i == N) break;
      }
      Step(i);
    }
    // Whatever is open at the end: the stretch so far, then the open
    // sequence's bytes as they are.
    if (T.At == State::Ground) {
      CloseSegment(N);
    } else {
      if (SegOpen) CloseSegment(SeqStart);
      Keep(SeqStart, N);
    }
  }

 private:
  void OpenSegment(size_t at) {
    SegOpen = true;
    SegStart = at;
    SegMarginsFull = T.MarginsFull;
    Sgrs.clear();
    SgrResets.clear();
    LastCr = kNone;
    Lfs.clear();
    LfNext = 0;
    LfCount = 0;
  }

  // A CR and an LF inside the stretch: for each of the last 2 x rows LFs,
  // the last CR before it.
  void TrackCr(size_t i) { LastCr = i; }
  void TrackLf() {
    size_t keep = Rows > 0 ? static_cast<size_t>(Rows) * 2 : 1;
    if (Lfs.size() < keep) {
      Lfs.push_back(LastCr);
    } else {
      Lfs[LfNext] = LastCr;
    }
    LfNext = (LfNext + 1) % keep;
    ++LfCount;
  }

  void Keep(size_t from, size_t to) {
    if (to <= from) return;
    if (!Out.empty() && Out.back().Start + Out.back().Length == from) {
      Out.back().Length += to - from;
    } else {
      Out.push_back({from, to - from});
    }
  }

  // Plans [SegStart, end): from the last CR that still has 2 x rows LFs
  // behind it, everything; before it, only the SGR sequences.
  void CloseSegment(size_t end) {
    if (!SegOpen) return;
    SegOpen = false;
    size_t start = SegStart;
    if (end <= start) return;
    size_t need = Rows > 0 ? static_cast<size_t>(Rows) * 2 : 0;
    if (SegMarginsFull && need > 0 && LfCount >= need) {
      // The oldest of the ring is the 2 x rows-th LF from the end.
      size_t sync = Lfs[LfNext % Lfs.size()];
      if (sync != kNone && sync > start) {
        // The pen at the CR: the SGRs before it, from the last full reset on.
        size_t first = 0, before = 0;
        while (before < Sgrs.size() && Sgrs[before].Start < sync) {
          if (SgrResets[before]) first = before;
          ++before;
        }
        for (size_t k = first; k < before; ++k) Keep(Sgrs[k].Start, Sgrs[k].Start + Sgrs[k].Length);
        Keep(sync, end);
        return;
      }
    }
    Keep(start, end);
  }

  // The bytes [from, to) must be kept as they are and end the stretch.
  void Barrier(size_t from, size_t to) {
    if (SegOpen) CloseSegment(from);
    Keep(from, to);
    OpenSegment(to);
  }

  void BeginSequence(size_t i, State s) {
    T.At = s;
    SeqStart = i;
    SeqHere = true;
    SeqControl = false;
    T.ParamLen = 0;
    T.ParamsOverflow = false;
    T.Private = false;
    T.Intermediate = false;
    T.FirstIntermediate = 0;
  }

  // The open sequence ends before byte `end` (a new ESC cut it short); its
  // bytes in this call are kept as they are.
  void AbortAt(size_t end) {
    T.At = State::Ground;
    size_t from = SeqHere ? SeqStart : 0;
    if (end > from) Barrier(from, end);
    if (!SegOpen) OpenSegment(end);
  }

  // A complete sequence ending at byte i; `sgr` when it may stay inside a
  // stretch.
  void EndSequence(size_t i, bool sgr, bool reset = false) {
    T.At = State::Ground;
    size_t from = SeqHere ? SeqStart : 0;
    if (sgr && SeqHere && !SeqControl && SegOpen) {
      Sgrs.push_back({from, i + 1 - from});
      SgrResets.push_back(reset);
      return;
    }
    Barrier(from, i + 1);
  }

  void FinishCsi(size_t i, unsigned char final) {
    bool plain = !T.Private && !T.Intermediate;
    if (plain && final == 'm') {
      // SGR 0 (also "\e[m", "\e[0;31m") resets the whole pen: the SGRs
      // before it no longer matter.
      bool reset = T.ParamLen == 0 || T.Params[0] == ';' ||
                   (T.Params[0] == '0' && (T.ParamLen == 1 || T.Params[1] == ';'));
      EndSequence(i, true, reset);
      return;
    }
    if (plain && final == 'r') T.MarginsFull = AllDefault(T);               // DECSTBM
    if (plain && final == 's' && T.ParamLen > 0) T.MarginsFull = false;     // DECSLRM
    EndSequence(i, false);
  }

  void Step(size_t i) {
    unsigned char c = static_cast<unsigned char>(B[i]);
    switch (T.At) {
      case State::Ground:
        if (!SegOpen) OpenSegment(i);
        if (c == 0x1B) {
          // The stretch may go on behind an SGR; it is cut only if the
          // sequence turns out to be something else.
          BeginSequence(i, State::Esc);
        } else if ((c < 0x20 && !HarmlessControl(c)) || c == 0x7F) {
          Barrier(i, i + 1);
        } else if (c == '\r') {
          TrackCr(i);
        } else if (c == '\n') {
          TrackLf();
        }
        return;
      case State::Esc:
        if (c == '[') {
          T.At = State::Csi;
        } else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
          T.At = State::String;
        } else if (c >= 0x20 && c <= 0x2F) {
          T.At = State::EscInter;
        } else if (c == 0x1B) {
          AbortAt(i);
          BeginSequence(i, State::Esc);
        } else if (c == 0x18 || c == 0x1A) {
          EndSequence(i, false);
        } else if (c < 0x20) {
          SeqControl = true;
        } else {
          if (c == 'c') T.MarginsFull = true;  // RIS
          EndSequence(i, false);
        }
        return;
      case State::EscInter:
        if (c >= 0x20 && c <= 0x2F) return;
        if (c == 0x1B) {
          AbortAt(i);
          BeginSequence(i, State::Esc);
          return;
        }
        if (c < 0x20 && c != 0x18 && c != 0x1A) {
          SeqControl = true;
          return;
        }
        EndSequence(i, false);
        return;
      case State::Csi:
        if (c >= 0x30 && c <= 0x3F) {
          if (T.ParamLen == 0 && !T.Intermediate && (c == '<' || c == '=' || c == '>' || c == '?')) {
            T.Private = true;
          }
          if (T.ParamLen < sizeof T.Params) {
            T.Params[T.ParamLen++] = static_cast<char>(c);
          } else {
            T.ParamsOverflow = true;
          }
        } else if (c >= 0x20 && c <= 0x2F) {
          if (!T.Intermediate) T.FirstIntermediate = static_cast<char>(c);
          T.Intermediate = true;
        } else if (c >= 0x40 && c <= 0x7E) {
          FinishCsi(i, c);
        } else if (c == 0x1B) {
          AbortAt(i);
          BeginSequence(i, State::Esc);
        } else if (c == 0x18 || c == 0x1A || c >= 0x80) {
          EndSequence(i, false);
        } else {
          SeqControl = true;  // a control inside a sequence is carried out at once
        }
        return;
      case State::String:
        if (c == 0x07 || c == 0x18 || c == 0x1A) {
          EndSequence(i, false);
        } else if (c == 0x1B) {
          T.At = State::StringEsc;
        }
        return;
      case State::StringEsc:
        if (c == '\\') {
          EndSequence(i, false);
        } else if (i > 0) {
          // The ESC ended the string and starts a sequence of its own.
          AbortAt(i - 1);
          BeginSequence(i - 1, State::Esc);
          Step(i);
        } else {
          // That ESC came at the end of the previous call, kept there.
          BeginSequence(0, State::Esc);
          SeqHere = false;
          Step(i);
        }
        return;
    }
  }

  FeedTracker& T;
  const char* B;
  size_t N;
  int Rows;
  std::vector<FeedRange>& Out;
  bool SegOpen = false;
  size_t SegStart = 0;
  bool SegMarginsFull = true;
  std::vector<FeedRange> Sgrs;   // the stretch's SGR sequences
  std::vector<bool> SgrResets;   // which of them reset the whole pen
  static constexpr size_t kNone = static_cast<size_t>(-1);
  size_t LastCr = kNone;
  std::vector<size_t> Lfs;  // ring of the last 2 x rows LFs' clean CRs
  size_t LfNext = 0;
  size_t LfCount = 0;
  size_t SeqStart = 0;
  bool SeqHere = false;
  bool SeqControl = false;
};

}  // namespace

void PlanFeed(FeedTracker& tracker, const char* bytes, size_t n, int rows,
              std::vector<FeedRange>& out) {
  Planner(tracker, bytes, n, rows, out).Run();
}
