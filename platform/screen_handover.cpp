#include "platform/screen_handover.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp895.h"

namespace {

struct Rgb {
  int R, G, B;
};

// The PC's 16 text colours (VGA palette), by PC colour number.
constexpr Rgb kPcPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

// ANSI colour index 0-7 (black red green yellow blue magenta cyan white) to
// the PC colour number.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The RGB value of an xterm 256-colour palette index 16-255.
Rgb XtermColour(int index) {
  if (index >= 232) {
    int v = 8 + 10 * (index - 232);
    return {v, v, v};
  }
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  int i = index - 16;
  return {kLevels[i / 36], kLevels[(i / 6) % 6], kLevels[i % 6]};
}

uint8_t NearestPcColour(Rgb c) {
  uint8_t best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    long dr = c.R - kPcPalette[i].R, dg = c.G - kPcPalette[i].G, db = c.B - kPcPalette[i].B;
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = static_cast<uint8_t>(i);
    }
  }
  return best;
}

// PC colour number of a terminal colour; `fallback` for the default.
uint8_t PcColour(const HandoverColour& c, uint8_t fallback) {
  switch (c.Kind) {
    case kHandoverIndex:
      if (c.Value[0] < 16) return static_cast<uint8_t>(kAnsiToPc[c.Value[0] & 7] | (c.Value[0] & 8));
      return NearestPcColour(XtermColour(c.Value[0]));
    case kHandoverRgb:
      return NearestPcColour({c.Value[0], c.Value[1], c.Value[2]});
    default:
      return fallback;
  }
}

void AppendNumber(std::string& out, unsigned n) {
  char digits[12];
  int len = std::snprintf(digits, sizeof digits, "%u", n);
  out.append(digits, static_cast<size_t>(len));
}

// ";38;5;n" style colour parameters; base 30 for the foreground, 40 for the
// background.
void AppendColour(std::string& out, const HandoverColour& c, unsigned base) {
  if (c.Kind == kHandoverIndex) {
    unsigned i = c.Value[0];
    out += ';';
    if (i < 8) {
      AppendNumber(out, base + i);
    } else if (i < 16) {
      AppendNumber(out, base + 60 + i - 8);
    } else {
      AppendNumber(out, base + 8);
      out += ";5;";
      AppendNumber(out, i);
    }
  } else if (c.Kind == kHandoverRgb) {
    out += ';';
    AppendNumber(out, base + 8);
    out += ";2;";
    AppendNumber(out, c.Value[0]);
    out += ';';
    AppendNumber(out, c.Value[1]);
    out += ';';
    AppendNumber(out, c.Value[2]);
  }
}

bool SameColour(const HandoverColour& a, const HandoverColour& b) {
  if (a.Kind != b.Kind) return false;
  if (a.Kind == kHandoverIndex) return a.Value[0] == b.Value[0];
  if (a.Kind == kHandoverRgb) return std::memcmp(a.Value, b.Value, 3) == 0;
  return true;
}

// The glyph records start on a 4-byte boundary after the video memory.
size_t GlyphOffset(size_t cells) { return (sizeof(HandoverHeader) + cells * 2 + 3) & ~size_t{3}; }

