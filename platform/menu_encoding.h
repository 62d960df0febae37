// Menu files in CP895 or in UTF-8: telling which one a file is, converting
// it to CP895 on the way in and back on the way out, the encoding's name as
// the Controller passes it to the menu, and a text file read whole, so that
// its encoding can be told from all of its bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_file.h"

enum class MenuEncoding : uint8_t {
  kCp895,          // the bytes as they stand
  kUtf8,           // UTF-8 without a signature
  kUtf8Signature,  // UTF-8 that starts with the signature EF BB BF
};

// ---- Telling the encoding ----

// kUtf8Signature when the bytes start with EF BB BF; kUtf8 when they are
// well-formed UTF-8 throughout and hold at least one multi-byte character
// that CP895 has; otherwise kCp895.
MenuEncoding DetectMenuEncoding(const uint8_t* bytes, size_t n);

// ---- UTF-8 in ----

// A character of a UTF-8 file that could not stand in the CP895 menu.
struct LostChar {
  uint32_t Line;    // the file's line, from 1 (a line ends at CR, CR LF or LF)
  uint32_t Column;  // its character position in that line, from 1
  char32_t Char;    // U+FFFD for a malformed byte
  size_t Offset;    // where its "?" lies in the converted bytes
};

// Converts the UTF-8 bytes[0..n) to CP895 in place (the result is never
// longer) and returns the new length. The signature is dropped; ASCII,
// control characters included, stays as it is; every other character
// becomes the CP895 code whose glyph it is. A character with no such code,
// one whose code would end a line or the file (the glyphs of CR, LF and
// Ctrl-Z: ♪ ◙ →), and a malformed byte become "?" and are added to lost.
size_t MenuUtf8ToCp895(uint8_t* bytes, size_t n, std::vector<LostChar>& lost);

// The characters of more than one byte that bytes[0..n) hold as UTF-8 when
// the bytes are well-formed UTF-8 throughout but hold no character CP895
// has, so that the file is read as CP895 byte for byte: what each would
// have been in UTF-8, with its line, its position there as CP895 counts it
// (a byte each) and its offset. Empty for bytes read as UTF-8, bytes that
// are no UTF-8, and bytes without such a character.
std::vector<LostChar> Utf8FormsReadAsCp895(const uint8_t* bytes, size_t n);

// ---- UTF-8 out ----

// The bytes of a menu file in encoding e from its CP895 bytes: as they
// stand, or as UTF-8 (after the signature for kUtf8Signature) with the codes
// below 20h and 7Fh kept as those control characters, so that reading the
// result back gives every byte again.
std::string EncodeMenuFile(const uint8_t* cp895, size_t n, MenuEncoding e);

// ---- Names ----

// "cp895", "utf-8" or "utf-8-bom".
const char* MenuEncodingName(MenuEncoding e);
// The encoding of such a name; false for any other text.
bool ParseMenuEncoding(const std::string& name, MenuEncoding& e);

// The environment variable in which the Controller tells the menu the
// encoding of the file it loaded, so that F2 writes in it.
constexpr char kMenuEncodingVar[] = "WENDIX_MENU_ENCODING";

// The encoding named by kMenuEncodingVar; CP895 when it is unset or names
// none (the menu started by another Controller).
MenuEncoding MenuEncodingFromEnvironment();

// ---- A text file read whole ----

// Reads what is left of f into bytes; f then reads those bytes (which must
// outlive the reading) from their start, with nothing more from its
// descriptor, which stays f's to close. An input error met on the way stays
// pending in f.Error, where the reader finds it at once.
void ReadWholeTextFile(TextFile& f, std::vector<uint8_t>& bytes);

// The number of line ends (CR LF, CR alone or LF alone) in bytes[0..n).
uint32_t CountLineEnds(const uint8_t* bytes, size_t n);
