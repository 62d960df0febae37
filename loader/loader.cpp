#include "loader/loader.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/config_format.h"
#include "common/cp895.h"
#include "loader/menu_line.h"
#include "platform/dos_file.h"
#include "platform/menu_note.h"
#include "platform/messages.h"
#include "platform/runtime_error.h"
#include "platform/start_up.h"

// ---- The run ----

void CollectArguments(int argc, char** argv, KestoArgs& a) {
  a = KestoArgs{};
  for (int i = 4; i < argc; ++i) {
    Text word = Utf8ToCp895(argv[i]);
    if (word.Len > 0 && word.Chars[0] == '&') {
      if (a.CfgCount < 255) ++a.CfgCount;  // held, so that a count never wraps back to "none"
      if (a.CfgCount == 1) a.CfgName = MakeText(word.Chars + 1, word.Len - 1u);
    } else if (word.Len > 0 && word.Chars[0] == '/') {
      // a switch: ignored
    } else if (a.ParCount < kMaxParams) {
      a.Params[a.ParCount++] = word;
    }
    // Positional parameters beyond the table's seven are dropped.
  }
}

namespace {

// The first error of a load, for the Controller's note.
struct FirstError {
  bool Seen = false;
  uint32_t Line = 0;
  std::string What;
};

void KeepFirstError(void* context, const LoadReport& r) {
  FirstError& first = *static_cast<FirstError*>(context);
  if (!r.Error || first.Seen) return;
  first.Seen = true;
  first.Line = r.Line;
  first.What = Tr(r.What);
}

}  // namespace

int RunLoader(MenuBlock& b, const KestoArgs& a) {
  if (a.CfgCount > 1) {
    TalkLine("   ****  Menu Error  ****");
    TalkLine(" Prilis mnoho konfiguracnich souboru.");
    TalkLine(" Pouzit pouze prvni konfiguracni soubor.");
  }
  ResolveMenuDir();
  static MenuFile file;  // one per run, its bytes kept until the end
  Text triedPath;
  bool named = false;
  if (FindConfiguration(a, file, triedPath, &named)) {
    FirstError first;
    LoadNotes notes;
    notes.Report = KeepFirstError;
    notes.Context = &first;
    LoadStop stop = LoadConfiguration(b, file, a, &notes);
    // The Controller learns the file and its encoding before any stop.
    if (named) WriteMenuNote({"named"});
    WriteMenuNote({"loaded", MenuEncodingName(file.Encoding), MapDosPath(triedPath)});
    if (first.Seen) WriteMenuNote({"error", std::to_string(first.Line), first.What});
    if (stop.Code != 0) RuntimeErrorStop(stop.Code, stop.Location);
  } else {
    SetDefaultMenu(b, triedPath);
    WriteMenuNote({"default"});
  }
  FixYCur(b);
  return 0;
}

// ---- Finding the file ----

namespace {

// The headings of the four not-found reports.
const char* const kKestoError[] = {TrId("****  Kesto Error 1  ****:"), TrId("****  Kesto Error 2  ****:"),
                                   TrId("****  Kesto Error 3  ****:"), TrId("****  Kesto Error 4  ****:")};

// Says "****  Kesto Error N  ****: Nemohu najit soubor: PATH" as one Talk
// line; digit is N, '1' to '4'.
void ReportNotFound(char digit, const Text& path) {
  TalkText(kKestoError[digit - '1']);
  TalkText(" Nemohu najit soubor: ");
  TalkLine(path);
}

// Reads path whole for the search. A file the rules of dos_file.h refuse
// counts as not found, with one Talk line naming it and why; so does one
// above the bound, which is found all the same (its load stops). A file
// named with "&" that cannot be opened goes into the Controller's note with
// the reason.
bool TryConfiguration(MenuFile& file, const Text& path, bool named = false) {
  FileBytes read = ReadUsersFile(path, kMaxMenuFileBytes);
  const bool refused = !read.Opened && read.Why != FileRefusal::kNone;
  if (named && !read.Opened) {
    const int host = read.HostError != 0 ? read.HostError : ENOENT;
    WriteMenuNote({"missing", refused ? FileRefusalText(read.Why) : std::strerror(host), MapDosPath(path)});
  }
  if (refused || read.Error == kErrTooLarge) {
    TalkText(" Not loaded (");
    TalkText(Utf8ToCp895(refused ? FileRefusalText(read.Why) : Tr(kMenuFileTooLarge)));
    TalkText("): ");
    TalkLine(path);
  }
  if (!read.Opened) return false;
  file = MakeMenuFile(std::move(read.Bytes), read.Error);
  return true;
}

// Joins MenuDir + "\" + name as they are.
Text InMenuDir(const Text& name) {
  Text path = gStartUp.MenuDir;
  AppendChar(path, '\\');
  AppendText(path, name);
  return path;
}

}  // namespace

