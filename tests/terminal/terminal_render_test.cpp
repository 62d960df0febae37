// The renderer against a real terminal emulator: what the terminal console
// writes is fed into libvterm, whose screen must then show exactly the grid,
// glyph by glyph and colour by colour.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "common/cp895.h"
#include "platform/screen_handover.h"
#include "screen/screen_access.h"
#include "terminal/terminal_console.h"
#include "vterm_screen.h"

namespace {

constexpr uint8_t kPcToAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
constexpr uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                               0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The terminal console writing into a memory file, with the bytes taken
// from there into the emulator after each flush.
struct Rig {
  int Out = -1;
  int KeysIn[2] = {-1, -1};
  off_t Read = 0;
  TerminalConsole* Con = nullptr;
  VtScreen Vt;
  size_t LastBatch = 0;

  Rig(int rows, int cols, bool trueColour, const ScreenHandover* start = nullptr, bool noColour = false)
      : Vt(rows, cols) {
    Out = memfd_create("terminal", 0);
    EXPECT_EQ(pipe(KeysIn), 0);
    TerminalOptions o;
    o.InFd = KeysIn[0];
    o.OutFd = Out;
    o.TrueColour = trueColour;
    o.SetUpTerminal = false;
    o.AskCursor = false;
    o.Rows = rows;
    o.Cols = cols;
    o.NoColour = noColour;
    Con = new TerminalConsole(o, start);
  }
  ~Rig() {
    delete Con;
    close(Out);
    close(KeysIn[0]);
    close(KeysIn[1]);
  }
  // Flushes and passes the new bytes to the emulator.
  std::vector<uint8_t> Flush() {
    Con->Flush();
    return Take();
  }
  std::vector<uint8_t> Take() {
    off_t end = lseek(Out, 0, SEEK_END);
    std::vector<uint8_t> bytes(static_cast<size_t>(end - Read));
    if (!bytes.empty()) {
      EXPECT_EQ(pread(Out, bytes.data(), bytes.size(), Read), static_cast<ssize_t>(bytes.size()));
    }
    Read = end;
    Vt.Feed(bytes);
    LastBatch = bytes.size();
    return bytes;
  }
};

// The emulator keeps the 16 colours as RGB of its palette, whose entries all
// differ: comparing through it checks the colour number.
void ExpectColour(const VtScreen& vt, const VTermColor& got, uint8_t pc, bool trueColour, const char* what, int r,
                  int c) {
  ASSERT_FALSE(VTERM_COLOR_IS_DEFAULT_FG(&got) || VTERM_COLOR_IS_DEFAULT_BG(&got)) << what << " at " << r << "," << c;
  uint32_t want = trueColour ? kVga[pc] : vt.IndexedRgb(kPcToAnsi[pc]);
  ASSERT_EQ(vt.Rgb(got), want) << what << " at " << r << "," << c;
}

// The emulator's screen shows every cell of the grid: drawn cells in their
// PC colours; cells of the terminal's own (rows scrolled in, teletype text
// over them) in their PC colours too, or in the terminal's own where their
// original form has them.
void ExpectScreenShowsGrid(Rig& rig, bool trueColour) {
  TerminalConsole& con = *rig.Con;
  for (int r = 0; r < con.Rows(); ++r) {
    for (int c = 0; c < con.Cols(); ++c) {
      Cell cell = con.GetCell(r, c);
      VTermScreenCell vc = rig.Vt.CellAt(r, c);
      uint32_t glyph = vc.chars[0] == 0 ? ' ' : vc.chars[0];
      ASSERT_EQ(glyph, static_cast<uint32_t>(kCp895Glyph[CellChar(cell)])) << "glyph at " << r << "," << c;
      const uint8_t attr = CellAttr(cell);
      if (con.CellIsOriginal(r, c)) {
        const CellPen& pen = con.ScreenState().Originals[static_cast<size_t>(r) * con.Cols() + c].Pen;
        if (pen.Bg.Kind == kColourDefault) {
          ASSERT_EQ(attr & 0xF0, 0) << "own background only for black, at " << r << "," << c;
          ASSERT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&vc.bg)) << "own background at " << r << "," << c;
        } else {
          ExpectColour(rig.Vt, vc.bg, attr >> 4, trueColour, "background", r, c);
        }
        if (pen.Fg.Kind == kColourDefault) {
          ASSERT_TRUE((attr & 0x0F) == 7 || vc.chars[0] == 0) << "own foreground only for 7, at " << r << "," << c;
          ASSERT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&vc.fg)) << "own foreground at " << r << "," << c;
        } else {
          ExpectColour(rig.Vt, vc.fg, attr & 0x0F, trueColour, "foreground", r, c);
        }
        continue;
      }
      ExpectColour(rig.Vt, vc.fg, CellAttr(cell) & 0x0F, trueColour, "foreground", r, c);
      ExpectColour(rig.Vt, vc.bg, CellAttr(cell) >> 4, trueColour, "background", r, c);
      ASSERT_FALSE(vc.attrs.blink || vc.attrs.bold || vc.attrs.reverse) << r << "," << c;
    }
  }
  uint16_t shape = con.GetCursorShape();
  bool hidden = (shape >> 8) & 0x20;
  ASSERT_EQ(rig.Vt.CursorVisible, !hidden);
  if (!hidden) {
    VTermPos pos = rig.Vt.Cursor();
    ASSERT_EQ(pos.row, con.GetCursor() >> 8);
    ASSERT_EQ(pos.col, con.GetCursor() & 0xFF);
  }
}

