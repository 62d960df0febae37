/*
 * Checks the descriptor's access mode, file type and size in turn before it maps, each failed
 * check leaving its own line in `why`.
 */
#include "platform/block_mapping.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/menu_block.h"
#include "platform/messages.h"

MenuBlock* MapMenuBlock(int fd, long offset, std::string& why) {
  char line[400];
  int mode = ::fcntl(fd, F_GETFL);
  if (mode < 0) {
    std::snprintf(line, sizeof line, Tr("No MenuBlock: descriptor %d is not open."), fd);
    why = line;
    return nullptr;
  }
  struct stat st;
  // A shared mapping with write access needs a descriptor open for both; write-only is refused
  // too.
  if ((mode & O_ACCMODE) != O_RDWR || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    std::snprintf(line, sizeof line,
                  Tr("No MenuBlock: descriptor %d is not a file open for reading and writing."), fd);
    why = line;
    return nullptr;
  }
  // mmap itself would accept a range past the file's end, and touching a page wholly beyond it
  // raises SIGBUS.
  if (offset < 0 || st.st_size < offset + static_cast<long>(kMenuBlockSize)) {
    std::snprintf(line, sizeof line,
                  Tr("No MenuBlock: descriptor %d holds %lld bytes, too short for 1887 bytes at offset %ld."),
                  fd, static_cast<long long>(st.st_size), offset);
    why = line;
    return nullptr;
  }
  // mmap takes only offsets on a page boundary: with 4096-byte pages, offset 5000 gives base 4096
  // and length 904 + 1887 = 2791.
  long page = ::sysconf(_SC_PAGESIZE);
  long base = offset - offset % page;
  size_t length = static_cast<size_t>(offset - base) + kMenuBlockSize;
  void* map = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, base);
  if (map == MAP_FAILED) {
    std::snprintf(line, sizeof line, Tr("No MenuBlock: descriptor %d cannot be mapped."), fd);
    why = line;
    return nullptr;
  }
  return reinterpret_cast<MenuBlock*>(static_cast<char*>(map) + (offset - base));
}
