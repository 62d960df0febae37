/*
 * Moves a screen between processes as one block in a memory file: a header, two video bytes per
 * cell, then the full cell records. The writer builds the block in a buffer, derives the video
 * bytes from the cells and writes it out. The reader maps the file, checks the header against the
 * real size and returns pointers into the mapping. HandoverView gives the same kind of view
 * straight from a screen in memory, with no file between.
 */
#include "platform/screen_handover.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The cell records start on a 4-byte boundary after the video memory.
size_t CellsOffset(size_t cells) { return (sizeof(HandoverHeader) + cells * 2 + 3) & ~size_t{3}; }

// For 25 x 80 that is 2000 cells: 4000 video bytes and 72000 bytes of cell records, plus the
// header and any padding.
size_t RegionSize(int rows, int cols) {
  size_t cells = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  return CellsOffset(cells) + cells * sizeof(OriginalCell);
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The video memory of n cells: CP895 character, then PC attribute.
void FillVideo(const OriginalCell* cells, size_t n, uint8_t* video) {
  for (size_t i = 0; i < n; ++i) {
    video[2 * i] = VideoChar(cells[i]);
    video[2 * i + 1] = VideoAttribute(cells[i]);
  }
}

}  // namespace

// ---- Reader ----

bool ReadScreenHandoverFd(int fd, ScreenHandover& out) {
  out = ScreenHandover{};
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // The lower bound matters before the header is copied out of the mapping, the upper one before
  // anything is mapped.
  if (st.st_size < static_cast<off_t>(sizeof(HandoverHeader)) ||
      st.st_size > static_cast<off_t>(RegionSize(kHandoverMaxSide, kHandoverMaxSide))) {
    return false;
  }
  size_t size = static_cast<size_t>(st.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return false;
  // The mapping is shared, so the header is copied once, and the checks and the values used
  // afterwards come from that copy.
  HandoverHeader h;
  std::memcpy(&h, map, sizeof h);
  size_t cells = static_cast<size_t>(h.Rows) * h.Cols;
  // Each offset is compared with size before it is subtracted from it, so the unsigned difference
  // cannot wrap. CellsAt must be a multiple of 4 because the records there are read in place as
  // OriginalCell, which holds 32-bit values.
  bool good = std::memcmp(h.Magic, kScreenHandoverMagic, sizeof h.Magic) == 0 &&
              h.Version == kScreenHandoverVersion && h.Rows >= 1 && h.Rows <= kHandoverMaxSide &&
              h.Cols >= 1 && h.Cols <= kHandoverMaxSide && h.CursorRow < h.Rows &&
              h.CursorCol < h.Cols && h.TotalSize == size &&
              h.VideoAt >= sizeof(HandoverHeader) && h.VideoAt % 2 == 0 &&
              h.VideoAt <= size && size - h.VideoAt >= cells * 2 &&
              h.CellsAt >= sizeof(HandoverHeader) && h.CellsAt % 4 == 0 && h.CellsAt <= size &&
              size - h.CellsAt >= cells * sizeof(OriginalCell);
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
  // Both pointers lead into the mapping, which therefore stays in place on success.
  out.Video = base + h.VideoAt;
  out.Originals = reinterpret_cast<const OriginalCell*>(base + h.CellsAt);
  return true;
}

bool ReadScreenHandover(ScreenHandover& out) {
  out = ScreenHandover{};
  const char* value = std::getenv(kScreenHandoverVar);
  if (value == nullptr || *value == '\0') return false;
  long fd = 0;
  for (const char* p = value; *p != '\0'; ++p) {
    // The limit is tested before the next digit is added, so fd never exceeds 1000009 and fits an
    // int.
    if (*p < '0' || *p > '9' || fd > 100000) return false;
    fd = fd * 10 + (*p - '0');
  }
  return ReadScreenHandoverFd(static_cast<int>(fd), out);
}

// ---- Writer ----

ScreenHandover HandoverView(const HandoverScreen& screen, std::vector<uint8_t>& video) {
  ScreenHandover view;
  // Negative sides count as 0 here, so that the conversion to size_t cannot produce a huge number;
  // the test below then refuses them.
  const size_t cells = static_cast<size_t>(screen.Rows < 0 ? 0 : screen.Rows) * (screen.Cols < 0 ? 0 : screen.Cols);
  if (screen.Rows < 1 || screen.Rows > kHandoverMaxSide || screen.Cols < 1 || screen.Cols > kHandoverMaxSide ||
      screen.Originals.size() != cells || screen.CursorRow < 0 || screen.CursorRow >= screen.Rows ||
      screen.CursorCol < 0 || screen.CursorCol >= screen.Cols) {
    // A refused screen gives the default view and leaves video as it was.
    return view;
  }
  video.resize(cells * 2);
  FillVideo(screen.Originals.data(), cells, video.data());
  view.Rows = screen.Rows;
  view.Cols = screen.Cols;
  view.CursorRow = screen.CursorRow;
  view.CursorCol = screen.CursorCol;
  view.CursorVisible = screen.CursorVisible;
  // The attribute of the last row's first cell: for 25 x 80, byte 2 * (2000 - 80) + 1 = 3841.
  view.LastRowAttr = video[2 * (cells - static_cast<size_t>(screen.Cols)) + 1];
  // The view owns nothing: video and screen.Originals must outlive it and must not be reallocated
  // meanwhile.
  view.Video = video.data();
  view.Originals = screen.Originals.data();
  return view;
}

int CreateScreenHandover() { return ::memfd_create("wendix-screen", MFD_CLOEXEC); }

bool WriteScreenHandover(int fd, const HandoverScreen& screen) {
  // Sizes out of range are clamped, not refused as in HandoverView, and the cursor is then clamped
  // to the resulting size.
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
  h.CellsAt = static_cast<uint32_t>(CellsOffset(cells));

  uint8_t* video = region.data() + h.VideoAt;
  OriginalCell* originals = reinterpret_cast<OriginalCell*>(region.data() + h.CellsAt);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      // Cells outside the copy's own size (never, when the sizes agree) are blank.
      size_t from = static_cast<size_t>(r) * static_cast<size_t>(screen.Cols) + static_cast<size_t>(c);
      // The last test covers a list of cells shorter than Rows x Cols.
      bool inside = r < screen.Rows && c < screen.Cols && from < screen.Originals.size();
      originals[static_cast<size_t>(r) * cols + c] = inside ? screen.Originals[from] : OriginalCell{};
    }
  }
  FillVideo(originals, cells, video);
  // Readable only after FillVideo has run, which is why the header is copied into the region last.
  h.LastRowAttr = video[2 * (static_cast<size_t>(rows - 1) * cols) + 1];
  std::memcpy(region.data(), &h, sizeof h);

  // Cutting to 0 first discards an earlier screen; growing again gives zero bytes up to the new
  // size.
  if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) return false;
  size_t done = 0;
  while (done < size) {
    ssize_t w = ::pwrite(fd, region.data() + done, size - done, static_cast<off_t>(done));
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A short write continues from here with the rest.
    done += static_cast<size_t>(w);
  }
  return true;
}