bool FindConfiguration(const KestoArgs& a, MenuFile& f, Text& triedPath, bool* named) {
  if (named != nullptr) *named = a.CfgCount >= 1;
  if (a.CfgCount >= 1) {
    triedPath = a.CfgName;
    if (TryConfiguration(f, triedPath, true)) return true;
    bool hasDrive = triedPath.Len >= 2 && triedPath.Chars[1] == ':';
    if (!hasDrive) {
      ReportNotFound('1', triedPath);
      triedPath = InMenuDir(triedPath);
      if (TryConfiguration(f, triedPath, true)) return true;
      ReportNotFound('2', triedPath);
    }
  }
  if (named != nullptr) *named = false;
  ResolveConfigPath();
  triedPath = gStartUp.ConfigPath;
  if (TryConfiguration(f, triedPath)) return true;
  ReportNotFound('3', triedPath);
  triedPath = InMenuDir(MakeText("standard.cfg"));
  return TryConfiguration(f, triedPath);
}

// ---- Loading a found file ----

namespace {

void Report(LoadNotes* notes, const LoadReport& r) {
  if (notes != nullptr && notes->Report != nullptr) notes->Report(notes->Context, r);
}

// Reports the lost characters of the header's lines (free text behind the
// values) to the notes only, as the framed reports belong to the menu lines.
void ReportHeaderLostChars(LoadNotes* notes, const std::vector<LostChar>& lost, size_t headerEnd) {
  for (const LostChar& c : lost) {
    if (c.Offset >= headerEnd) break;
    LoadReport r;
    r.Line = c.Line;
    r.Pos = c.Column;
    r.What = MenuErrorWhat(MenuError::kNoCp895Form);
    r.Char = c.Char;
    Report(notes, r);
  }
}

}  // namespace

LoadStop LoadConfiguration(MenuBlock& b, const MenuFile& file, const KestoArgs& a,
                           LoadNotes* notes) {
  if (file.Error == kErrTooLarge) {
    static const std::string what =
        std::string(Tr("the file is ")) + Tr(kMenuFileTooLarge) + Tr("; kesto stops");
    LoadReport r;
    r.Error = true;
    r.What = what.c_str();
    Report(notes, r);
    return LoadStop{kErrTooLarge, "LoadConfiguration (a file above 1 MiB)"};
  }
  LineCursor c = MakeLineCursor(file.Bytes.data(), file.Bytes.size());
  uint8_t fileFlag = 0;
  LoadStop stop = ReadHeader(b, c, fileFlag, notes, file.Error);
  ReportHeaderLostChars(notes, file.Lost, c.Pos);
  if (stop.Code != 0) return stop;
  // The loaded Items keep text, span and classes; their keys come from the lines.
  for (int i = 1; i <= UsedItems(b); ++i) {
    HotKey(b, i) = ' ';
    MoveKey(b, i) = ' ';
  }
  b.Flag = static_cast<uint8_t>((fileFlag & ~kTalk) | (b.Flag & kTalk));
  MenuSource source;
  source.Lost = file.Lost.data();
  source.LostCount = file.Lost.size();
  source.Notes = notes;
  ParseMenuLines(b, c, a, &source);
  return LoadStop{};
}

