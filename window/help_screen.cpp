// The help screen: menu.hlp read once per run for ShowWindow, and the help
// editor of Shift-F1, which types and colours straight on the screen and
// saves the screen back into menu.hlp with F2.
#include "window/help_screen.h"

#include "platform/dos_file.h"
#include "platform/messages.h"
#include "platform/runtime_error.h"
#include "platform/start_up.h"
#include "screen/key_codes.h"

HelpScreen gHelpScreen;

// ---- The help file ----------------------------------------------------------

// Gives MenuDir (resolved afresh) + "\menu.hlp".
Text HelpFilePath() {
  ResolveMenuDir();
  Text path = gStartUp.MenuDir;
  AppendString(path, "\\menu.hlp");
  return path;
}

// Fills the help image from the file at the first call of a run; without a
// file the user's screen serves (with the Talk lines). A short file stops the
// program.
void LoadHelpImage(const ScreenImage& userScreen) {
  if (gHelpScreen.Loaded) return;
  gHelpScreen.Loaded = true;
  Text path = HelpFilePath();
  int err = ReadRecordFile(path, gHelpScreen.Image.Bytes, kScreenImageSize);
  if (err == kErrReadShort) RuntimeErrorStop(err, "LoadHelpImage");
  gHelpScreen.FromFile = err == 0;
  if (err != 0) {
    // No help file: the user's own screen serves as the help screen.
    gHelpScreen.Image = userScreen;
    TalkLine("   ****  Menu Error  ****");
    TalkText("       Nemohu najit soubor: ");
    TalkLine(path);
  }
}

// ---- Around the help screen -------------------------------------------------

void CoverAroundHelp() {
  HelpScreen& h = gHelpScreen;
  const int rows = gScreenInfo.ScreenRows, cols = gScreenInfo.ScreenCols;
  h.AroundRows = h.AroundCols = 0;
  h.Around.clear();
  h.AroundOriginal.clear();
  if (!h.FromFile || (rows <= kImageRows && cols <= kImageCols)) return;
  h.AroundRows = rows;
  h.AroundCols = cols;
  for (int r = 0; r < rows; ++r) {
    const int from = r < kImageRows ? kImageCols : 0;
    const int edge = r < kImageRows ? r : kImageRows - 1;
    const uint8_t attr = h.Image.Bytes[edge * 160 + (kImageCols - 1) * 2 + 1];
    for (int c = from; c < cols; ++c) {
      h.Around.push_back(ScreenCell(r, c));
      h.AroundOriginal.push_back(ScreenCellOriginal(r, c) ? 1 : 0);
      SetScreenCell(r, c, MakeCell(' ', attr));
    }
  }
}

void UncoverAroundHelp() {
  HelpScreen& h = gHelpScreen;
  size_t k = 0;
  for (int r = 0; r < h.AroundRows; ++r) {
    for (int c = r < kImageRows ? kImageCols : 0; c < h.AroundCols && k < h.Around.size(); ++c, ++k) {
      RestoreScreenCell(r, c, h.Around[k], h.AroundOriginal[k] != 0);
    }
  }
  h.AroundRows = h.AroundCols = 0;
  h.Around.clear();
  h.AroundOriginal.clear();
}

// ---- The help editor's keys -------------------------------------------------

const HelpKey kHelpKeys[] = {
    {kKeyLeft, HelpKeyAction::kLeft},         {kKeyRight, HelpKeyAction::kRight},
    {kKeyUp, HelpKeyAction::kUp},             {kKeyDown, HelpKeyAction::kDown},
    {kKeyCtrlLeft, HelpKeyAction::kCellDown}, {kKeyCtrlRight, HelpKeyAction::kCellUp},
    {kKeyCtrlDown, HelpKeyAction::kPenDown},  {kKeyCtrlUp, HelpKeyAction::kPenUp},
    {kKeyEsc, HelpKeyAction::kLeave},         {kKeyShiftF1, HelpKeyAction::kLeave},
    {kKeyF2, HelpKeyAction::kSave},
    {kKeySizeChanged, HelpKeyAction::kRedraw},
};

const size_t kHelpKeyCount = sizeof kHelpKeys / sizeof kHelpKeys[0];

// Gives the action of key k: its row of kHelpKeys, else Write.
HelpKeyAction HelpKeyActionFor(KeyCode k) {
  for (size_t n = 0; n < kHelpKeyCount; ++n) {
    if (kHelpKeys[n].Key == k) return kHelpKeys[n].Action;
  }
  return HelpKeyAction::kWrite;
}