class RandomSeries : public testing::TestWithParam<bool> {};

TEST_P(RandomSeries, EmulatorShowsTheGridAfterEveryFlush) {
  const bool trueColour = GetParam();
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    int rows = seed == 2 ? 30 : 25, cols = seed == 2 ? 100 : 80;
    Rig rig(rows, cols, trueColour);
    UseConsole(*rig.Con);
    // First every cell differs from the blanks the terminal is taken to show.
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) SetScreenCell(r, c, MakeCell(static_cast<uint8_t>('A' + (r + c) % 26), 0x17));
    }
    ReadScreenInfo();
    rig.Flush();
    ExpectScreenShowsGrid(rig, trueColour);
    const uint16_t shapes[] = {0xA080, 0x808F, 0x8E8F, 0x8890, 0x8788, 0x8087, 0x8182, 0x0607};
    for (int step = 0; step < 400; ++step) {
      int op = static_cast<int>(rng() % 10);
      if (op < 4) {
        SetScreenCell(static_cast<int>(rng() % rows), static_cast<int>(rng() % cols),
                      MakeCell(static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())));
      } else if (op < 6) {
        Text t;
        int len = static_cast<int>(rng() % 30);
        for (int i = 0; i < len; ++i) {
          uint32_t k = rng() % 20;
          uint8_t ch = k == 0 ? '\r' : k == 1 ? '\n' : k == 2 ? 8 : static_cast<uint8_t>(32 + rng() % 224);
          AppendChar(t, ch);
        }
        WriteText(t, static_cast<uint8_t>(rng()),
                  static_cast<uint16_t>((rng() % rows) << 8 | (rng() % cols)));
      } else if (op == 6) {
        SetCursor(static_cast<uint8_t>(rng() % cols), static_cast<uint8_t>(rows - 1));
        LineFeed();  // scrolls
      } else if (op == 7) {
        SetCursor(static_cast<uint8_t>(rng() % cols), static_cast<uint8_t>(rng() % rows));
      } else if (op == 8) {
        SetCursorShape(shapes[rng() % 8]);
      } else {
        rig.Flush();
        ExpectScreenShowsGrid(rig, trueColour);
        if (HasFatalFailure()) return;
      }
    }
    rig.Flush();
    ExpectScreenShowsGrid(rig, trueColour);
  }
}

INSTANTIATE_TEST_SUITE_P(ColourModes, RandomSeries, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "TrueColour" : "Ansi16"; });

TEST(Renderer, UnchangedGridSendsNothingAndOneCellIsSmall) {
  Rig rig(25, 80, false);
  UseConsole(*rig.Con);
  SetScreenCell(3, 3, MakeCell('x', 0x1F));
  SetCursorShape(0xA080);
  rig.Flush();
  EXPECT_EQ(rig.Flush().size(), 0u);
  SetScreenCell(3, 3, MakeCell('x', 0x1F));  // the same value again
  EXPECT_EQ(rig.Flush().size(), 0u);
  SetScreenCell(12, 40, MakeCell('y', 0x1F));
  std::vector<uint8_t> one = rig.Flush();
  EXPECT_LE(one.size(), 20u) << std::string(one.begin(), one.end());
  EXPECT_EQ(rig.Vt.CellAt(12, 40).chars[0], static_cast<uint32_t>('y'));
  EXPECT_EQ(rig.Vt.CellAt(3, 3).chars[0], static_cast<uint32_t>('x'));
}

// Without a hand-over the starting blanks are the terminal's own: a window
// hidden again gives back blanks in the default colours (no black box on a
// light terminal), while what the program writes in 07h keeps its colours.
TEST(Renderer, StartingBlanksComeBackInTheTerminalsDefaultColours) {
  for (bool trueColour : {false, true}) {
    SCOPED_TRACE(trueColour ? "truecolor" : "16 colours");
    Rig rig(10, 20, trueColour);
    UseConsole(*rig.Con);
    ReadScreenInfo();
    EXPECT_EQ(gScreenInfo.LastRowAttr, 0x07);
    EXPECT_EQ(ScreenCell(4, 4), MakeCell(' ', 0x07));
    ScreenImage saved;
    SaveScreen(saved);
    for (int r = 2; r <= 5; ++r) {
      for (int c = 3; c <= 12; ++c) SetScreenCell(r, c, MakeCell(0xC4, 0x1F));
    }
    rig.Flush();
    EXPECT_EQ(rig.Vt.CellAt(3, 5).chars[0], 0x2500u);
    RestoreScreen(saved);
    SetScreenCell(8, 1, MakeCell('x', 0x07));
    SetScreenCell(8, 2, MakeCell(' ', 0x70));
    rig.Flush();
    for (int r = 2; r <= 5; ++r) {
      for (int c = 3; c <= 12; ++c) {
        VTermScreenCell vc = rig.Vt.CellAt(r, c);
        EXPECT_TRUE(vc.chars[0] == ' ' || vc.chars[0] == 0) << r << "," << c;
        EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&vc.fg)) << r << "," << c;
        EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&vc.bg)) << r << "," << c;
      }
    }
    VTermScreenCell x = rig.Vt.CellAt(8, 1);
    EXPECT_EQ(x.chars[0], static_cast<uint32_t>('x'));
    ExpectColour(rig.Vt, x.fg, 0x07, trueColour, "foreground", 8, 1);
    ExpectColour(rig.Vt, x.bg, 0x00, trueColour, "background", 8, 1);
    ExpectColour(rig.Vt, rig.Vt.CellAt(8, 2).bg, 0x07, trueColour, "background", 8, 2);
    // A row scrolled in is the terminal's own: its blanks in the terminal's
    // own colours, also where the line feed went out after drawn cells.
    SetCursor(0, 9);
    LineFeed();
    rig.Flush();
    for (int c = 0; c < 20; ++c) {
      VTermScreenCell vc = rig.Vt.CellAt(9, c);
      EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&vc.fg) && VTERM_COLOR_IS_DEFAULT_BG(&vc.bg)) << "9," << c;
    }
    ExpectColour(rig.Vt, rig.Vt.CellAt(7, 1).bg, 0x00, trueColour, "background", 7, 1);  // 'x' moved up
  }
}

