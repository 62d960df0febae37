// Lines of the menu's own that the user must read while the window is up:
// F2's outcome, and the Controller's line at a start. They go to standard
// output as every message does, and so become part of the screen behind the
// window; where the window covers them there (or standard output does not
// reach the screen), they are shown over the screen until the next key, in
// the rows below the window, else above it, else on the bottom rows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/text.h"

// Up to four lines of CP895 text, each of any length (a path may make one
// longer than a Text holds).
struct NoticeLines {
  static constexpr int kMax = 4;
  std::string Lines[kMax];
  int Count = 0;
  void Add(const std::string& line);  // nothing past kMax
  void Add(const Text& line);
};

// The lines of UTF-8 text divided by LF (as the Controller hands them to
// the menu), in CP895.
NoticeLines NoticeFromUtf8(const std::string& utf8);

// Colour of a notice shown over the screen: black on grey.
constexpr uint8_t kNoticeAttr = 0x70;

// With the window hidden: the lines to standard output, each ended by CR LF.
// True when they then stand on the screen where the window, once shown
// again, leaves every character of them readable.
bool WriteNoticeLines(const NoticeLines& notice);

// True when text written to standard output from the cursor position `from`
// (row x 256 + column) stands on the screen as the teletype put it, every
// character clear of the window's area.
bool TeletypeTextReadable(uint16_t from, const uint8_t* bytes, size_t n);

// With the window shown: the lines over the screen, each from column 0 and
// wrapped at the screen's width on rows of their own, in the rows below the
// window when they hold them, else in those above it, else on the bottom
// rows of the screen; the cells under them kept for ClearNotice. A notice
// already shown is cleared first.
void ShowNotice(const NoticeLines& notice);

// The cells under a shown notice put back as they were saved; nothing when
// none is shown.
void ClearNotice();
