// Helpers for the window and menu tests: blocks built from short
// descriptions, and screens compared with golden text fixtures.
#pragma once
#include <cstdint>
#include <string>

#include "common/menu_block.h"
#include "tests/support/memory_console.h"

// A block with every Item blank (ClearItem), the given sizes and flag.
MenuBlock MakeBlock(int hSize, int vSize, uint8_t flag = 0, int hMargin = 0, int vMargin = 0,
                    int yCur = 1);

// Item n's text and classes: classes holds one digit per position
// (0 Command, 1 Reference, 2 Comment), shorter means Command; the span is
// spanStart..spanEnd.
void SetItem(MenuBlock& b, int n, char hotKey, char moveKey, const std::string& text,
             const std::string& classes = "", int spanStart = 1, int spanEnd = 1);

// CommandLine as a string.
std::string CommandLineText(const MenuBlock& b);

// The letter that stands for an attribute in a golden screen: the colours
// the window uses, "?" for any other.
char AttrLetter(uint8_t attr);

// The screen as a golden fixture holds it: one line of glyphs (UTF-8) per
// row, an empty line, then one line of attribute letters per row.
std::string ScreenText(const MemoryConsole& con);

// Compares the screen with tests/fixtures/window/<name>.txt (lines starting
// with "#" are comments). With MENU_UPDATE_GOLDEN=1 in the environment the
// fixture is written instead. Returns an empty string on a match, else the
// expected and actual screens.
std::string CompareGolden(const MemoryConsole& con, const std::string& name);