// ---- The help editor --------------------------------------------------------

namespace {

constexpr uint8_t kFirstPen = 8;  // dark grey on black

// The help screen being edited. Every change goes to this image and to the
// same cell of the top-left 80 x 25 of the screen at once, so on a screen of
// at least 80 x 25 the two are always equal; on a smaller terminal the cells
// the screen cannot show keep their content from the file instead of coming
// back blank from the screen.
struct HelpPage {
  ScreenImage Image;
  uint8_t Char(int row, int col) const { return Image.Bytes[row * 160 + col * 2]; }
  uint8_t Attr(int row, int col) const { return Image.Bytes[row * 160 + col * 2 + 1]; }
  void Put(int row, int col, uint8_t ch, uint8_t attr) {
    Image.Bytes[row * 160 + col * 2] = ch;
    Image.Bytes[row * 160 + col * 2 + 1] = attr;
    SetScreenCell(row, col, MakeCell(ch, attr));
  }
};

}  // namespace

// Edits the file's content (which must exist and hold 4000 bytes), keys by
// kHelpKeys until Esc, Shift-F1 or F2; F2 replaces the file safely. Every
// file error stops the program.
void EditHelpScreen(const ScreenImage& userScreen) {
  // The file on disk, not the help image in memory, is the starting point;
  // the editor works only on an existing help file of at least 4000 bytes.
  Text path = HelpFilePath();
  ScreenImage& help = gHelpScreen.Image;
  ForgetOriginals(help);  // drawn from the file, also where it was a copy of the screen
  int err = ReadRecordFile(path, help.Bytes, kScreenImageSize);
  if (err != 0) RuntimeErrorStop(err, "EditHelpScreen (reading menu.hlp)");
  ReadScreenInfo();
  HelpPage page{help};
  RestoreScreen(help);  // the help screen on the top-left 80 x 25

  int row = 0;
  int col = 0;
  uint8_t pen = kFirstPen;
  SetCursor(0, 0);
  for (;;) {
    KeyCode k = ReadKey();
    switch (HelpKeyActionFor(k)) {
      case HelpKeyAction::kLeft:
        col = col == 0 ? kImageCols - 1 : col - 1;
        break;
      case HelpKeyAction::kRight:
        col = col == kImageCols - 1 ? 0 : col + 1;
        break;
      case HelpKeyAction::kUp:
        row = row == 0 ? kImageRows - 1 : row - 1;
        break;
      case HelpKeyAction::kDown:
        row = row == kImageRows - 1 ? 0 : row + 1;
        break;
      case HelpKeyAction::kCellDown:
        page.Put(row, col, page.Char(row, col), static_cast<uint8_t>(page.Attr(row, col) - 1));
        break;
      case HelpKeyAction::kCellUp:
        page.Put(row, col, page.Char(row, col), static_cast<uint8_t>(page.Attr(row, col) + 1));
        break;
      case HelpKeyAction::kPenDown:
        --pen;
        page.Put(row, col, page.Char(row, col), pen);
        break;
      case HelpKeyAction::kPenUp:
        ++pen;
        page.Put(row, col, page.Char(row, col), pen);
        break;
      case HelpKeyAction::kLeave:
        RestoreScreen(userScreen);
        return;
      case HelpKeyAction::kSave: {
        help = page.Image;
        // A new file in the same directory takes the old name in one step,
        // so a failed save leaves the old help file whole.
        err = ReplaceFile(path, help.Bytes, kScreenImageSize);
        if (err != 0) RuntimeErrorStop(err, "EditHelpScreen (writing menu.hlp)");
        RestoreScreen(userScreen);
        return;
      }
      case HelpKeyAction::kRedraw:
        // The grid kept what it could; cells the screen shows again come
        // back from the page.
        RestoreScreen(page.Image);
        break;
      case HelpKeyAction::kWrite:
        // Every other key writes its character code, 0 for function keys and
        // the keypad, E0h for the grey keys not in the table.
        page.Put(row, col, KeyChar(k), pen);
        if (++col == kImageCols) {
          col = 0;
          row = row == kImageRows - 1 ? 0 : row + 1;
        }
        break;
    }
    SetCursor(static_cast<uint8_t>(col), static_cast<uint8_t>(row));
  }
}
