#include "platform/start_up.h"
#include "platform/dos_file.h"
#include "platform/runtime_error.h"
#include "screen/screen_access.h"
#include "window/help_editor_keys.h"
#include "window/help_screen.h"
#include "window/window_image.h"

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

void EditHelpScreen() {
  // The file on disk, not the help image in memory, is the starting point;
  // the editor works only on an existing help file of at least 4000 bytes.
  Text path = HelpFilePath();
  int err = ReadRecordFile(path, gHelpImage.Bytes, kScreenImageSize);
  if (err != 0) RuntimeErrorStop(err, "EditHelpScreen (reading menu.hlp)");
  ReadScreenInfo();
  HelpPage page{gHelpImage};
  RestoreScreen(gHelpImage);  // the help screen on the top-left 80 x 25

  int row = 0;
  int col = 0;
  uint8_t pen = kFirstPen;
  SetCursor(0, 0);
  for (;;) {
    KeyCode k = ReadKey();
    switch (HelpKeyActionFor(k)) {
      case HelpKeyAction::Left:
        col = col == 0 ? kImageCols - 1 : col - 1;
        break;
      case HelpKeyAction::Right:
        col = col == kImageCols - 1 ? 0 : col + 1;
        break;
      case HelpKeyAction::Up:
        row = row == 0 ? kImageRows - 1 : row - 1;
        break;
      case HelpKeyAction::Down:
        row = row == kImageRows - 1 ? 0 : row + 1;
        break;
      case HelpKeyAction::CellDown:
        page.Put(row, col, page.Char(row, col), static_cast<uint8_t>(page.Attr(row, col) - 1));
        break;
      case HelpKeyAction::CellUp:
        page.Put(row, col, page.Char(row, col), static_cast<uint8_t>(page.Attr(row, col) + 1));
        break;
      case HelpKeyAction::PenDown:
        --pen;
        page.Put(row, col, page.Char(row, col), pen);
        break;
      case HelpKeyAction::PenUp:
        ++pen;
        page.Put(row, col, page.Char(row, col), pen);
        break;
      case HelpKeyAction::Leave:
        RestoreScreen(gScreenCopy);
        return;
      case HelpKeyAction::Save: {
        gHelpImage = page.Image;
        // A new file in the same directory takes the old name in one step,
        // so a failed save leaves the old help file whole.
        err = ReplaceFile(path, gHelpImage.Bytes, kScreenImageSize);
        if (err != 0) RuntimeErrorStop(err, "EditHelpScreen (writing menu.hlp)");
        RestoreScreen(gScreenCopy);
        return;
      }
      case HelpKeyAction::Write:
        // Every other key writes its character code, 0 for function keys and
        // the keypad, E0h for the grey keys not in the table.
        page.Put(row, col, static_cast<uint8_t>(k >> 8), pen);
        if (++col == kImageCols) {
          col = 0;
          row = row == kImageRows - 1 ? 0 : row + 1;
        }
        break;
    }
    SetCursor(static_cast<uint8_t>(col), static_cast<uint8_t>(row));
  }
}
