// menublock-dump BLOCKFILE [OFFSET], --help, --version
// Prints every field of the MenuBlock at OFFSET (default 0) of BLOCKFILE:
// Flag bits by name, CommandLine, the header, and each Item in use with its
// keys, span, text (as UTF-8, one glyph per position) and classes.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "common/cp895.h"
#include "common/menu_block.h"
#include "platform/messages.h"
#include "platform/program_help.h"
#include "platform/std_output.h"

namespace {

const char* const kDumpHelp = TrId(
    "Usage: menublock-dump BLOCKFILE [OFFSET]\n"
    "Prints every field of the 1887-byte MenuBlock at OFFSET (default 0) of\n"
    "BLOCKFILE: the Flag bits by name, CommandLine, the header, and each Item in\n"
    "use with its keys, span, text and the class of each position.\n"
    "\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 printed; 1 BLOCKFILE cannot be read or holds no block at\n"
    "OFFSET; 2 wrong usage.\n");

// Descriptor 1 takes the dump alone; complaints in main go to descriptor 2, so piped output holds
// nothing but the block's fields.
void Print(const std::string& s) { WriteHostText(1, s); }

std::string Glyphs(const uint8_t* bytes, size_t n) { return Cp895ToUtf8(bytes, n, /*glyphs=*/true); }

// fmt may hold at most three conversions, each for an unsigned int; arguments it doesn't use are
// ignored. snprintf cuts a result longer than 199 characters instead of overrunning line.
std::string Format(const char* fmt, unsigned a, unsigned b = 0, unsigned c = 0) {
  char line[200];
  std::snprintf(line, sizeof line, fmt, a, b, c);
  return line;
}

// A key as its glyph and code: 'D' 44h.
std::string Key(uint8_t k) { return "'" + Glyphs(&k, 1) + "' " + Format("%02Xh", k); }

std::string FlagNames(uint8_t flag) {
  const std::string s = FlagWords(flag);
  return s.empty() ? "(none)" : s;
}

// Places YCur among the window's rows, counted from VSize as stored. With VSize 5, 1 to 5 are
// Items, 6 is the separator, 7 the QuitRow and 8 or more lies beyond.
std::string LineName(const MenuBlock& b) {
  int y = b.YCur;
  if (y == 0) return "no line";
  if (y <= b.VSize) return "Item " + std::to_string(y);
  if (y == b.VSize + 1) return "the separator row";
  if (y == b.VSize + 2) return "the QuitRow";
  return "beyond the QuitRow";
}

void DumpItem(const MenuBlock& b, int n) {
  const ItemRecord& r = Item(b, n);
  Print(Format("Item %2u  HotKey ", n) + Key(HotKey(b, n)) + "  MoveKey " + Key(MoveKey(b, n)) +
        Format("  Span %u..%u", r.SpanStart, r.SpanEnd) +
        (r.SpanEnd < r.SpanStart ? " (empty)" : "") + "\n");
  // The three strings grow by one column per position, so a character, its class and its span mark
  // stand under each other. All kItemChars positions are shown, also those to the right of HSize.
  std::string text, classes, span;
  for (int pos = 1; pos <= kItemChars; ++pos) {
    uint8_t c = ItemChar(b, n, pos);
    text += Glyphs(&c, 1);
    // The class value indexes the letters, so their order must stay Command, Reference, Comment,
    // as in the legend main prints.
    classes += "CR-"[GetCharClass(b, n, pos)];
    // Both ends belong to the span: 3..5 marks positions 3, 4 and 5, while 5..4 marks none and is
    // the case called empty above.
    span += (pos >= r.SpanStart && pos <= r.SpanEnd) ? '^' : ' ';
  }
  Print("  text  |" + text + "|\n");
  Print("  class |" + classes + "|\n");
  Print("  span  |" + span + "|\n");
  std::string raw = "  CharClass bytes";
  for (int k = 0; k < kClassBytes; ++k) raw += Format(" %u", r.CharClass[k]);
  Print(raw + "\n");
}

}  // namespace

int main(int argc, char** argv) {
  StartMessages();
  // The options count only as the sole argument; with a second argument, "--help" is taken as the
  // name of BLOCKFILE.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    PrintHelp(kDumpHelp);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    PrintVersion("menublock-dump");
    return 0;
  }
  if (argc < 2 || argc > 3) {
    WriteHostText(2, std::string("menublock-dump: ") + Tr("wrong number of arguments") + "\n" +
                         Tr("Try 'menublock-dump --help'.") + "\n");
    return 2;
  }
  char* end = nullptr;
  // strtoll reports overflow only through errno and leaves it alone on success, so an older value
  // has to be cleared first.
  errno = 0;
  long long offset = argc == 3 ? std::strtoll(argv[2], &end, 10) : 0;
  // end == argv[2] means no digits were found, and *end != 0 that something follows them: "0x10"
  // stops at the x and is refused. end is still null without OFFSET, hence the test of argc first.
  if (argc == 3 && (end == argv[2] || *end != 0 || offset < 0 || errno != 0)) {
    WriteHostText(2, std::string("menublock-dump: ") + Tr("OFFSET must be a decimal number of 0 or more") + "\n");
    return 2;
  }
  int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    WriteHostText(2, std::string("menublock-dump: ") + Tr("cannot open ") + argv[1] + ": " + std::strerror(errno) +
                         "\n");
    return 1;
  }
  MenuBlock b;
  // The bytes land directly in the struct, so its layout in memory must be the file's layout.
  // Bytes after the block are not looked at.
  ssize_t got = ::pread(fd, &b, sizeof b, static_cast<off_t>(offset));
  ::close(fd);
  // Catches both a failed read (-1) and a file that ends too early: 2000 bytes read from offset
  // 200 give only 1800.
  if (got != static_cast<ssize_t>(sizeof b)) {
    WriteHostText(2, std::string("menublock-dump: ") + argv[1] + Tr(" holds no 1887-byte block at offset ") +
                         std::to_string(offset) + "\n");
    return 1;
  }

  Print(std::string("MenuBlock at offset ") + std::to_string(offset) + " of " + argv[1] + "\n");
  Print(Format("Flag         %02Xh  ", b.Flag) + FlagNames(b.Flag) + "\n");
  Print(Format("CommandLine  %u characters: \"", b.CommandLineLen) +
        Glyphs(b.CommandLine, b.CommandLineLen) + "\"\n");
  Print(Format("HMargin      %u\n", b.HMargin));
  Print(Format("HSize        %u", b.HSize) + (b.HSize > kItemChars ? "  (above 50)" : "") + "\n");
  Print(Format("VMargin      %u\n", b.VMargin));
  Print(Format("VSize        %u", b.VSize) + (b.VSize > kMaxItems ? "  (above 25: 25 are shown)" : "") +
        "\n");
  Print(Format("YCur         %u  (", b.YCur) + LineName(b) + ")\n");
  Print("Classes: C Command, R Reference, - Comment; ^ marks the span.\n");
  std::string ruler;
  // Every tenth position shows its tens digit, so 10 gives 1 and 50 gives 5; the others are dots.
  for (int pos = 1; pos <= kItemChars; ++pos) ruler += pos % 10 == 0 ? char('0' + pos / 10) : '.';
  Print("  pos   |" + ruler + "|\n");
  // UsedItems, not VSize, bounds the loop: a stored VSize of 30 still dumps 25 Items.
  for (int n = 1; n <= UsedItems(b); ++n) DumpItem(b, n);
  return 0;
}