// Every cell the program draws shows its colours, even a blank in 07h over a
// blank that came in the terminal's own colours (the same CP895/PC value);
// a saved cell put back shows the form it was saved in. Layers as the menu
// makes them: the user's screen, a help screen over it, a window over that.
TEST(Renderer, DrawnCellsShowTheirColoursAndSavedCellsTheirSavedForm) {
  for (bool trueColour : {false, true}) {
    SCOPED_TRACE(trueColour ? "truecolor" : "16 colours");
    Rig rig(6, 12, trueColour);
    UseConsole(*rig.Con);
    auto isDefault = [&](int r, int c) {
      VTermScreenCell vc = rig.Vt.CellAt(r, c);
      return VTERM_COLOR_IS_DEFAULT_FG(&vc.fg) && VTERM_COLOR_IS_DEFAULT_BG(&vc.bg);
    };
    auto expectDrawn = [&](int r, int c, uint8_t attr, const char* when) {
      VTermScreenCell vc = rig.Vt.CellAt(r, c);
      SCOPED_TRACE(when);
      ExpectColour(rig.Vt, vc.fg, attr & 0x0F, trueColour, "foreground", r, c);
      ExpectColour(rig.Vt, vc.bg, attr >> 4, trueColour, "background", r, c);
    };
    ScreenImage user;
    SaveScreen(user);
    EXPECT_EQ(user.Original[0], 1);
    // The help screen: blanks in 07h, the same value as the user's blanks.
    for (int r = 0; r < 6; ++r) {
      for (int c = 0; c < 12; ++c) SetScreenCell(r, c, kBlankCell);
    }
    EXPECT_FALSE(ScreenCellOriginal(2, 2));
    rig.Flush();
    expectDrawn(2, 2, 0x07, "help shown");
    // A window over rows 1-3, columns 2-6, its background saved first.
    std::vector<std::pair<Cell, bool>> under;
    for (int r = 1; r <= 3; ++r) {
      for (int c = 2; c <= 6; ++c) under.emplace_back(ScreenCell(r, c), ScreenCellOriginal(r, c));
    }
    for (int r = 1; r <= 3; ++r) {
      for (int c = 2; c <= 6; ++c) SetScreenCell(r, c, MakeCell(0xC4, 0x06));
    }
    rig.Flush();
    // Looking behind the window gives back the help screen's drawn blanks.
    size_t k = 0;
    for (int r = 1; r <= 3; ++r) {
      for (int c = 2; c <= 6; ++c, ++k) RestoreScreenCell(r, c, under[k].first, under[k].second);
    }
    rig.Flush();
    expectDrawn(2, 4, 0x07, "look-behind over the help screen");
    // The user's screen put back as it was saved: every cell in its
    // original form again.
    RestoreScreen(user);
    rig.Flush();
    for (int r = 0; r < 6; ++r) {
      for (int c = 0; c < 12; ++c) EXPECT_TRUE(isDefault(r, c)) << "user's screen back at " << r << "," << c;
    }
    EXPECT_TRUE(ScreenCellOriginal(2, 2));
    // Drawing the same blank again is a change; restoring it as drawn too.
    SetScreenCell(4, 4, kBlankCell);
    RestoreScreenCell(4, 5, kBlankCell, false);
    // Saved as the terminal's own, but not its starting value any more (as
    // after teletype output over it): the terminal's own again.
    RestoreScreenCell(4, 6, MakeCell('x', 0x07), true);
    std::vector<uint8_t> bytes = rig.Flush();
    expectDrawn(4, 4, 0x07, "drawn again");
    expectDrawn(4, 5, 0x07, "put back as drawn");
    EXPECT_EQ(rig.Vt.CellAt(4, 6).chars[0], static_cast<uint32_t>('x'));
    EXPECT_TRUE(isDefault(4, 6)) << "a value other than the start, as the terminal's own";
    EXPECT_TRUE(isDefault(4, 3));
    EXPECT_EQ(rig.Flush().size(), 0u);
  }
}

