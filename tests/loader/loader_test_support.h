// Helpers of the loader tests: blocks with recognisable Items, a readable
// form of an Item, and the framed report as the parser prints it.
#pragma once
#include <string>
#include <vector>

#include "common/menu_block.h"

// A block whose Items 1..VSize have the given HotKeys (one character each)
// and the texts "old1", "old2", ...; every other byte is 0xEE.
MenuBlock BlockWithItems(const std::string& hotKeys);

// "HM s-e text" with blank keys as "_", the text up to its last non-blank,
// and "/classes" (C, R, -) behind it when any position up to there, or any
// later one, is not Command.
std::string DescribeItem(const MenuBlock& b, int n);
std::vector<std::string> DescribeItems(const MenuBlock& b);

// The report of the parser for a line.
std::string MenuReport(const std::string& line, int lineNo, int pos, const std::string& message,
                       bool rejects);

// CP895 marker bytes as strings, for building lines.
extern const std::string kCmd, kRef, kCom, kSpanOn, kSpanOff;
