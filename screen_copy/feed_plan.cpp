#include "screen_copy/feed_plan.h"

namespace {

// Controls that a clean stretch may hold.
bool HarmlessControl(uint8_t c) {
  return c == '\r' || c == '\n' || c == '\t' || c == '\b' || c == '\a';
}

// All parameters empty or zero, between ';': the margins go back to the
// full screen.
bool AllDefault(const EscapeSequence& s) {
  if (s.Count > kTokenMaxParams) return false;
  for (int k = 0; k < s.Count; ++k) {
    if (s.Number(k, 0) != 0 || (k + 1 < s.Count && s.Separators[k] != ';')) return false;
  }
  return true;
}

// SGR 0 (also "\e[m", "\e[0;31m") resets the whole pen: the SGRs before it
// no longer matter.
bool ResetsPen(const EscapeSequence& s) {
  return s.Number(0, 0) == 0 && (s.Count == 1 || s.Separators[0] == ';');
}

class Planner {
 public:
  Planner(FeedTracker& t, const char* bytes, size_t n, int rows, std::vector<FeedRange>& out)
      : T(t), B(bytes), N(n), Rows(rows), Out(out) {}

  void Run() {
    T.Reader.Feed(B, N);
    // A sequence left open by the previous call continues at byte 0; it
    // can only end as kept bytes.
    if (!T.Reader.Open()) OpenSegment(0);
    EscapeToken t;
    while (T.Reader.Next(t)) Take(t);
    // Whatever is open at the end: the stretch so far, then the open
    // sequence's bytes as they are.
    if (!T.Reader.Open()) {
      CloseSegment(N);
    } else {
      const size_t from = T.Reader.OpenFrom();
      if (SegOpen) CloseSegment(from);
      Keep(from, N);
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

  // One token of the output: text and the harmless controls stay in the
  // stretch, an SGR sequence begun in this call too (as a kept SGR), and
  // everything else is kept as it is and ends the stretch.
  void Take(const EscapeToken& t) {
    const EscapeSequence& seq = T.Reader.Sequence();
    switch (t.Kind) {
      case TokenKind::Text:
        if (!SegOpen) OpenSegment(t.Start);
        return;
      case TokenKind::Control:
        if (t.Inside) {
          SeqControl = true;  // a control inside a sequence is carried out at once
          return;
        }
        if (!SegOpen) OpenSegment(t.Start);
        if (!HarmlessControl(t.Byte)) {
          Barrier(t.Start, t.End);
        } else if (t.Byte == '\r') {
          TrackCr(t.Start);
        } else if (t.Byte == '\n') {
          TrackLf();
        }
        return;
      case TokenKind::Csi: {
        const bool plain = seq.Marker == 0 && seq.InterCount == 0;
        if (plain && t.Byte == 'm' && !seq.Malformed && !t.Earlier && !SeqControl && SegOpen) {
          Sgrs.push_back({t.Start, t.End - t.Start});
          SgrResets.push_back(ResetsPen(seq));
          return;
        }
        if (plain && t.Byte == 'r') T.MarginsFull = !seq.Malformed && AllDefault(seq);  // DECSTBM
        if (plain && t.Byte == 's' && (seq.Count > 1 || seq.Has(0))) T.MarginsFull = false;  // DECSLRM
        break;
      }
      case TokenKind::Escape:
        if (t.Byte == 'c' && seq.InterCount == 0) T.MarginsFull = true;  // RIS
        break;
      default:
        break;
    }
    SeqControl = false;
    Barrier(t.Start, t.End);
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
  bool SeqControl = false;  // the sequence being read holds a control
};

}  // namespace

void PlanFeed(FeedTracker& tracker, const char* bytes, size_t n, int rows,
              std::vector<FeedRange>& out) {
  Planner(tracker, bytes, n, rows, out).Run();
}
