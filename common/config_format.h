// The constants of the menu configuration format, shared by the loader's
// reader and the menu's writer: marker bytes, menu-line positions and the
// legends written behind the header values.
#pragma once
#include <cstdint>

// Marker bytes (CP895): class markers and span markers.
constexpr uint8_t kMarkCommand = 219;    // █
constexpr uint8_t kMarkReference = 220;  // ▄
constexpr uint8_t kMarkComment = 223;    // ▀
constexpr uint8_t kMarkSpanStart = 175;  // »
constexpr uint8_t kMarkSpanEnd = 174;    // «
constexpr uint8_t kCtrlZ = 26;           // ends a text file

// The class marker of each CharClass, by its value.
constexpr uint8_t kClassMarker[3] = {kMarkCommand, kMarkReference, kMarkComment};

// Menu-line positions (1-based).
constexpr int kPosTarget1 = 1;
constexpr int kPosTarget2 = 2;
constexpr int kPosOperation = 3;
constexpr int kPosHotKey = 4;
constexpr int kPosCondition = 5;
constexpr int kPosMoveKey = 6;
constexpr int kPosSeparator = 7;
constexpr int kPosText = 8;

// A menu line is taken up to its 254th character.
constexpr int kMenuLineMax = 254;

// Number of header values and the legends behind them (27 characters each
// for the first five, which show their marker byte and its code).
constexpr int kHeaderValues = 6;
constexpr const char* kHeaderLegend[kHeaderValues] = {
    "  HMargin      \xDF - chr(223)",
    "  HSize        \xDB - chr(219)",
    "  VMargin      \xDC - chr(220)",
    "  VSize        \xAF - chr(175)",
    "  YCur         \xAE - chr(174)",
    "  Flag (0,Talk,Help,End,JustExec,Insert,LastLeft,LastUp)",
};

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Header limits.
constexpr uint8_t kMaxHSize = 50;
constexpr uint8_t kMaxVSize = 25;