// With 256 colours the span's dark grey background is the PC's #555555
// (xterm's 240, #585858), on which green stays readable; 16-colour mode and
// every other colour keep their numbers, and truecolor its exact palette.
// With 8 colours (TERM=xterm) there is no bright background: the span is
// underlined on its dark colour (green on black), not on a light grey.
TEST(Renderer, SpanGreyIsThePcDarkGreyWhereThereAre256Colours) {
  struct Case {
    int Colours;
    uint8_t Attr;
    uint8_t FgIndex, BgIndex;
    bool Underline;
  } cases[] = {
      {256, 0x82, 2, kXtermDarkGrey, false},  // Command in the span: green on dark grey
      {256, 0x85, 5, kXtermDarkGrey, false},  // Reference in the span
      {256, 0x08, 8, 0, false},               // Comment: dark grey text keeps colour 8
      {256, 0x9F, 15, 12, false},             // other bright backgrounds keep theirs
      {16, 0x82, 2, 8, false},
      {8, 0x82, 2, 0, true},                  // the span on black, underlined
      {8, 0x88, 8, 0, true},                  // a Comment in it: bright foregrounds stay
      {8, 0x9F, 15, 4, true},
      {8, 0x1E, 11, 4, false},                // the dark backgrounds as ever
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attr " << std::hex << int(c.Attr) << std::dec << " colours " << c.Colours);
    Rig rig(2, 4, false);
    rig.Con->ScreenState().Colours = c.Colours;
    rig.Con->SetCell(0, 1, MakeCell('x', c.Attr));
    rig.Flush();
    VTermScreenCell vc = rig.Vt.CellAt(0, 1);
    EXPECT_EQ(rig.Vt.Rgb(vc.fg), rig.Vt.IndexedRgb(c.FgIndex));
    EXPECT_EQ(rig.Vt.Rgb(vc.bg), rig.Vt.IndexedRgb(c.BgIndex));
    EXPECT_EQ(vc.attrs.underline != 0, c.Underline);
  }
  for (int colours : {8, 256}) EXPECT_EQ(PenOfAttr(0x82, true, colours), PenOfAttr(0x82, true, 16)) << "truecolor";
  EXPECT_EQ(VideoAttribute(OriginalCell{{'x'}, 1, 0, PenOfAttr(0x82, false, 256)}), 0x82);
}

TEST(Renderer, CursorShapesBecomeDecscusrStyles) {
  Rig rig(25, 80, false);
  UseConsole(*rig.Con);
  struct Shape {
    uint16_t Value;
    int VtShape;
    bool Blink;
  };
  // h = 16: the shapes of the typing modes, overwrite then insert.
  const Shape shapes[] = {
      {0x808F, VTERM_PROP_CURSORSHAPE_BLOCK, false},      // Command, full block
      {0x8E8F, VTERM_PROP_CURSORSHAPE_BLOCK, true},       // Command, insert
      {0x8890, VTERM_PROP_CURSORSHAPE_UNDERLINE, false},  // Reference, lower half
      {0x8788, VTERM_PROP_CURSORSHAPE_UNDERLINE, true},   // Reference, insert
      {0x8087, VTERM_PROP_CURSORSHAPE_BAR_LEFT, false},   // Comment, upper half
      {0x8182, VTERM_PROP_CURSORSHAPE_BAR_LEFT, true},    // Comment, insert
  };
  for (const Shape& s : shapes) {
    SetCursorShape(0xA080);
    rig.Flush();
    EXPECT_FALSE(rig.Vt.CursorVisible);
    SetCursorShape(s.Value);
    rig.Flush();
    EXPECT_TRUE(rig.Vt.CursorVisible) << std::hex << s.Value;
    EXPECT_EQ(rig.Vt.CursorShape, s.VtShape) << std::hex << s.Value;
    EXPECT_EQ(rig.Vt.CursorBlink, s.Blink) << std::hex << s.Value;
  }
}

// The hidden cursor goes where the logic puts it (screen readers follow it),
// after all drawing; until then it stays where drawing left it.
TEST(Renderer, HiddenCursorStandsWhereItWasPut) {
  Rig rig(25, 80, false);
  UseConsole(*rig.Con);
  SetCursorShape(0xA080);
  SetScreenCell(20, 70, MakeCell('x', 0x1F));
  rig.Flush();
  EXPECT_EQ(rig.Vt.Cursor().row, 20) << "not placed yet: where the drawing ended";
  SetCursor(12, 7);
  SetScreenCell(3, 60, MakeCell('y', 0x1F));
  rig.Flush();
  EXPECT_FALSE(rig.Vt.CursorVisible);
  EXPECT_EQ(rig.Vt.Cursor().row, 7);
  EXPECT_EQ(rig.Vt.Cursor().col, 12);
  EXPECT_EQ(rig.Flush().size(), 0u) << "nothing changed, nothing sent";
}

