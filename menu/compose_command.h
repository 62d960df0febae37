// Command composition: an Item's text turned into the command line, with
// references to other Items' spans and %NAME% variables expanded.
#pragma once
#include <cstdint>

#include "common/menu_block.h"
#include "common/text.h"

// A composed line is at most 249 characters: an insertion that would bring
// it to 250 or more is refused.
constexpr int kComposeLimit = 250;
// The Talk line of a refused insertion.
constexpr char kComposeTooLong[] = "Menu error 1 - too long Dos Line, too many references";

// State of one composition.
struct ComposeState {
  Text Line;                   // the line being built
  int InsertPos = 0;           // characters before the next insertion
  bool Expanding[kMaxItems];   // set while that Item's span is expanded
  bool ComposeFailed = false;  // circular reference, or an Item span too long
};

extern ComposeState gCompose;

// Builds CommandLine from Item YCur (1..VSize), echoes it on the screen at
// the cursor and makes the Item named by its MoveKey current.
void ComposeCommand();

// Inserts the span of Item m (1..VSize) at InsertPos with its references
// expanded; sets ComposeFailed on a circular reference or a line too long.
void ExpandItem(int m);

// The second pass over positions first..last of Item n: InsertPos moved over
// Command characters, references replaced. Returns false when the scan was
// stopped (a failed expansion, or a variable's value too long).
bool ScanReferences(int n, int first, int last);
