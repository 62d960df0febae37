// What libvterm may be given. libvterm 0.1.4 writes outside its buffers or
// never returns on some output any program may print: a CSI with more than
// 16 parameters or sub-parameters, REP (CSI b) after a wide character or a
// combining mark, and very long calls. The guard stands between the output
// and libvterm and passes on only what libvterm handles safely:
//
// - CSI sequences in their well-formed shape only (one private marker at
//   the front, numbers with ';' and ':', at most two intermediates), cut to
//   16 parameters, every number kept to 65535; others are dropped, as
//   terminals ignore them.
// - SGR 58 (the underline colour, carried by the rendition carrier) is
//   left out of SGR sequences: libvterm reads its ';' form as renditions.
// - REP is done here: the last character printed, written again as text
//   (at most one row of it), as xterm repeats it.
// - Strings (OSC, DCS, APC, PM, SOS) are read here and not passed on: none
//   of them changes a cell. They end as a terminal ends them (ST, BEL for
//   OSC, CAN, SUB, or an ESC that starts something else).
// - ESC % (other character sets than UTF-8) is dropped; CAN, SUB, NUL and
//   DEL outside a sequence are dropped.
// - CSI ? 47 h / l (the alternate screen without the cursor, which libvterm
//   does not know) goes to libvterm as 1047, which it does.
// - RIS: libvterm keeps reverse video (DECSCNM) and its alternate screen
//   through it, terminals do not: both are put back behind it.
//
// On the way it notes the modes a command may leave set that libvterm does
// not report (bracketed paste, focus events, the kitty keyboard flags,
// modifyOtherKeys, reverse video, 132 columns, LNM, palette changes, the
// left and right margins, synchronized output, key repeat off), so
// that the tidy-up after a command can put back exactly those; and whether
// the terminal may now show something the copy cannot (`Diverged`): another
// character set, parameters left out or a number kept to 65535 (terminals
// ignore such a sequence, or apply it), a string but OSC ended otherwise
// than by ST (some terminals read on to the ST).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "terminal/escape_tokenizer.h"

// Modes the guard saw set and not reset since.
constexpr uint32_t kGuardPaste = 0x01;      // CSI ? 2004 h: bracketed paste
constexpr uint32_t kGuardFocus = 0x02;      // CSI ? 1004 h: focus events
constexpr uint32_t kGuardKitty = 0x04;      // CSI > flags u / CSI = flags u: kitty keyboard flags
constexpr uint32_t kGuardReverse = 0x08;    // CSI ? 5 h: reverse video
constexpr uint32_t kGuardColumns = 0x10;    // CSI ? 3 h: 132 columns
constexpr uint32_t kGuardNewline = 0x20;    // CSI 20 h: LNM
constexpr uint32_t kGuardPalette = 0x40;    // OSC 4: palette colours
constexpr uint32_t kGuardSpecial = 0x80;    // OSC 5: special colours
constexpr uint32_t kGuardAltUnsure = 0x100; // RIS on the alternate screen: the terminal may stay on it
constexpr uint32_t kGuardSideMargins = 0x200; // CSI ? 69 h: left and right margins (DECLRMM)
constexpr uint32_t kGuardSynchronized = 0x400; // CSI ? 2026 h: synchronized output, the drawing held back
constexpr uint32_t kGuardNoRepeat = 0x800;  // CSI ? 8 l: keys do not repeat (DECARM)
constexpr uint32_t kGuardMouseSgr = 0x1000; // CSI ? 1006 h: mouse reports in the SGR form

constexpr int kGuardMaxParams = 16;     // libvterm's CSI_ARGS_MAX
constexpr unsigned kGuardMaxValue = 65535;

struct CopyGuard {
  EscapeTokenizer Reader;

  // The string being read: its kind (']' OSC, 'P' DCS, 'X' 'SOS', '^' PM,
  // '_' APC) and, for OSC, its number and the field being read.
  char StringKind = 0;
  unsigned OscValue = 0;    // the number being read
  int OscNumber = -1;       // -1 while its digits are read
  int OscField = 0;         // fields after the number, the one being read
  int FieldLen = 0;
  bool FieldQuery = false;  // the field read so far is "?"
  bool FieldDigits = true;  // the field read so far is only digits

  // The last character printed, for REP.
  char Last[4] = {};
  uint8_t LastLen = 0;

  uint32_t Modes = 0;         // kGuard* bits
  uint16_t Dynamic = 0;       // OSC 10 + i changed: bit i (i = 0..9)
  uint8_t ModifyKeys = 0;     // CSI > Pp ; Pv m with Pv != 0: bit Pp (Pp = 0..4)
  int KittyDepth = 0;         // kitty flags pushed and not popped
  int CursorStyle = -1;       // the last DECSCUSR style (CSI Ps SP q) passed, -1: none
  unsigned AltMode = 0;       // the alternate screen set by CSI ? 47, 1047 or 1049 h; 0: the main one
  bool Diverged = false;      // the terminal may show what the copy does not

  // Appends to `out` the safe form of in[0..n) for a screen `cols` wide.
  // in is well-formed UTF-8 without C1 controls (Utf8Sanitizer); a
  // sequence cut at the end of a call goes on in the next.
  void Apply(const char* in, size_t n, int cols, std::string& out);
  // Forgets every mode, as RIS does.
  void ForgetModes();

  // The steps of Apply: an escape sequence and a CSI sequence read to
  // their final byte (and the modes the latter sets), a string's start, a
  // byte of an OSC string, the end of one of its fields, the end of a string.
  void EndEscape(char final, std::string& out);
  void EndCsi(char final, int cols, std::string& out);
  // Marks the parameters of every SGR 58 in skip[0..count); false when the
  // SGR holds nothing else.
  bool SkipUnderlineColour(const EscapeSequence& seq, int count, bool* skip);
  void NoteModes(char final);
  void BeginString(char kind);
  void OscByte(char c);
  void EndOscField();
  void EndString();
};
