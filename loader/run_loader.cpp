/*
 * Fills the block from the configuration file, or with an empty default menu when none is found,
 * and then corrects YCur. A load or close error goes to RuntimeErrorStop with its location.
 */
#include "platform/start_up.h"
#include "loader/loader.h"
#include "platform/runtime_error.h"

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
  // Talk stays as the block has it; the other bits come from the default.
  b.Flag = static_cast<uint8_t>((fileFlag & ~kTalk) | (b.Flag & kTalk));
}

void FixYCur(MenuBlock& b) {
  // Past the Items, YCur becomes VSize + 2: with 10 Items, 11 and 14 both give 12, and the default
  // menu's 1 with no Items gives 2.
  if (b.YCur > b.VSize) b.YCur = static_cast<uint8_t>(b.VSize + 2);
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
