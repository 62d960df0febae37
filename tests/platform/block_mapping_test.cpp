// Mapping the MenuBlock from a descriptor and an offset.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/menu_block.h"
#include "platform/block_mapping.h"

namespace {

// Checks MapMenuBlock against a real temporary file, which SetUp creates for each test and
// TearDown closes and unlinks. One test passes descriptors and offsets that must give nullptr and
// an exact message. The other writes through the mapped block and reads the bytes back with pread.
class BlockMapping : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "block.XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    // mkstemp fills in the X's in place, so it needs a writable, zero-terminated buffer.
    buf.push_back(0);
    fd = ::mkstemp(buf.data());
    path = buf.data();
    ASSERT_GE(fd, 0);
  }
  void TearDown() override {
    ::close(fd);
    ::unlink(path.c_str());
  }
  int fd = -1;
  std::string path;
};

TEST_F(BlockMapping, RefusesWhatNamesNoBlock) {
  ASSERT_EQ(::ftruncate(fd, 1886), 0);
  int readOnly = ::open(path.c_str(), O_RDONLY);
  // Made and closed after readOnly is opened, so that open cannot reuse the closed number.
  int closed = ::dup(fd);
  ::close(closed);
  struct Case {
    int fd;
    long offset;
    const char* why;
  } cases[] = {
      {closed, 0, "No MenuBlock: descriptor %d is not open."},
      {readOnly, 0, "No MenuBlock: descriptor %d is not a file open for reading and writing."},
      {fd, 0, "No MenuBlock: descriptor %d holds 1886 bytes, too short for 1887 bytes at offset 0."},
      {fd, -1, "No MenuBlock: descriptor %d holds 1886 bytes, too short for 1887 bytes at offset -1."},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(MapMenuBlock(c.fd, c.offset, why), nullptr);
    char want[200];
    std::snprintf(want, sizeof want, c.why, c.fd);
    EXPECT_EQ(why, want);
  }
  ::close(readOnly);
  struct stat st;
  ASSERT_EQ(::fstat(fd, &st), 0);
  EXPECT_EQ(st.st_size, 1886);  // never grown or written
}

TEST_F(BlockMapping, WritesGoToTheFileAtTheOffset) {
  // mmap itself takes only page-aligned offsets; 4101 puts the block 5 bytes into a 4096-byte
  // page.
  const long offset = 4096 + 5;  // not on a page boundary
  ASSERT_EQ(::ftruncate(fd, offset + 1887), 0);
  std::string why;
  MenuBlock* b = MapMenuBlock(fd, offset, why);
  ASSERT_NE(b, nullptr) << why;
  b->Flag = 0x41;
  // This is the block's last byte, read back below at 4101 + 1886 = 5987.
  ItemChar(*b, 25, 50) = 'z';
  uint8_t first = 0, last = 0, before = 1;
  ASSERT_EQ(::pread(fd, &first, 1, offset), 1);
  ASSERT_EQ(::pread(fd, &last, 1, offset + 1886), 1);
  ASSERT_EQ(::pread(fd, &before, 1, offset - 1), 1);
  EXPECT_EQ(first, 0x41);
  EXPECT_EQ(last, 'z');
  EXPECT_EQ(before, 0);
}

}  // namespace
