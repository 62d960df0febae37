/*
 * Opens the first of up to four candidate paths that can be opened, printing failures along the
 * way under the digits 1 to 3.
 */
#include "platform/start_up.h"
#include "loader/loader.h"

namespace {

// "****  Kesto Error N  ****: Nemohu najit soubor: PATH" as one Talk line.
void ReportNotFound(char digit, const Text& path) {
  char heading[] = "****  Kesto Error ?  ****:";
  // Index 18 is the "?" in heading, so rewording the text before it means changing this index.
  heading[18] = digit;
  TalkText(heading);
  TalkText(" Nemohu najit soubor: ");
  TalkLine(path);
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
    if (OpenTextFile(f, triedPath)) return true;
    // In "C:x.cfg" the second character is the colon, so the MenuDir attempt is skipped: a drive
    // cannot follow a directory prefix.
    bool hasDrive = triedPath.Len >= 2 && triedPath.Chars[1] == ':';
    if (!hasDrive) {
      ReportNotFound('1', triedPath);
      triedPath = InMenuDir(triedPath);
      if (OpenTextFile(f, triedPath)) return true;
      ReportNotFound('2', triedPath);
    }
  }
  ResolveConfigPath();
  triedPath = gStartUp.ConfigPath;
  if (OpenTextFile(f, triedPath)) return true;
  ReportNotFound('3', triedPath);
  triedPath = InMenuDir(MakeText("standard.cfg"));
  // Failure here prints nothing; SetDefaultMenu reports triedPath as error 4.
  return OpenTextFile(f, triedPath);
}
