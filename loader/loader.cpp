#include "loader/loader.h"

#include "common/config_format.h"
#include "loader/menu_line.h"
#include "platform/cp895.h"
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

int RunLoader(MenuBlock& b, const KestoArgs& a) {
  if (a.CfgCount > 1) {
    TalkLine("   ****  Menu Error  ****");
    TalkLine(" Prilis mnoho konfiguracnich souboru.");
    TalkLine(" Pouzit pouze prvni konfiguracni soubor.");
  }
  ResolveMenuDir();
  static TextFile file;  // one per run; its buffer is too big for the stack
  Text triedPath;
  if (FindConfiguration(a, file, triedPath)) {
    LoadStop stop = LoadConfiguration(b, file, a);
    if (stop.Code != 0) RuntimeErrorStop(stop.Code, stop.Location);
    int error = CloseTextFile(file);
    if (error != 0) RuntimeErrorStop(error, "ParseMenuLines (closing the file)");
  } else {
    SetDefaultMenu(b, triedPath);
  }
  FixYCur(b);
  return 0;
}

// ---- Finding the file ----

namespace {

// "****  Kesto Error N  ****: Nemohu najit soubor: PATH" as one Talk line.
void ReportNotFound(char digit, const Text& path) {
  char heading[] = "****  Kesto Error ?  ****:";
  heading[18] = digit;
  TalkText(heading);
  TalkText(" Nemohu najit soubor: ");
  TalkLine(path);
}

// Opens path for the search. A file the rules of dos_file.h refuse counts as
// not found, with one Talk line naming it and why.
bool TryConfiguration(TextFile& f, const Text& path) {
  FileRefusal why = FileRefusal::kNone;
  if (OpenTextFile(f, path, &why)) return true;
  if (why != FileRefusal::kNone) {
    TalkText(" Not loaded (");
    TalkText(FileRefusalText(why));
    TalkText("): ");
    TalkLine(path);
  }
  return false;
}

// MenuDir + "\" + name, joined as they are.
Text InMenuDir(const Text& name) {
  Text path = gStartUp.MenuDir;
  AppendChar(path, '\\');
  AppendText(path, name);
  return path;
}

}  // namespace

bool FindConfiguration(const KestoArgs& a, TextFile& f, Text& triedPath) {
  if (a.CfgCount >= 1) {
    triedPath = a.CfgName;
    if (TryConfiguration(f, triedPath)) return true;
    bool hasDrive = triedPath.Len >= 2 && triedPath.Chars[1] == ':';
    if (!hasDrive) {
      ReportNotFound('1', triedPath);
      triedPath = InMenuDir(triedPath);
      if (TryConfiguration(f, triedPath)) return true;
      ReportNotFound('2', triedPath);
    }
  }
  ResolveConfigPath();
  triedPath = gStartUp.ConfigPath;
  if (TryConfiguration(f, triedPath)) return true;
  ReportNotFound('3', triedPath);
  triedPath = InMenuDir(MakeText("standard.cfg"));
  return TryConfiguration(f, triedPath);
}

// ---- Loading a found file ----

LoadStop LoadConfiguration(MenuBlock& b, TextFile& f, const KestoArgs& a) {
  uint8_t fileFlag = 0;
  LoadStop stop = ReadHeader(b, f, fileFlag);
  if (stop.Code != 0) return stop;
  // The loaded Items keep text, span and classes; their keys come from the lines.
  for (int i = 1; i <= UsedItems(b); ++i) {
    HotKey(b, i) = ' ';
    MoveKey(b, i) = ' ';
  }
  b.Flag = static_cast<uint8_t>((fileFlag & ~kTalk) | (b.Flag & kTalk));
  ParseMenuLines(b, f, a);
  return LoadStop{};
}

namespace {

enum class HeaderValue { kNumber, kEnded, kNotANumber };

// The digit value of c in the given base, or -1.
int DigitValue(uint8_t c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One header value: skips bytes of 32 or less (Ctrl-Z ends the file), takes
// the run of bytes above 32 (at most 32 of them), skips the rest of its line.
// The number is kept modulo 256 as it is read, so any length is exact.
HeaderValue ReadHeaderValue(TextFile& f, uint8_t& value) {
  for (;;) {
    int c = PeekByte(f);
    if (c < 0 || c == kCtrlZ) return HeaderValue::kEnded;
    if (c > 32) break;
    NextByte(f);
  }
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

LoadStop ReadHeader(MenuBlock& b, TextFile& f, uint8_t& fileFlag) {
  uint8_t* field[kHeaderValues] = {&b.HMargin, &b.HSize, &b.VMargin, &b.VSize, &b.YCur, &fileFlag};
  static const char* const kLocation[kHeaderValues] = {
      "ReadHeader (HMargin)", "ReadHeader (HSize)", "ReadHeader (VMargin)",
      "ReadHeader (VSize)",   "ReadHeader (YCur)",  "ReadHeader (Flag)"};
  for (int i = 0; i < kHeaderValues; ++i) {
    uint8_t value = 0;
    HeaderValue r = ReadHeaderValue(f, value);
    // Each value is in the block the moment it is read; a missing or bad one is 0.
    *field[i] = r == HeaderValue::kNumber ? value : 0;
    if (f.Error != 0) return LoadStop{f.Error, kLocation[i]};
    if (r == HeaderValue::kNotANumber) return LoadStop{106, kLocation[i]};
    if (i == 1 && b.HSize > kMaxHSize) {
      b.HSize = kMaxHSize;
      TalkLine("HSize prilis velka, redukovano na maximum");
    }
    if (i == 3 && b.VSize > kMaxVSize) {
      b.VSize = kMaxVSize;
      TalkLine("VSize prilis velka, redukovano na maximum");
    }
  }
  return LoadStop{};
}

// ---- No file, and the end ----

void SetDefaultMenu(MenuBlock& b, const Text& triedPath) {
  TalkText("****  Kesto Error 4  ****:");
  TalkText(" Nemohu najit soubor: ");
  TalkLine(triedPath);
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
