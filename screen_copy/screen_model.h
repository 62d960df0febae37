// The screen model of the Controller's copy: libvterm, fed what the output
// does to the screen. Each piece of output goes through the UTF-8
// sanitiser, the feed plan (text that scrolls off for sure is left out), the
// rendition carrier and the guard (copy_guard.h), then into libvterm in
// slices of at most 4 KB. It lives in the copy's own process
// (screen_copy.h); the fuzzer and the tests run it in theirs.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/screen_handover.h"
#include "screen_copy/copy_guard.h"
#include "screen_copy/rendition_carrier.h"
#include "screen_copy/feed_plan.h"
#include "screen_copy/utf8_sanitizer.h"

struct VTerm;
struct VTermScreen;

class ScreenModel {
 public:
  ScreenModel() = default;
  ~ScreenModel();
  ScreenModel(const ScreenModel&) = delete;
  ScreenModel& operator=(const ScreenModel&) = delete;

  // A blank screen of rows x cols (each kept to 1..255).
  void Start(int rows, int cols);
  // Output bytes, in order, cut anywhere.
  void Feed(const char* bytes, size_t n);
  // A change of size at this point of the output.
  void Resize(int rows, int cols);

  // The screen as it stands: every cell's original form, the cursor inside
  // the screen, every cell in range (widths 0, 1, 2, a second half only
  // behind a first, characters in Unicode).
  void Snapshot(HandoverScreen& out);
  // The bytes that put the terminal's modes back (main screen, SGR 0,
  // charset, insert, origin, margins, wrap, keypad and cursor keys, mouse,
  // cursor shown, the cursor where it is) and those of the modes the guard
  // saw left set (bracketed paste, focus events, kitty flags,
  // modifyOtherKeys, reverse video, 132 columns, LNM, colours, left and
  // right margins, synchronized output, key repeat), already applied to the
  // model; the alternate screen left as it was entered (47, 1047, 1049).
  // cursorStyle: the user's DECSCUSR style, put back when the output has set
  // another since (-1: the style is left alone).
  std::string Tidy(int cursorStyle);

  // The bytes that set again, on a terminal where a menu was shown and
  // put its own defaults back, what the output left set of what the menu
  // changes: the pen, a hidden cursor, mouse reports and their SGR form,
  // bracketed paste. The model is left as it is.
  std::string ModesAgain() const;

  // True once the terminal may show what the model does not (a sequence
  // cut or left out, 132 columns, another character set, a carried pen
  // given up) since the last TakeDiverged; clears it.
  bool TakeDiverged();

  int Rows() const { return RowCount; }
  int Cols() const { return ColCount; }

  // State the terminal-modes callback keeps.
  bool CursorVisible = true;
  bool AltScreen = false;
  int Mouse = 0;

 private:
  // libvterm given the bytes, in slices of at most 4 KB.
  void Write(const std::string& bytes);

  VTerm* Term = nullptr;
  VTermScreen* Screen = nullptr;
  int RowCount = 0, ColCount = 0;
  FeedTracker Tracker;
  Utf8Sanitizer Sanitizer;
  RenditionCarrier Carrier;
  CopyGuard Guard;
  std::vector<FeedRange> Ranges;
  std::string Clean, Carried, Guarded;
};