namespace {

enum class HeaderValue { kNumber, kEnded, kNotANumber };

// Gives the digit value of c in the given base, or -1.
int DigitValue(uint8_t c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads one header value: skips bytes of 32 or less (Ctrl-Z ends the file),
// takes the run of bytes above 32 (at most 32 of them), skips the rest of its
// line.
// The number is kept modulo 256 as it is read, so any length is exact.
// runLine is the file's line where the run began.
HeaderValue ReadHeaderValue(LineCursor& f, uint8_t& value, uint32_t& runLine) {
  for (;;) {
    int c = PeekByte(f);
    if (c < 0 || c == kCtrlZ) return HeaderValue::kEnded;
    if (c > 32) break;
    NextByte(f);
  }
  runLine = f.Line;
  uint8_t run[32];
  int n = 0;
  while (n < 32) {
    int c = PeekByte(f);
    if (c <= 32) break;  // also the end and Ctrl-Z
    run[n++] = static_cast<uint8_t>(NextByte(f));
  }
  SkipLine(f);

  int i = 0;
  bool negative = false;
  if (run[0] == '+' || run[0] == '-') {
    negative = run[0] == '-';
    ++i;
  }
  int base = 10;
  if (i < n && run[i] == '$') {
    base = 16;
    ++i;
  }
  if (i >= n) return HeaderValue::kNotANumber;
  unsigned v = 0;
  for (; i < n; ++i) {
    int d = DigitValue(run[i], base);
    if (d < 0) return HeaderValue::kNotANumber;
    v = (v * base + d) & 0xFF;
  }
  if (negative) v = (256 - v) & 0xFF;
  value = static_cast<uint8_t>(v);
  return HeaderValue::kNumber;
}

}  // namespace

LoadStop ReadHeader(MenuBlock& b, LineCursor& f, uint8_t& fileFlag, LoadNotes* notes,
                    int readError) {
  uint8_t* field[kHeaderValues] = {&b.HMargin, &b.HSize, &b.VMargin, &b.VSize, &b.YCur, &fileFlag};
  static const char* const kLocation[kHeaderValues] = {
      "ReadHeader (HMargin)", "ReadHeader (HSize)", "ReadHeader (VMargin)",
      "ReadHeader (VSize)",   "ReadHeader (YCur)",  "ReadHeader (Flag)"};
  for (int i = 0; i < kHeaderValues; ++i) {
    uint8_t value = 0;
    uint32_t runLine = 0;
    HeaderValue r = ReadHeaderValue(f, value, runLine);
    // Each value is in the block the moment it is read; a missing or bad one is 0.
    *field[i] = r == HeaderValue::kNumber ? value : 0;
    LoadReport report;
    report.Line = runLine;
    if (readError != 0) {
      report.Error = true;
      report.Line = 0;
      report.What = TrId("the file cannot be read; kesto stops");
      Report(notes, report);
      return LoadStop{readError, kLocation[i]};
    }
    if (r == HeaderValue::kNotANumber) {
      report.Error = true;
      report.What = TrId("this header value is not a number; kesto stops with exit code 106");
      Report(notes, report);
      return LoadStop{106, kLocation[i]};
    }
    if (i == 1 && b.HSize > kMaxHSize) {
      b.HSize = kMaxHSize;
      TalkLine("HSize prilis velka, redukovano na maximum");
      report.What = TrId("HSize is above 50 and becomes 50");
      Report(notes, report);
    }
    if (i == 3 && b.VSize > kMaxVSize) {
      b.VSize = kMaxVSize;
      TalkLine("VSize prilis velka, redukovano na maximum");
      report.What = TrId("VSize is above 25 and becomes 25");
      Report(notes, report);
    }
  }
  return LoadStop{};
}

// ---- No file, and the end ----

void SetDefaultMenu(MenuBlock& b, const Text& triedPath) {
  ReportNotFound('4', triedPath);
  b.HMargin = 0;
  b.HSize = 50;
  b.VMargin = 0;
  b.VSize = 0;
  b.YCur = 1;
  const uint8_t fileFlag = kInsert | kLastUp;
  b.Flag = static_cast<uint8_t>((fileFlag & ~kTalk) | (b.Flag & kTalk));
}

void FixYCur(MenuBlock& b) {
  if (b.YCur > b.VSize) b.YCur = static_cast<uint8_t>(b.VSize + 2);
}
