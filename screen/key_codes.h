// The KeyCodes the programs know by name: character code x 256 + scan code,
// as the PC keyboard reports them. Every key table of the menu and of the
// terminal backend uses these names. Three kinds of key:
//   character keys  the character in the high byte (Enter, Esc, letters ...)
//   grey keys       E0h in the high byte: the separate cursor block
//   extended keys   00h in the high byte: function keys, the keypad's cursor
//                   keys, Alt + a key; the low byte is the scan code
#pragma once
#include <cstdint>

#include "screen/console.h"

// The character byte of a KeyCode, and the two values that mark its kind.
constexpr uint8_t KeyChar(KeyCode key) { return static_cast<uint8_t>(key >> 8); }
constexpr uint8_t kGreyKeyChar = 0xE0;
constexpr uint8_t kExtendedKeyChar = 0x00;

// Makes the KeyCode of a character typed with no key of its own (scan code
// 0): a character that is not on the US keyboard, or one the caller names by
// its character alone.
constexpr KeyCode CharKey(uint8_t ch) { return static_cast<KeyCode>(ch << 8); }

// ---- Character keys -------------------------------------------------------
constexpr KeyCode kKeyEnter = 0x0D1C;
constexpr KeyCode kKeyPadEnter = 0x0DE0;  // the keypad's Enter
constexpr KeyCode kKeyEsc = 0x1B01;
constexpr KeyCode kKeyBackspace = 0x080E;
constexpr KeyCode kKeyTab = 0x090F;
constexpr KeyCode kKeySpace = 0x2039;

// ---- Grey keys: the cursor block beside the letters ------------------------
constexpr KeyCode kKeyUp = 0xE048;
constexpr KeyCode kKeyDown = 0xE050;
constexpr KeyCode kKeyLeft = 0xE04B;
constexpr KeyCode kKeyRight = 0xE04D;
constexpr KeyCode kKeyHome = 0xE047;
constexpr KeyCode kKeyEnd = 0xE04F;
constexpr KeyCode kKeyPgUp = 0xE049;
constexpr KeyCode kKeyPgDn = 0xE051;
constexpr KeyCode kKeyInsert = 0xE052;
constexpr KeyCode kKeyDelete = 0xE053;
constexpr KeyCode kKeyCtrlUp = 0xE08D;
constexpr KeyCode kKeyCtrlDown = 0xE091;
constexpr KeyCode kKeyCtrlLeft = 0xE073;
constexpr KeyCode kKeyCtrlRight = 0xE074;
constexpr KeyCode kKeyCtrlHome = 0xE077;
constexpr KeyCode kKeyCtrlEnd = 0xE075;
constexpr KeyCode kKeyCtrlInsert = 0xE092;

// ---- Extended keys: Alt with a grey key ------------------------------------
constexpr KeyCode kKeyAltInsert = 0x00A2;
constexpr KeyCode kKeyAltHome = 0x0097;
constexpr KeyCode kKeyAltEnd = 0x009F;

// ---- Extended keys: the keypad's cursor keys (NumLock off) -----------------
constexpr KeyCode kKeyPadHome = 0x0047;
constexpr KeyCode kKeyPadUp = 0x0048;
constexpr KeyCode kKeyPadPgUp = 0x0049;
constexpr KeyCode kKeyPadLeft = 0x004B;
constexpr KeyCode kKeyPadRight = 0x004D;
constexpr KeyCode kKeyPadEnd = 0x004F;
constexpr KeyCode kKeyPadDown = 0x0050;
constexpr KeyCode kKeyPadPgDn = 0x0051;
constexpr KeyCode kKeyPadInsert = 0x0052;
constexpr KeyCode kKeyPadDelete = 0x0053;

// ---- Extended keys: function keys ------------------------------------------
constexpr KeyCode kKeyF1 = 0x003B;
constexpr KeyCode kKeyF2 = 0x003C;
constexpr KeyCode kKeyF3 = 0x003D;
constexpr KeyCode kKeyF4 = 0x003E;
constexpr KeyCode kKeyF5 = 0x003F;
constexpr KeyCode kKeyF6 = 0x0040;
constexpr KeyCode kKeyF7 = 0x0041;
constexpr KeyCode kKeyF8 = 0x0042;
constexpr KeyCode kKeyF9 = 0x0043;
constexpr KeyCode kKeyF10 = 0x0044;
constexpr KeyCode kKeyF12 = 0x0086;  // the enhanced keyboard's F12
constexpr KeyCode kKeyShiftF1 = 0x0054;
constexpr KeyCode kKeyCtrlF5 = 0x0062;

// ---- Extended keys: Alt with a letter (the scan code of its US key) --------
// The three letter rows run from Alt+Q (10h) to Alt+M (32h); the codes
// between the letters belong to the keys beside them ([ ] ; ' ` \ and
// Enter, Ctrl, left Shift), for which AltKeyLetter gives their character or
// chr 7.
constexpr KeyCode kKeyAltQ = 0x0010;
constexpr KeyCode kKeyAltW = 0x0011;
constexpr KeyCode kKeyAltE = 0x0012;
constexpr KeyCode kKeyAltR = 0x0013;
constexpr KeyCode kKeyAltT = 0x0014;
constexpr KeyCode kKeyAltY = 0x0015;
constexpr KeyCode kKeyAltU = 0x0016;
constexpr KeyCode kKeyAltI = 0x0017;
constexpr KeyCode kKeyAltO = 0x0018;
constexpr KeyCode kKeyAltP = 0x0019;
constexpr KeyCode kKeyAltA = 0x001E;
constexpr KeyCode kKeyAltS = 0x001F;
constexpr KeyCode kKeyAltD = 0x0020;
constexpr KeyCode kKeyAltF = 0x0021;
constexpr KeyCode kKeyAltG = 0x0022;
constexpr KeyCode kKeyAltH = 0x0023;
constexpr KeyCode kKeyAltJ = 0x0024;
constexpr KeyCode kKeyAltK = 0x0025;
constexpr KeyCode kKeyAltL = 0x0026;
constexpr KeyCode kKeyAltZ = 0x002C;
constexpr KeyCode kKeyAltX = 0x002D;
constexpr KeyCode kKeyAltC = 0x002E;
constexpr KeyCode kKeyAltV = 0x002F;
constexpr KeyCode kKeyAltB = 0x0030;
constexpr KeyCode kKeyAltN = 0x0031;
constexpr KeyCode kKeyAltM = 0x0032;

// ---- Pseudo-keys: events the console reports as keys -----------------------
// Extended codes that no PC key has. The screen's size changed (the terminal
// was resized): the console's grid has the new size, and the whole screen is
// drawn again at the next read; every key loop places the window again and
// reads on, no key is lost. A mouse report or a bracketed paste: the event's
// data comes from the console (Console::LastMouse, Console::LastPaste).
constexpr KeyCode kKeySizeChanged = 0x00F0;
constexpr KeyCode kKeyMouse = 0x00F8;  // a mouse report
constexpr KeyCode kKeyPaste = 0x00F9;  // a bracketed paste
