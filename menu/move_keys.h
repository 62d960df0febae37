// The keys of the move and resize mode: the grey cursor block, alone and
// with Ctrl, and the two Enter keys.
#pragma once
#include "screen/console.h"

constexpr KeyCode kMoveLeft = 0xE04B;
constexpr KeyCode kMoveRight = 0xE04D;
constexpr KeyCode kMoveUp = 0xE048;
constexpr KeyCode kMoveDown = 0xE050;
constexpr KeyCode kMoveCtrlLeft = 0xE073;
constexpr KeyCode kMoveCtrlRight = 0xE074;
constexpr KeyCode kMoveCtrlUp = 0xE08D;
constexpr KeyCode kMoveCtrlDown = 0xE091;
constexpr KeyCode kMoveEnter = 0x0D1C;
constexpr KeyCode kMoveKeypadEnter = 0x0DE0;
