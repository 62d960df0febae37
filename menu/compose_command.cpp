#include "menu/compose_command.h"

#include "platform/start_up.h"
#include "platform/std_output.h"
#include "screen/screen_access.h"
#include "window/window_image.h"

ComposeState gCompose;

namespace {

// The echo: one new line with the hot key, the command and the move key.
void EchoCommand(uint8_t hotKey, uint8_t moveKey) {
  Text head = MakeText("\r\n");
  AppendChar(head, hotKey);
  AppendChar(head, ' ');
  WriteText(head, kHotKeyAttr, ReadCursor());
  WriteText(gCompose.Line, gStartUp.FrameColour, ReadCursor());
  Text tail = MakeText(" ");
  AppendChar(tail, moveKey);
  AppendChar(tail, '\r');
  WriteText(tail, kMoveKeyAttr, ReadCursor());
  LineFeed();
}

}  // namespace

void ComposeCommand() {
  MenuBlock& b = Block();
  const int n = b.YCur;
  const int h = UsedWidth(b);
  if (n < 1 || n > UsedItems(b)) return;  // only an Item is composed
  for (bool& e : gCompose.Expanding) e = false;
  gCompose.ComposeFailed = false;
  gCompose.Line = Text();
  gCompose.InsertPos = 0;

  for (int j = 1; j <= h; ++j) {
    if (GetCharClass(b, n, j) == kCommand) AppendChar(gCompose.Line, ItemChar(b, n, j));
  }
  (void)ScanReferences(n, 1, h);
  if (gCompose.ComposeFailed) gCompose.Line = Text();

  b.CommandLineLen = gCompose.Line.Len;
  for (int k = 0; k < gCompose.Line.Len; ++k) b.CommandLine[k] = gCompose.Line.Chars[k];

  EchoCommand(HotKey(b, n), MoveKey(b, n));

  uint8_t number = 0;
  if (FindItemByHotKey(b, MoveKey(b, n), number)) {
    b.YCur = number;
  } else {
    const uint8_t key = MoveKey(b, n);
    WriteOutput(&key, 1);
    WriteOutputString(" - Invalid move\r\n");
    Beep();
  }
}
