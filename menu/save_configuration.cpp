// The configuration writer: F2 saves the menu to ConfigPath in the format
// the loader reads, every line ended by CR LF.
#include "menu/save_configuration.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/config_format.h"
#include "common/cp895.h"
#include "platform/dos_file.h"
#include "platform/menu_encoding.h"
#include "platform/menu_note.h"
#include "platform/messages.h"
#include "platform/start_up.h"
#include "platform/std_output.h"
#include "screen/screen_access.h"
#include "window/window_image.h"
#include "window/window_notice.h"

// ---- F2 ---------------------------------------------------------------------

namespace {

// The lines of F2 for the user (looked up in the user's language as they
// are said).
constexpr const char* kMenuErrorLine = TrId("   ****  Menu Error  ****");
constexpr const char* kCannotWriteLine = TrId("  Nemohu otevrit pro zapis soubor: ");
constexpr const char* kRefusedLine = TrId("  Refused: ");
constexpr char kReasonLine[] = "  ";
constexpr const char* kSavedLine = TrId("  Menu saved to: ");
constexpr const char* kKeptOpen = TrId(" (the old one kept as ");
constexpr char kKeptClose[] = ")";
constexpr const char* kGroupLostLine = TrId("  Group not kept: the file is now in group ");
constexpr const char* kGroupLostNot = TrId(", not ");

// The file F2 saved in this run of the menu (host form): for it the
// Controller's wish to keep the old contents, which lasts the run, is met.
std::string gSavedInThisRun;

// The two lines of a file that cannot be written, and a third with
// the reason: the rule that refused it, or what the host said (errno as the
// failed call left it, taken at once).
void AddFailure(NoticeLines& outcome, const Text& path, FileRefusal why, int err) {
  outcome.Add(TrCp895String(kMenuErrorLine));
  outcome.Add(TrCp895String(kCannotWriteLine) + std::string(reinterpret_cast<const char*>(path.Chars), path.Len));
  if (why != FileRefusal::kNone) {
    outcome.Add(TrCp895String(kRefusedLine) + Utf8ToCp895String(FileRefusalText(why)));
  } else if (err != 0) {
    outcome.Add(std::string(kReasonLine) + Utf8ToCp895String(std::strerror(err)));
  }
}

// Before the first save of a run of the Controller, the old contents of the
// file kept beside it as FILE~ (when the Controller asks so for this file
// and there is one). True when F2 may go on; kept tells whether a copy was
// made. A copy that cannot be made stops the save, with its lines.
bool KeepOldContents(NoticeLines& outcome, bool& kept) {
  kept = false;
  const std::string keep = ControllerKeepOld();
  const Text& path = gStartUp.ConfigPath;
  if (keep.empty() || keep != MapDosPath(path) || keep == gSavedInThisRun) return true;
  Text copy = path;
  FileRefusal why = FileRefusal::kNone;
  int err = kErrPathNotFound;
  errno = ENAMETOOLONG;  // no room for the "~"
  if (copy.Len < kTextMax) {
    AppendChar(copy, '~');
    err = KeepFileCopy(path, copy, &why);
  }
  const int host = errno;
  if (err == kErrFileNotFound) return true;  // nothing there yet, nothing to keep
  kept = err == 0;
  if (!kept) AddFailure(outcome, copy, why, host);
  return kept;
}

}  // namespace

// F2, unless the Controller refuses it (a bell and its lines: the file F2
// would replace failed to load, and the menu shown is not its own). Window
// hidden, Items written back, the old contents kept as FILE~ before the
// first save of a run of the Controller, the file at ConfigPath replaced
// safely in the encoding the menu was loaded in, window shown again; a file
// that cannot be written gets two error lines and a third with the reason.
// A save that could not keep the file's group says so in a line of its own.
// A save says where it wrote, with Talk on standard output, else beside the
// window only. Where the window covers the lines on standard output, they
// show over the screen until the next key.
void SaveConfiguration() {
  const std::string refusal = ControllerSaveRefusal();
  if (!refusal.empty()) {
    Beep();
    ShowNotice(NoticeFromUtf8(refusal));
    return;
  }
  HideWindow();
  ImageToBlock();
  ResolveConfigPath();
  ConfigText text;
  FormatConfiguration(Block(), text);
  // A menu read from UTF-8 goes back as UTF-8; the Controller says which.
  const MenuEncoding encoding = MenuEncodingFromEnvironment();
  const std::string bytes = EncodeMenuFile(text.Bytes, text.Len, encoding);
  NoticeLines outcome;
  bool kept = false;
  bool saved = false;
  ReplaceLoss lost;
  if (KeepOldContents(outcome, kept)) {
    // The new contents go to a fresh file beside the old one, which takes
    // the old name only when it is complete: a failed save leaves the old file.
    FileRefusal why = FileRefusal::kNone;
    const int err = ReplaceFile(gStartUp.ConfigPath, reinterpret_cast<const uint8_t*>(bytes.data()),
                                bytes.size(), &why, &lost);
    const int host = errno;
    saved = err == 0;
    if (!saved) AddFailure(outcome, gStartUp.ConfigPath, why, host);
  }
  if (saved) {
    gSavedInThisRun = MapDosPath(gStartUp.ConfigPath);
    // The Controller then knows the change on disk is the menu's own.
    WriteMenuNote({"saved", MenuEncodingName(encoding), MapDosPath(gStartUp.ConfigPath)});
    const std::string path(reinterpret_cast<const char*>(gStartUp.ConfigPath.Chars), gStartUp.ConfigPath.Len);
    outcome.Add(TrCp895String(kSavedLine) + path +
                (kept ? TrCp895String(kKeptOpen) + path + "~" + kKeptClose : std::string()));
  }
  // The file is no longer the group's: said with or without Talk.
  NoticeLines group;
  if (lost.Group) {
    group.Add(TrCp895String(kGroupLostLine) + lost.NewGroup + TrCp895String(kGroupLostNot) + lost.OldGroup);
    outcome.Add(group.Lines[0]);
  }
  // The error lines go to standard output whatever Talk says; a save's line
  // only with Talk, beside the window without it.
  bool readable = false;
  if (!saved || (Block().Flag & kTalk) != 0) {
    readable = WriteNoticeLines(outcome);
  } else if (group.Count > 0) {
    (void)WriteNoticeLines(group);
  }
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