// Without colours every cell is drawn in the terminal's own colours, with
// attributes that tell what the colours told in the menu, and the selected
// line in reverse; with colours the selection changes nothing.
TEST(Renderer, WithoutColoursAttributesTellWhatColoursTold) {
  struct Case {
    uint8_t Attr;
    const char* What;
    bool Bold, Faint, Italic, Reverse, Underline;
  } cases[] = {
      {0x06, "frame, Command", false, false, false, false, false},
      {0x02, "frame under JustExec", true, false, false, false, false},
      {0x04, "hot key", true, false, false, false, false},
      {0x03, "move key", false, false, false, false, false},
      {0x05, "Reference", false, false, true, false, false},
      {0x08, "Comment", false, true, false, false, false},
      {0x86, "Command in the span", false, false, false, false, true},
      {0x85, "Reference in the span", false, false, true, false, true},
      {0x80, "Comment in the span", false, true, false, false, true},
      {0x07, "text", false, false, false, false, false},
      {0x70, "black on grey", false, false, false, true, false},
      {0x1F, "white on blue", true, false, false, true, false},
  };
  Rig rig(4, 20, false, nullptr, true);
  UseConsole(*rig.Con);
  SetCursorShape(0xA080);
  int col = 0;
  for (const Case& c : cases) SetScreenCell(1, col++, MakeCell('x', c.Attr));
  rig.Flush();
  col = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    VTermScreenCell vc = rig.Vt.CellAt(1, col++);
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&vc.fg));
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&vc.bg));
    EXPECT_EQ(vc.attrs.bold != 0, c.Bold);
    EXPECT_EQ((rig.Vt.Carried(vc).Style & kStyleFaint) != 0, c.Faint);
    EXPECT_EQ(vc.attrs.italic != 0, c.Italic);
    EXPECT_EQ(vc.attrs.reverse != 0, c.Reverse);
    EXPECT_EQ(vc.attrs.underline != 0, c.Underline);
  }
  // The selection: reverse on its cells only, and off again when it moves.
  for (int c = 0; c < 20; ++c) SetScreenCell(2, c, MakeCell('s', 0x06));
  rig.Con->MarkSelection(2, 3, 8);
  rig.Flush();
  for (int c = 0; c < 20; ++c) EXPECT_EQ(rig.Vt.CellAt(2, c).attrs.reverse != 0, c >= 3 && c <= 8) << c;
  rig.Con->MarkSelection(1, 0, 2);
  rig.Flush();
  for (int c = 0; c < 20; ++c) EXPECT_EQ(rig.Vt.CellAt(2, c).attrs.reverse, 0u) << c;
  EXPECT_NE(rig.Vt.CellAt(1, 1).attrs.reverse, 0u);
  rig.Con->MarkSelection(-1, 0, 0);
  rig.Flush();
  EXPECT_EQ(rig.Vt.CellAt(1, 1).attrs.reverse, 0u);

  Rig colours(4, 20, false);
  UseConsole(*colours.Con);
  SetScreenCell(2, 4, MakeCell('s', 0x06));
  colours.Flush();
  colours.Con->MarkSelection(2, 3, 8);
  EXPECT_EQ(colours.Flush().size(), 0u);
}

// A hand-over cell: the form the terminal showed.
OriginalCell Original(char32_t glyph, uint8_t width = 1) {
  OriginalCell c;
  c.Chars[0] = glyph;
  c.Width = width;
  return c;
}

// An original cell's rendition goes out as the program gave it: its own
// colour forms (no PC colours), every style and underline kind.
TEST(Renderer, OriginalRenditionsGoOutAsGiven) {
  auto pen = [](uint8_t style, uint8_t underline, CellColour fg, CellColour bg) {
    CellPen p;
    p.Style = style;
    p.Underline = underline;
    p.Fg = fg;
    p.Bg = bg;
    return p;
  };
  const CellColour none;
  const CellColour red = {kColourIndexed, {1, 0, 0}}, brightRed = {kColourIndexed, {9, 0, 0}};
  const CellColour c200 = {kColourIndexed, {200, 0, 0}}, rgb = {kColourRgb, {1, 2, 3}};
  struct Case {
    CellPen Pen;
    const char* Sgr;
  } cases[] = {
      {pen(0, kUnderlineNone, none, none), "\x1b[m"},
      {pen(0, kUnderlineNone, red, brightRed), "\x1b[0;31;101m"},
      {pen(kStyleBold | kStyleReverse, kUnderlineSingle, c200, rgb), "\x1b[0;1;4;7;38;5;200;48;2;1;2;3m"},
      {pen(kStyleFaint | kStyleItalic | kStyleBlink | kStyleConceal | kStyleStrike, kUnderlineDouble, none, none),
       "\x1b[0;2;3;21;5;8;9m"},
      {pen(0, kUnderlineCurly, none, red), "\x1b[0;4:3;41m"},
  };
  for (const Case& c : cases) {
    HandoverScreen one;
    one.Rows = one.Cols = 1;
    one.Originals.assign(1, Original('a'));
    one.Originals[0].Pen = c.Pen;
    std::vector<uint8_t> video;
    ScreenHandover view = HandoverView(one, video);
    TerminalScreen screen;
    InitTerminalScreen(screen, 1, 1, false, &view);
    std::vector<uint8_t> out;
    RenderWholeScreen(screen, out);
    std::string bytes(out.begin(), out.end());
    EXPECT_NE(bytes.find(std::string(c.Sgr) + "a"), std::string::npos) << c.Sgr << " in " << bytes;
  }
}

