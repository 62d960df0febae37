/*
 * Feeds a byte string to a ScreenModel in pieces whose lengths and size changes come from the
 * bytes themselves, then checks the model's snapshot before and after Tidy. The check stops at the
 * first broken rule and returns it as text with the cell's row and column, so an empty string
 * means success.
 */
#include "tests/support/copy_replay.h"

#include "screen_copy/char_widths.h"
#include "screen_copy/screen_model.h"

std::string CheckSnapshot(const HandoverScreen& s, int rows, int cols) {
  if (s.Rows != rows || s.Cols != cols) {
    return "size " + std::to_string(s.Rows) + " x " + std::to_string(s.Cols) + ", not " + std::to_string(rows) +
           " x " + std::to_string(cols);
  }
  // Checked before the loop, which indexes Originals by r * cols + c.
  if (s.Originals.size() != static_cast<size_t>(rows) * static_cast<size_t>(cols)) return "cells missing";
  if (s.CursorRow < 0 || s.CursorRow >= rows || s.CursorCol < 0 || s.CursorCol >= cols) return "cursor outside";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const OriginalCell& o = s.Originals[static_cast<size_t>(r) * cols + c];
      const std::string at = " at " + std::to_string(r) + "," + std::to_string(c);
      if (o.Width > 2) return "width" + at;
      // A width of 0 is accepted only just right of a width of 2, and the next check demands the
      // reverse, so wide pairs never cross a row's edge.
      if (o.Width == 0 && (c == 0 || s.Originals[static_cast<size_t>(r) * cols + c - 1].Width != 2)) {
        return "a second half alone" + at;
      }
      if (o.Width == 2 && (c + 1 == cols || s.Originals[static_cast<size_t>(r) * cols + c + 1].Width != 0)) {
        return "a first half alone" + at;
      }
      // The first zero ends the cell's text: 'a', 0, 0 passes, while 'a', 0, 'b' fails.
      bool ended = false;
      for (uint32_t u : o.Chars) {
        if (ended && u != 0) return "a character after the end" + at;
        ended = ended || u == 0;
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return "no Unicode character" + at;
        if (u >= kWideStandIn && u < kWideStandInEnd) return "a stand-in left" + at;
      }
      if (o.Pen.Underline > kUnderlineDashed) return "underline" + at;
      if (o.Pen.Fg.Kind > kColourRgb || o.Pen.Bg.Kind > kColourRgb || o.Pen.UnderlineColour.Kind > kColourRgb) {
        return "colour kind" + at;
      }
    }
  }
  return std::string();
}

std::string ReplayCopyInput(const uint8_t* data, size_t size, bool resizes) {
  if (size < 2) return std::string();
  int rows = 1 + data[0] % 60, cols = 1 + data[1] % 200;
  ScreenModel model;
  model.Start(rows, cols);
  for (size_t p = 2; p < size;) {
    // The length byte is itself part of the piece: 'A' (65) gives 66 bytes, cut to what remains.
    size_t n = 1 + data[p] % 97;
    if (n > size - p) n = size - p;
    // Both size bytes must exist. They are still fed as output afterwards, and rows and cols keep
    // the last size for the checks below.
    if (resizes && data[p] >= 0xF8 && p + 2 < size) {
      rows = 1 + data[p + 1] % 60;
      cols = 1 + data[p + 2] % 200;
      model.Resize(rows, cols);
    }
    model.Feed(reinterpret_cast<const char*>(data) + p, n);
    p += n;
  }
  HandoverScreen screen;
  model.Snapshot(screen);
  std::string problem = CheckSnapshot(screen, rows, cols);
  if (!problem.empty()) return "before the tidy-up: " + problem;
  if (model.Tidy(/*cursorStyle=*/-1).size() > 1024) return "tidy-up too long";
  model.Snapshot(screen);
  problem = CheckSnapshot(screen, rows, cols);
  if (!problem.empty()) return "after the tidy-up: " + problem;
  return std::string();
}

// The row is not checked: it must lie in 0 to Rows - 1.
std::string SnapshotRowText(const HandoverScreen& s, int row) {
  std::string text;
  for (int c = 0; c < s.Cols; ++c) AppendCellText(s.Originals[static_cast<size_t>(row) * s.Cols + c], text);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}
