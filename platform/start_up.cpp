#include "platform/start_up.h"

#include <cstdlib>
#include <string>

#include "common/cp895.h"
#include "platform/block_mapping.h"
#include "platform/dos_environment.h"
#include "platform/messages.h"
#include "platform/std_output.h"

StartUp gStartUp;

namespace {

// The two fallbacks of ConfigPath, each said with its bell, and the refusal.
const char* const kNoMenuCfg = TrId("Proměnná %MenuCfg% neznáma, nahrazeno pomocí '%TMP%\\menu.cfg'");
const char* const kNoTmp = TrId("Proměnná TMP neznáma, nahrazeno 'C:\\TEMP'");
const char* const kRefusal = TrId("Tento file nelze volat z terminalu!!");

// Says the message id and its bell as a Talk line.
void TalkLineWithBell(const char* id) {
  if ((Block().Flag & kTalk) == 0) return;
  Text t = TrCp895(id);
  AppendChar(t, 7);
  TalkLine(t);
}

// Reads a decimal parameter as a 16-bit number. False for anything that is
// not entirely a number in 0..65535.
bool ParseWord(const Text& t, unsigned& value) {
  value = 0;
  if (t.Len == 0) return false;
  for (int i = 0; i < t.Len; ++i) {
    if (t.Chars[i] < '0' || t.Chars[i] > '9') return false;
    value = value * 10 + (t.Chars[i] - '0');
    if (value > 0xFFFF) return false;
  }
  return true;
}

// The empty line and the refusal, then the line for a user who started the
// program by hand, when there is one.
[[noreturn]] void Refuse(const char* why, const char* byHand) {
  WriteOutputString("\r\n");
  WriteOutputText(TrCp895(why));
  WriteOutputString("\r\n");
  if (byHand != nullptr) {
    WriteOutputText(TrCp895(byHand));
    WriteOutputString("\r\n");
  }
  std::exit(1);
}

}  // namespace

void BindMenuBlock(int argc, char** argv, const char* byHand) {
  gStartUp.ArgCount = 0;
  for (int i = 1; i < argc && gStartUp.ArgCount < 64; ++i) {
    gStartUp.Args[gStartUp.ArgCount++] = Utf8ToCp895(argv[i]);
  }
  if (gStartUp.ArgCount < 1 || !SameText(gStartUp.Args[0], kCallerMarker)) Refuse(kRefusal, byHand);
  // A segment or offset that is not a number reads as 0 and names no block:
  // it is refused like a descriptor that names none, rather than guessed at
  // (offset 0 of the Controller's file would be a real, wrong place).
  unsigned segment = 0;
  unsigned offset = 0;
  std::string why;
  MenuBlock* block = nullptr;
  if (gStartUp.ArgCount < 2 || !ParseWord(gStartUp.Args[1], segment)) {
    why = Tr("No MenuBlock: parameter 2 is not a descriptor number.");
  } else if (gStartUp.ArgCount < 3 || !ParseWord(gStartUp.Args[2], offset)) {
    why = Tr("No MenuBlock: parameter 3 is not an offset of 0 to 65535.");
  } else {
    block = MapMenuBlock(static_cast<int>(segment), static_cast<long>(offset), why);
  }
  if (block == nullptr) {
    // A descriptor that names no block is refused as a wrong caller is, but
    // with one line that says what is wrong.
    WriteOutputString(Utf8ToCp895String(why).c_str());
    WriteOutputString("\r\n");
    std::exit(1);
  }
  gStartUp.Block = block;
}

void UseMenuBlock(MenuBlock& block) { gStartUp.Block = &block; }

void TalkText(const Text& text) {
  if ((Block().Flag & kTalk) == 0) return;
  WriteOutputText(text);
}

void TalkLine(const Text& text) {
  if ((Block().Flag & kTalk) == 0) return;
  WriteOutputText(text);
  WriteOutputString("\r\n");
}

void TalkText(const char* id) {
  if ((Block().Flag & kTalk) == 0) return;
  TalkText(TrCp895(id));
}

void TalkLine(const char* id) {
  if ((Block().Flag & kTalk) == 0) return;
  TalkLine(TrCp895(id));
}

Text EnvValue(const Text& name) {
  if (name.Len == 0) return Text{};  // no entry has an empty name
  Text key;
  int n = name.Len < 31 ? name.Len : 31;
  for (int i = 0; i < n; ++i) {
    uint8_t c = name.Chars[i];
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    AppendChar(key, c);
  }
  size_t count = 0;
  const DosEnvEntry* env = DosEnvironment(count);
  for (size_t i = 0; i < count; ++i) {
    if (SameText(env[i].Name, key)) return env[i].Value;
  }
  return Text{};
}

Text EnvValue(const char* name) { return EnvValue(MakeText(name)); }

void ResolveMenuDir() {
  gStartUp.MenuDir = EnvValue("Grallo");
  if (gStartUp.MenuDir.Len > 0) return;
  gStartUp.MenuDir = EnvValue("Wendixdir");
  if (gStartUp.MenuDir.Len == 0) gStartUp.MenuDir = MakeText("\\Wendix");
  AppendString(gStartUp.MenuDir, "\\menu");
}

void ResolveConfigPath() {
  gStartUp.ConfigPath = EnvValue("MenuCfg");
  if (gStartUp.ConfigPath.Len > 0) return;
  TalkLineWithBell(kNoMenuCfg);
  gStartUp.ConfigPath = EnvValue("TMP");
  if (gStartUp.ConfigPath.Len == 0) {
    TalkLineWithBell(kNoTmp);
    gStartUp.ConfigPath = MakeText("C:\\TEMP");
  }
  AppendString(gStartUp.ConfigPath, "\\menu.cfg");
}

void SetFrameColour() { gStartUp.FrameColour = (Block().Flag & kJustExec) ? 2 : 6; }
