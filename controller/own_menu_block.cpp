/*
 * Makes the shared block in anonymous memory; on failure no descriptor stays open and fd is -1.
 */
#include "controller/own_menu_block.h"

#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "common/menu_block.h"
#include "platform/block_mapping.h"

MenuBlock* OwnMenuBlock(int& fd) {
  fd = ::memfd_create("menublock", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  // A new memfd is empty; growing it supplies the zero bytes.
  if (::ftruncate(fd, static_cast<off_t>(kMenuBlockSize)) != 0) {
    ::close(fd);
    fd = -1;
    return nullptr;
  }
  std::string why;
  MenuBlock* block = MapMenuBlock(fd, 0, why);
  if (block == nullptr) {
    ::close(fd);
    fd = -1;
  }
  return block;
}