TEST(Renderer, HandedOverCellsComeBackInTheirOriginalForm) {
  const int rows = 10, cols = 20;
  HandoverScreen screen;
  screen.Rows = rows;
  screen.Cols = cols;
  screen.CursorRow = 5;
  screen.CursorCol = 1;
  screen.Originals.assign(rows * cols, Original(' '));
  std::vector<OriginalCell>& cells = screen.Originals;
  // Default colours, a 256-colour cell, a truecolor bold cell, a wide glyph
  // and a character with a combining mark: none has an exact PC form.
  for (int c = 0; c < cols; ++c) cells[2 * cols + c] = Original(U'a' + c);
  cells[2 * cols + 3].Pen.Fg = {kColourIndexed, {202, 0, 0}};
  cells[2 * cols + 4].Pen.Bg = {kColourRgb, {10, 20, 30}};
  cells[2 * cols + 4].Pen.Style = kStyleBold;
  cells[2 * cols + 6] = Original(U'\u4E2D', 2);
  cells[2 * cols + 7] = Original(0, 0);
  cells[2 * cols + 9] = Original(U'e');
  cells[2 * cols + 9].Chars[1] = 0x0301;
  std::vector<uint8_t> video;
  ScreenHandover start = HandoverView(screen, video);
  ASSERT_EQ(start.Rows, rows);
  start.LastRowAttr = 0x1E;  // as the Controller's terminal had it, whatever the cell says

  Rig rig(rows, cols, false, &start);
  // The emulator shows the user's screen first, written independently.
  std::string user = "\x1b[3;1H";
  for (int c = 0; c < cols; ++c) {
    const OriginalCell& o = cells[2 * cols + c];
    if (o.Width == 0) continue;
    user += "\x1b[0";
    if (o.Pen.Style & kStyleBold) user += ";1";
    if (o.Pen.Fg.Kind == kColourIndexed) user += ";38;5;" + std::to_string(o.Pen.Fg.Value[0]);
    if (o.Pen.Bg.Kind == kColourRgb) user += ";48;2;10;20;30";
    user += "m";
    for (uint32_t g : o.Chars) {
      if (g != 0) AppendUtf8(user, g);
    }
  }
  user += "\x1b[0m\x1b[6;2H";
  rig.Vt.Feed(user);
  UseConsole(*rig.Con);
  ReadScreenInfo();
  EXPECT_EQ(gScreenInfo.LastRowAttr, 0x1E);
  EXPECT_EQ(gScreenInfo.SavedCursorPos, (5 << 8) | 1);
  EXPECT_EQ(rig.Flush().size(), 0u);  // nothing to draw yet

  ScreenImage saved;
  SaveScreen(saved);
  // A window over columns 3..7 of rows 1..3: cuts the wide glyph in half.
  for (int r = 1; r <= 3; ++r) {
    for (int c = 3; c <= 7; ++c) SetScreenCell(r, c, MakeCell(0xC4, 0x1F));
  }
  rig.Flush();
  for (int c = 3; c <= 7; ++c) EXPECT_EQ(rig.Vt.CellAt(2, c).chars[0], 0x2500u) << c;
  EXPECT_EQ(rig.Vt.CellAt(2, 9).chars[1], 0x0301u);  // untouched
  RestoreScreen(saved);
  rig.Flush();
  for (int c = 0; c < cols; ++c) {
    const OriginalCell& o = cells[2 * cols + c];
    VTermScreenCell vc = rig.Vt.CellAt(2, c);
    if (o.Width == 0) continue;
    EXPECT_EQ(vc.chars[0], o.Chars[0]) << c;
    EXPECT_EQ(vc.chars[1], o.Chars[1]) << c;
    EXPECT_EQ(vc.width, o.Width) << c;
    EXPECT_EQ(static_cast<bool>(vc.attrs.bold), (o.Pen.Style & kStyleBold) != 0) << c;
    EXPECT_EQ(VTERM_COLOR_IS_DEFAULT_FG(&vc.fg), o.Pen.Fg.Kind == kColourDefault) << c;
    EXPECT_EQ(VTERM_COLOR_IS_DEFAULT_BG(&vc.bg), o.Pen.Bg.Kind == kColourDefault) << c;
    if (o.Pen.Fg.Kind == kColourIndexed) {
      EXPECT_EQ(rig.Vt.Rgb(vc.fg), rig.Vt.IndexedRgb(o.Pen.Fg.Value[0])) << c;
    }
    if (o.Pen.Bg.Kind == kColourRgb) {
      EXPECT_EQ(rig.Vt.Rgb(vc.bg), 0x0A141Eu) << c;
    }
  }
  for (int r : {1, 3}) {
    for (int c = 3; c <= 7; ++c) {
      VTermScreenCell vc = rig.Vt.CellAt(r, c);
      EXPECT_TRUE(vc.chars[0] == ' ' || vc.chars[0] == 0) << r << "," << c;
      EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&vc.bg)) << r << "," << c;
    }
  }
}

}  // namespace

