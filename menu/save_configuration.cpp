// The configuration writer: F2 saves the menu to ConfigPath in the format
// the loader reads, every line ended by CR LF.
#include "menu/save_configuration.h"

#include <cstdio>
#include <string>

#include "common/config_format.h"
#include "platform/dos_file.h"
#include "platform/menu_encoding.h"
#include "platform/menu_note.h"
#include "platform/start_up.h"
#include "platform/std_output.h"
#include "window/window_image.h"
#include "window/window_notice.h"

// ---- F2 ---------------------------------------------------------------------

// Window hidden, Items written back, the file at ConfigPath replaced safely
// in the encoding the menu was loaded in, window shown again; a file that
// cannot be written gets two error lines, and a third with the reason when
// the file rules refused it; with Talk a save says where it wrote, and a
// save that could not keep the file's group says so in a line of its own.
// Where the window covers those lines, they show over the screen until the
// next key.
void SaveConfiguration() {
  HideWindow();
  ImageToBlock();
  ResolveConfigPath();
  ConfigText text;
  FormatConfiguration(Block(), text);
  // A menu read from UTF-8 goes back as UTF-8; the Controller says which.
  const MenuEncoding encoding = MenuEncodingFromEnvironment();
  const std::string bytes = EncodeMenuFile(text.Bytes, text.Len, encoding);
  // The new contents go to a fresh file beside the old one, which takes the
  // old name only when it is complete: a failed save leaves the old file.
  FileRefusal why = FileRefusal::kNone;
  ReplaceLoss lost;
  NoticeLines outcome;
  const std::string path(reinterpret_cast<const char*>(gStartUp.ConfigPath.Chars), gStartUp.ConfigPath.Len);
  if (ReplaceFile(gStartUp.ConfigPath, reinterpret_cast<const uint8_t*>(bytes.data()),
                  bytes.size(), &why, &lost) != 0) {
    outcome.Add(std::string("   ****  Menu Error  ****"));
    outcome.Add("  Nemohu otevrit pro zapis soubor: " + path);
    if (why != FileRefusal::kNone) outcome.Add(std::string("  Refused: ") + FileRefusalText(why));
  } else {
    // The Controller then knows the change on disk is the menu's own.
    WriteMenuNote({"saved", MenuEncodingName(encoding), MapDosPath(gStartUp.ConfigPath)});
    if (Block().Flag & kTalk) outcome.Add("  Menu saved to: " + path);
    // Said with or without Talk: the file is no longer the group's.
    if (lost.Group) {
      outcome.Add("  Group not kept: the file is now in group " + lost.NewGroup + ", not " + lost.OldGroup);
    }
  }
  const bool readable = outcome.Count == 0 || WriteNoticeLines(outcome);
  ShowWindow();
  if (!readable) ShowNotice(outcome);
}

// ---- The file's bytes -------------------------------------------------------

// The whole file for block b: five decimal header lines, the Flag line in
// hexadecimal, then one line per Item with its keys, span and class markers.
void FormatConfiguration(const MenuBlock& b, ConfigText& out) {
  out.Len = 0;
  const uint8_t values[5] = {b.HMargin, b.HSize, b.VMargin, b.VSize, b.YCur};
  for (int k = 0; k < 5; ++k) {
    char number[8];
    std::snprintf(number, sizeof number, "%3u", static_cast<unsigned>(values[k]));
    out.Put(number);
    out.Put(kHeaderLegend[k]);
    out.Put("\r\n");
  }
  out.Put('$');
  out.Put(static_cast<uint8_t>(kHexDigits[b.Flag >> 4]));
  out.Put(static_cast<uint8_t>(kHexDigits[b.Flag & 0x0F]));
  out.Put(kHeaderLegend[5]);
  out.Put("\r\n");

  const int v = UsedItems(b);
  const int h = UsedWidth(b);
  for (int i = 1; i <= v; ++i) {
    out.Put(static_cast<uint8_t>('0' + i / 10));  // "01" to "25"
    out.Put(static_cast<uint8_t>('0' + i % 10));
    out.Put('=');
    out.Put(LineByte(HotKey(b, i)));
    out.Put(' ');
    out.Put(LineByte(MoveKey(b, i)));
    out.Put(' ');
    // The span as the block holds it, kept to the text's 50 positions.
    const int first = Item(b, i).SpanStart < 1 ? 1 : Item(b, i).SpanStart;
    const int last = Item(b, i).SpanEnd > kItemChars ? kItemChars : Item(b, i).SpanEnd;
    uint8_t current = kCommand;
    for (int j = 1; j <= first - 1 && j <= kItemChars; ++j) WriteItemChar(out, b, i, j, current);
    out.Put(kMarkSpanStart);
    for (int j = first; j <= last; ++j) WriteItemChar(out, b, i, j, current);
    out.Put(kMarkSpanEnd);
    current = kCommand;
    for (int j = last + 1; j <= h; ++j) WriteItemChar(out, b, i, j, current);
    out.Put("\r\n");
  }
}

// Text position j of Item i, preceded by its class marker when its class
// differs from currentClass (which it updates).
void WriteItemChar(ConfigText& out, const MenuBlock& b, int i, int j, uint8_t& currentClass) {
  const uint8_t c = GetCharClass(b, i, j);
  if (c != currentClass) {
    currentClass = c;
    out.Put(kClassMarker[c]);
  }
  out.Put(LineByte(ItemChar(b, i, j)));
}

// CR, LF and Ctrl-Z, which would end the line or the file for the reader,
// become "?"; every other byte stays.
uint8_t LineByte(uint8_t c) { return (c == '\r' || c == '\n' || c == kCtrlZ) ? '?' : c; }

// One byte appended; nothing past the capacity.
void ConfigText::Put(uint8_t byte) {
  if (Len < kCapacity) Bytes[Len++] = byte;
}

// The bytes of a C string appended, as Put(byte) does.
void ConfigText::Put(const char* bytes) {
  while (*bytes != '\0') Put(static_cast<uint8_t>(*bytes++));
}