size_t RegionSize(int rows, int cols) {
  size_t cells = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  return GlyphOffset(cells) + cells * sizeof(HandoverGlyph);
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

uint8_t HandoverChar(const HandoverGlyph& g) {
  if (g.Width == 0 || g.Chars[0] == 0) return ' ';
  // A terminal cell never holds a control character; the PC glyphs of
  // codes 00h-1Fh (► ◄ ☺ …) come as their Unicode forms.
  if (g.Chars[0] < 0x20 || g.Chars[0] == 0x7F) return '?';
  uint8_t code = '?';
  if (!UnicodeToCp895(g.Chars[0], code)) return '?';
  return code;
}

uint8_t HandoverAttribute(const HandoverGlyph& g) {
  uint8_t fg = PcColour(g.Fg, 7);
  uint8_t bg = PcColour(g.Bg, 0);
  // Bold shows as the bright form of the eight dark colours, as on the
  // console; colours given as 8-15 or RGB are left as they are.
  if ((g.Style & kHandoverBold) && fg < 8 && (g.Fg.Kind == kHandoverDefault ||
                                           (g.Fg.Kind == kHandoverIndex && g.Fg.Value[0] < 8))) {
    fg = static_cast<uint8_t>(fg | 8);
  }
  if (g.Style & kHandoverReverse) {
    uint8_t t = fg;
    fg = bg;
    bg = t;
  }
  return static_cast<uint8_t>((bg & 0x0F) << 4 | (fg & 0x0F));
}

void AppendGlyphRendition(const HandoverGlyph& g, std::string& out) {
  out += "\x1b[0";  // SGR: reset, then the cell's own rendition
  if (g.Style & kHandoverBold) out += ";1";
  if (g.Style & kHandoverItalic) out += ";3";
  switch (g.Style & kHandoverUnderlineMask) {
    case 0x20: out += ";4"; break;
    case 0x40: out += ";21"; break;
    case 0x60: out += ";4:3"; break;
    default: break;
  }
  if (g.Style & kHandoverBlink) out += ";5";
  if (g.Style & kHandoverReverse) out += ";7";
  if (g.Style & kHandoverStrike) out += ";9";
  AppendColour(out, g.Fg, 30);
  AppendColour(out, g.Bg, 40);
  out += 'm';
}

void AppendGlyphText(const HandoverGlyph& g, std::string& out) {
  if (g.Width == 0) return;
  if (g.Chars[0] == 0) {
    out += ' ';
    return;
  }
  for (uint32_t c : g.Chars) {
    if (c == 0) break;
    // Control characters never reach the terminal from here.
    AppendUtf8(out, (c < 0x20 || c == 0x7F || c > 0x10FFFF) ? U'?' : static_cast<char32_t>(c));
  }
}

bool SameRendition(const HandoverGlyph& a, const HandoverGlyph& b) {
  return a.Style == b.Style && SameColour(a.Fg, b.Fg) && SameColour(a.Bg, b.Bg);
}

bool ReadScreenHandoverFd(int fd, ScreenHandover& out) {
  out = ScreenHandover{};
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_size < static_cast<off_t>(sizeof(HandoverHeader)) ||
      st.st_size > static_cast<off_t>(RegionSize(kHandoverMaxSide, kHandoverMaxSide))) {
    return false;
  }
  size_t size = static_cast<size_t>(st.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return false;
  HandoverHeader h;
  std::memcpy(&h, map, sizeof h);
  size_t cells = static_cast<size_t>(h.Rows) * h.Cols;
  bool good = std::memcmp(h.Magic, kScreenHandoverMagic, sizeof h.Magic) == 0 &&
              h.Version == kScreenHandoverVersion && h.Rows >= 1 && h.Rows <= kHandoverMaxSide &&
              h.Cols >= 1 && h.Cols <= kHandoverMaxSide && h.CursorRow < h.Rows &&
              h.CursorCol < h.Cols && h.TotalSize == size &&
              h.VideoAt >= sizeof(HandoverHeader) && h.VideoAt % 2 == 0 &&
              h.VideoAt <= size && size - h.VideoAt >= cells * 2 &&
              h.GlyphAt >= sizeof(HandoverHeader) && h.GlyphAt % 4 == 0 && h.GlyphAt <= size &&
              size - h.GlyphAt >= cells * sizeof(HandoverGlyph);
  if (!good) {
    ::munmap(map, size);
    return false;
  }
  const uint8_t* base = static_cast<const uint8_t*>(map);
  out.Rows = h.Rows;
  out.Cols = h.Cols;
  out.CursorRow = h.CursorRow;
  out.CursorCol = h.CursorCol;
  out.CursorVisible = h.CursorVisible != 0;
  out.LastRowAttr = h.LastRowAttr;
  out.Video = base + h.VideoAt;
  out.Glyphs = reinterpret_cast<const HandoverGlyph*>(base + h.GlyphAt);
  return true;
}

bool ReadScreenHandover(ScreenHandover& out) {
  out = ScreenHandover{};
  const char* value = std::getenv(kScreenHandoverVar);
  if (value == nullptr || *value == '\0') return false;
  long fd = 0;
  for (const char* p = value; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9' || fd > 100000) return false;
    fd = fd * 10 + (*p - '0');
  }
  return ReadScreenHandoverFd(static_cast<int>(fd), out);
}

int CreateScreenHandover() { return ::memfd_create("wendix-screen", MFD_CLOEXEC); }

bool WriteScreenHandover(int fd, const HandoverScreen& screen) {
  int rows = Clamp(screen.Rows, 1, kHandoverMaxSide);
  int cols = Clamp(screen.Cols, 1, kHandoverMaxSide);
  size_t cells = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  size_t size = RegionSize(rows, cols);
  std::vector<uint8_t> region(size, 0);

  HandoverHeader h;
  std::memset(&h, 0, sizeof h);
  std::memcpy(h.Magic, kScreenHandoverMagic, sizeof h.Magic);
  h.Version = kScreenHandoverVersion;
  h.TotalSize = static_cast<uint32_t>(size);
  h.Rows = static_cast<uint16_t>(rows);
  h.Cols = static_cast<uint16_t>(cols);
  h.CursorRow = static_cast<uint16_t>(Clamp(screen.CursorRow, 0, rows - 1));
  h.CursorCol = static_cast<uint16_t>(Clamp(screen.CursorCol, 0, cols - 1));
  h.CursorVisible = screen.CursorVisible ? 1 : 0;
  h.VideoAt = sizeof(HandoverHeader);
  h.GlyphAt = static_cast<uint32_t>(GlyphOffset(cells));

  uint8_t* video = region.data() + h.VideoAt;
  HandoverGlyph* glyphs = reinterpret_cast<HandoverGlyph*>(region.data() + h.GlyphAt);
  HandoverGlyph blank;
  std::memset(&blank, 0, sizeof blank);
  blank.Width = 1;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      // Cells outside the copy's own size (never, when the sizes agree) are blank.
      const HandoverGlyph& g =
          (r < screen.Rows && c < screen.Cols &&
           static_cast<size_t>(r) * screen.Cols + c < screen.Glyphs.size())
              ? screen.Glyphs[static_cast<size_t>(r) * screen.Cols + c]
              : blank;
      size_t i = static_cast<size_t>(r) * cols + c;
      glyphs[i] = g;
      video[2 * i] = HandoverChar(g);
      video[2 * i + 1] = HandoverAttribute(g);
    }
  }
  h.LastRowAttr = video[2 * (static_cast<size_t>(rows - 1) * cols) + 1];
  std::memcpy(region.data(), &h, sizeof h);

  if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) return false;
  size_t done = 0;
  while (done < size) {
    ssize_t w = ::pwrite(fd, region.data() + done, size - done, static_cast<off_t>(done));
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}