namespace {

// Teletype output (messages, the echo) is the terminal's own: over a cell in
// the terminal's own colours, PC background 0 is its background and
// foreground 7 on it its foreground, so 07h is its own pen; other colours,
// cells with a background of their own and cells the menu drew keep the PC
// colours. A glyph printed over half of a wide one erases the other half;
// a row scrolled in is the terminal's own blank, also on the wire.
TEST(Renderer, TeletypeOutputKeepsTheTerminalsOwnColours) {
  const int rows = 4, cols = 20;
  HandoverScreen screen;
  screen.Rows = rows;
  screen.Cols = cols;
  screen.Originals.assign(rows * cols, OriginalCell{});
  // Row 1: blanks on a blue background of the terminal's (a status line).
  for (int c = 0; c < cols; ++c) screen.Originals[cols + c].Pen.Bg = {kColourIndexed, {4, 0, 0}};
  screen.Originals[2 * cols + 10] = Original(U'\u4E2D', 2);
  screen.Originals[2 * cols + 11] = Original(0, 0);
  screen.Originals[2 * cols + 14] = Original(U'\u4E2D', 2);
  screen.Originals[2 * cols + 15] = Original(0, 0);
  std::vector<uint8_t> video;
  ScreenHandover start = HandoverView(screen, video);
  Rig rig(rows, cols, false, &start);
  UseConsole(*rig.Con);
  ReadScreenInfo();
  SetScreenCell(0, 15, kBlankCell);  // a cell the menu drew
  const uint8_t kAsCellHas = 0xFF;   // standard output: the attribute the cell has
  struct Case {
    int Row, Col;
    uint8_t Attr;
    int Fg, Bg;  // ANSI colour numbers, -1 the terminal's own
  } cases[] = {
      {0, 0, 0x07, -1, -1},       {0, 1, 0x04, 1, -1},        {0, 2, 0x0F, 15, -1},
      {0, 3, 0x17, 7, 4},         {0, 4, 0x70, 0, 7},         {0, 5, kAsCellHas, -1, -1},
      {1, 0, kAsCellHas, 7, 4},   {1, 1, 0x07, 7, 0},         {0, 15, 0x07, 7, 0},
      {2, 10, 0x07, -1, -1},      {2, 15, 0x04, 1, -1},
  };
  for (const Case& c : cases) {
    const uint8_t x = 'x';
    if (c.Attr == kAsCellHas) {
      SetCursor(static_cast<uint8_t>(c.Col), static_cast<uint8_t>(c.Row));
      WriteTeletype(&x, 1);
    } else {
      Text t;
      AppendChar(t, x);
      WriteText(t, c.Attr, static_cast<uint16_t>(c.Row << 8 | c.Col));
    }
  }
  rig.Flush();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.Row << " col " << c.Col);
    VTermScreenCell vc = rig.Vt.CellAt(c.Row, c.Col);
    EXPECT_EQ(vc.chars[0], static_cast<uint32_t>('x'));
    if (c.Fg < 0) {
      EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&vc.fg));
    } else {
      EXPECT_FALSE(VTERM_COLOR_IS_DEFAULT_FG(&vc.fg));
      EXPECT_EQ(rig.Vt.Rgb(vc.fg), rig.Vt.IndexedRgb(static_cast<uint8_t>(c.Fg)));
    }
    if (c.Bg < 0) {
      EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&vc.bg));
    } else {
      EXPECT_FALSE(VTERM_COLOR_IS_DEFAULT_BG(&vc.bg));
      EXPECT_EQ(rig.Vt.Rgb(vc.bg), rig.Vt.IndexedRgb(static_cast<uint8_t>(c.Bg)));
    }
  }
  EXPECT_TRUE(rig.Con->CellIsOriginal(0, 0)) << "teletype text is the terminal's own";
  for (int c : {11, 14}) {
    VTermScreenCell vc = rig.Vt.CellAt(2, c);
    EXPECT_TRUE(vc.chars[0] == 0 || vc.chars[0] == ' ') << "the other half of a wide glyph blank at " << c;
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&vc.fg) && VTERM_COLOR_IS_DEFAULT_BG(&vc.bg)) << c;
  }
  EXPECT_EQ(rig.Con->GetCell(2, 14), kBlankCell);
  // A line feed on the bottom row after a cell of the menu's: the new row
  // is the terminal's own, filled by the line feed in the terminal's pen,
  // not painted.
  SetScreenCell(3, 5, MakeCell('m', 0x1E));
  SetCursor(0, 3);
  WriteText(MakeText("\n"), 0x07, 3 << 8);
  std::vector<uint8_t> bytes = rig.Flush();
  const std::string wire(bytes.begin(), bytes.end());
  EXPECT_EQ(wire.find("   "), std::string::npos) << "no blanks painted into the new row: " << wire;
  for (int c = 0; c < cols; ++c) {
    VTermScreenCell vc = rig.Vt.CellAt(3, c);
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&vc.fg) && VTERM_COLOR_IS_DEFAULT_BG(&vc.bg)) << "3," << c;
  }
  EXPECT_EQ(rig.Flush().size(), 0u);
}

// The Controller's hand-over region, read back and turned into the start:
// a cell the window covered comes back as the terminal showed it.
TEST(Renderer, HandoverRegionBecomesTheStartingScreen) {
  HandoverScreen screen;
  screen.Rows = 4;
  screen.Cols = 10;
  screen.CursorRow = 3;
  screen.CursorCol = 2;
  screen.Originals.assign(40, OriginalCell{});  // erased cells in default colours
  OriginalCell wide = Original(0x4E2D, 2);
  wide.Pen.Fg = {kColourIndexed, {208, 0, 0}};
  OriginalCell euro = Original(0x20AC);
  euro.Pen.Style = kStyleItalic;
  screen.Originals[1 * 10 + 2] = wide;
  screen.Originals[1 * 10 + 3] = Original(0, 0);
  screen.Originals[1 * 10 + 5] = euro;
  int fd = CreateScreenHandover();
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteScreenHandover(fd, screen));
  ScreenHandover read;
  ASSERT_TRUE(ReadScreenHandoverFd(fd, read));

  Rig rig(4, 10, false, &read);
  EXPECT_EQ(rig.Con->GetCursor(), (3 << 8) | 2);
  std::string user = "\x1b[2;3H\x1b[38;5;208m\xe4\xb8\xad\x1b[m\x1b[2;6H\x1b[3m\xe2\x82\xac\x1b[m\x1b[4;3H";
  rig.Vt.Feed(user);
  UseConsole(*rig.Con);
  EXPECT_EQ(ScreenCell(1, 5), MakeCell('?', 0x07));  // € has no CP895 form
  for (int c = 0; c < 10; ++c) EXPECT_TRUE(ScreenCellOriginal(1, c)) << c;
  for (int c = 0; c < 10; ++c) SetScreenCell(1, c, MakeCell(0xCD, 0x4F));
  rig.Flush();
  EXPECT_EQ(rig.Vt.CellAt(1, 2).chars[0], 0x2550u);
  for (int c = 0; c < 10; ++c) {
    RestoreScreenCell(1, c, MakeCell(read.Video[2 * (10 + c)], read.Video[2 * (10 + c) + 1]), true);
  }
  rig.Flush();
  VTermScreenCell w = rig.Vt.CellAt(1, 2);
  EXPECT_EQ(w.chars[0], 0x4E2Du);
  EXPECT_EQ(w.width, 2);
  EXPECT_EQ(rig.Vt.Rgb(w.fg), rig.Vt.IndexedRgb(208));
  VTermScreenCell e = rig.Vt.CellAt(1, 5);
  EXPECT_EQ(e.chars[0], 0x20ACu);
  EXPECT_TRUE(e.attrs.italic);
  VTermScreenCell b = rig.Vt.CellAt(1, 0);
  EXPECT_TRUE(b.chars[0] == ' ' || b.chars[0] == 0);
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&b.bg));
  close(fd);
}

}  // namespace

