// Output replayed into the screen copy's model as the fuzzer and the fault
// inputs (tests/fuzz/corpus/screen_copy/, tests/fixtures/screen_copy/) lay
// it out: byte 0 and byte 1 give
// the screen size (rows = 1 + byte0 % 60, columns = 1 + byte1 % 200), the
// rest is output, fed in pieces: at each position p the next piece is
// 1 + byte[p] % 97 bytes long (cut at the end). After the last piece the
// model is asked for a snapshot, tidied as after a command, and asked again.
// With `resizes`, a piece whose length byte is F8h or more is preceded by
// a change of size to 1 + byte[p+1] % 60 rows and 1 + byte[p+2] % 200
// columns.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/screen_handover.h"

// Replays the input; returns what was wrong with a snapshot or the tidy-up
// (empty when nothing was).
std::string ReplayCopyInput(const uint8_t* data, size_t size, bool resizes);

// What is wrong with a snapshot of a rows x cols screen: its size, the
// cursor outside, a cell out of range (width, halves of wide glyphs,
// characters outside Unicode, underline, colour kinds, styles). Empty when
// nothing is.
std::string CheckSnapshot(const HandoverScreen& s, int rows, int cols);

// The text of one row of a snapshot (UTF-8), trailing blanks removed.
std::string SnapshotRowText(const HandoverScreen& s, int row);
