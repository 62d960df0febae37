// Menu files in CP895 or in UTF-8: telling which one a file is, converting
// it to CP895 on the way in and back on the way out, the encoding's name as
// the Controller passes it to the menu, and a menu file as one value: read
// whole within a bound, so that its encoding is told from all of its bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/messages.h"

enum class MenuEncoding : uint8_t {
  kCp895,          // the bytes as they stand
  kUtf8,           // UTF-8 without a signature
  kUtf8Signature,  // UTF-8 that starts with the signature EF BB BF
};

// ---- Telling the encoding ----

// Tells the encoding of a menu file's bytes: kUtf8Signature when they start
// with EF BB BF; kUtf8 when they are well-formed UTF-8 throughout and hold at
// least one multi-byte character that CP895 has; otherwise kCp895.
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

// Encodes the CP895 bytes of a menu file in encoding e: as they stand, or as
// UTF-8 (after the signature for kUtf8Signature) with the codes
// below 20h and 7Fh kept as those control characters, so that reading the
// result back gives every byte again.
std::string EncodeMenuFile(const uint8_t* cp895, size_t n, MenuEncoding e);

// ---- Names ----

// Names the encoding: "cp895", "utf-8" or "utf-8-bom".
const char* MenuEncodingName(MenuEncoding e);
// Reads the encoding of such a name; false for any other text.
bool ParseMenuEncoding(const std::string& name, MenuEncoding& e);

// The environment variable in which the Controller tells the menu the
// encoding of the file it loaded, so that F2 writes in it.
constexpr char kMenuEncodingVar[] = "WENDIX_MENU_ENCODING";

// Gives the encoding kMenuEncodingVar names; CP895 when it is unset or names
// none (the menu started by another Controller).
MenuEncoding MenuEncodingFromEnvironment();

// ---- A menu file as one value ----

// The most a menu file may hold: 1 MiB. A menu has at most 25 Items of 50
// characters behind a header of six lines, which F2 writes in a few KB
// (three times that in UTF-8); files written by hand may carry comments and
// lines that later ones replace, but nothing near this. A larger file is
// refused, never read on (a mistyped &/var/log/huge.log, /dev/zero fed in).
constexpr size_t kMaxMenuFileBytes = 1 << 20;

// What a report says of a file above kMaxMenuFileBytes (looked up in the
// user's language where it is said).
constexpr const char* kMenuFileTooLarge =
    TrId("larger than 1048576 bytes (1 MiB), the most a menu file may hold");

// A menu file as the loader reads it: its bytes in CP895 (as read, or
// converted from UTF-8), the encoding they were read in, the characters that
// became "?" on the way, and the read's outcome.
struct MenuFile {
  std::vector<uint8_t> Bytes;
  MenuEncoding Encoding = MenuEncoding::kCp895;
  std::vector<LostChar> Lost;  // in the order of their offsets in Bytes
  int Error = 0;               // the read's DOS error (kErrTooLarge among them); 0 when none
};

// Makes the menu file of the bytes as read: the encoding told from all of
// them, a UTF-8 file converted to CP895. error is the read's outcome.
MenuFile MakeMenuFile(std::vector<uint8_t> bytes, int error = 0);
