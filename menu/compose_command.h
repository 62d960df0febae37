// Command composition: an Item's text turned into the command line, with
// references to other Items' spans and %NAME% variables expanded. It works
// on the block and the environment it is given and on nothing else; what it
// has to report goes to the caller's ComposeReports as it arises. The echo
// and the MoveKey's step are the caller's.
#pragma once
#include <cstdint>

#include "common/menu_block.h"
#include "common/text.h"
#include "platform/messages.h"

// A composed line is at most 249 characters: an insertion that would bring
// it to 250 or more is refused.
constexpr int kComposeLimit = 250;
// The Talk line of a refused insertion (looked up in the user's language as
// it is said).
constexpr const char* kComposeTooLong = TrId("Menu error 1 - too long Dos Line, too many references");

// The value of an environment variable by its name (EnvValue in a run; an
// unset variable gives an empty value).
using EnvLookup = Text (*)(const Text& name);

// Where the composition's reports go, in the order they arise.
class ComposeReports {
 public:
  virtual ~ComposeReports() = default;
  // A line for the Talk output.
  virtual void Talk(const Text& line) = 0;
  virtual void Bell() = 0;
  // A circular reference, reached at the Item with this hot key; shown on the
  // screen whatever Talk says.
  virtual void CircularReference(uint8_t hotKey) = 0;
};

// What a composition gives its caller.
struct Composition {
  Text Line;             // the command line; empty when the composition failed
  bool Failed = false;   // a circular reference, or an Item span too long
  uint8_t HotKey = ' ';  // the composed Item's keys: for the echo, and the
  uint8_t MoveKey = ' '; // MoveKey names the line to be current next
};

// Item n (1..UsedItems) of b composed. An n outside names no Item and gives a
// failed composition with an empty line and nothing reported.
Composition ComposeCommand(const MenuBlock& b, int n, EnvLookup env, ComposeReports& reports);