namespace {

// A terminal smaller than the grid (resized since the start): nothing goes
// outside it, and what it shows is the grid's top-left part.
TEST(Renderer, TerminalSmallerThanTheGridShowsItsTopLeftOnly) {
  Rig rig(25, 80, false);
  VtScreen small(10, 30);
  TerminalScreen& screen = rig.Con->ScreenState();
  screen.VisibleRows = 10;
  screen.VisibleCols = 30;
  InvalidateTerminalScreen(screen);
  UseConsole(*rig.Con);
  std::mt19937 rng(7);
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) SetScreenCell(r, c, MakeCell(static_cast<uint8_t>('a' + rng() % 26), 0x1E));
  }
  for (int i = 0; i < 300; ++i) {
    SetScreenCell(static_cast<int>(rng() % 25), static_cast<int>(rng() % 80),
                  MakeCell(static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())));
    if (i % 50 == 0) {
      SetCursor(static_cast<uint8_t>(rng() % 80), 24);
      LineFeed();
    }
  }
  SetCursor(70, 20);  // outside the terminal: shown at its edge
  rig.Con->Flush();
  rig.Take();
  // Take fed the 25 x 80 emulator; replay the same bytes into the small one.
  off_t end = lseek(rig.Out, 0, SEEK_END);
  std::vector<uint8_t> all(static_cast<size_t>(end));
  ASSERT_EQ(pread(rig.Out, all.data(), all.size(), 0), static_cast<ssize_t>(all.size()));
  small.Feed(all);
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      VTermScreenCell big = rig.Vt.CellAt(r, c);
      if (r >= 10 || c >= 30) {
        ASSERT_EQ(big.chars[0], 0u) << "drawn outside the terminal at " << r << "," << c;
        continue;
      }
      ASSERT_EQ(small.CellAt(r, c).chars[0], static_cast<uint32_t>(kCp895Glyph[CellChar(ScreenCell(r, c))]))
          << r << "," << c;
    }
  }
  EXPECT_EQ(small.Cursor().row, 9);
  EXPECT_EQ(small.Cursor().col, 29);
}

}  // namespace

namespace {

// A grid resized to the terminal's new size keeps its cells from the top
// left, and the next whole-screen render leaves nothing on the terminal of
// what it showed before: whatever the terminal made of the old screen (here
// junk everywhere), it then shows the grid, the new cells erased.
TEST(Renderer, ResizedGridIsDrawnWholeOverWhatTheTerminalShowed) {
  Rig rig(10, 20, false);
  UseConsole(*rig.Con);
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 20; ++c) SetScreenCell(r, c, MakeCell(static_cast<uint8_t>('a' + (r + c) % 26), 0x1E));
  }
  SetCursor(15, 9);
  rig.Flush();
  TerminalScreen& screen = rig.Con->ScreenState();
  ResizeTerminalScreen(screen, 8, 30, 8, 30);
  EXPECT_EQ(rig.Con->Rows(), 8);
  EXPECT_EQ(rig.Con->Cols(), 30);
  EXPECT_EQ(rig.Con->GetCursor(), (7 << 8) | 15) << "the cursor kept inside";
  VtScreen after(8, 30);
  std::string junk;
  for (int k = 0; k < 8 * 30; ++k) junk += 'X';
  after.Feed(junk);
  std::vector<uint8_t> bytes;
  RenderWholeScreen(screen, bytes);
  after.Feed(bytes);
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 30; ++c) {
      VTermScreenCell vc = after.CellAt(r, c);
      uint32_t glyph = vc.chars[0] == 0 ? ' ' : vc.chars[0];
      uint32_t want = c < 20 ? static_cast<uint32_t>('a' + (r + c) % 26) : ' ';
      ASSERT_EQ(glyph, want) << r << "," << c;
      if (c >= 20) {
        EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&vc.bg)) << "a new cell is an erased one at " << r << "," << c;
        EXPECT_EQ(vc.chars[0], 0u) << "erased, not painted, at " << r << "," << c;
        EXPECT_EQ(rig.Con->GetCell(r, c), kBlankCell);
      }
    }
  }
}

}  // namespace
