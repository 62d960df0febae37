// DOS paths, files read whole within a bound and the safe replacement of a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/dos_file.h"
#include "tests/support/test_files.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string AsString(const FileBytes& r) { return std::string(r.Bytes.begin(), r.Bytes.end()); }

// Runs body with standard input taken from fd, then puts standard input back.
template <typename Body>
void WithStandardInput(int fd, Body body) {
  const int saved = ::dup(0);
  ::dup2(fd, 0);
  body();
  ::dup2(saved, 0);
  ::close(saved);
}

TEST(MapDosPath, Cases) {
  struct Case {
    const char* dos;
    const char* host;
  } cases[] = {
      {"C:\\TEMP\\menu.cfg", "/TEMP/menu.cfg"},
      {"c:rel\\x", "rel/x"},
      {"\\Wendix\\menu\\standard.cfg", "/Wendix/menu/standard.cfg"},
      {"/already/host", "/already/host"},
      {"1:\\x", "1:/x"},                   // only a letter is a drive
      {"dir\\Adres\xA0\xA9", "dir/Adresář"},  // CP895 names go out as UTF-8
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MapDosPath(MakeText(c.dos)), c.host) << c.dos;
}

TEST(ReadUsersFile, AFileBiggerThanAReadComesWhole) {
  TempDir tmp("dosfile");
  const std::string dir = tmp.Path;
  // Pieces of the read end anywhere: a CR at the end of one and its LF at
  // the start of the next are bytes like any others.
  std::string bytes = std::string((1 << 16) - 1, 'a') + "\r\n" + "z\r\n" +
                      std::string((1 << 16) + 10, 'b') + "\nend";
  WriteFile(dir + "/big.txt", bytes);
  FileBytes r = ReadUsersFile(MakeText((dir + "\\big.txt").c_str()), 1 << 20);
  EXPECT_TRUE(r.Opened);
  EXPECT_EQ(r.Error, 0);
  EXPECT_EQ(AsString(r), bytes);
}

TEST(ReadUsersFile, OpenFailures) {
  TempDir tmp("dosfile");
  const std::string dir = tmp.Path;
  WriteFile(dir + "/x.cfg", "x");
  struct Case {
    Text Name;
    int Error;
    int HostError;
  } cases[] = {
      {MakeText((dir + "/missing.cfg").c_str()), kErrFileNotFound, ENOENT},
      {MakeText((dir + "/x.cfg/y").c_str()), kErrPathNotFound, ENOTDIR},
      {MakeText(dir.c_str()), kErrAccessDenied, 0},  // a directory: refused
  };
  for (const Case& c : cases) {
    FileBytes r = ReadUsersFile(c.Name, 100);
    EXPECT_FALSE(r.Opened) << c.Name.Chars;
    EXPECT_EQ(r.Error, c.Error) << c.Name.Chars;
    EXPECT_EQ(r.HostError, c.HostError) << c.Name.Chars;
  }
  EXPECT_EQ(ReadUsersFile(MakeText(dir.c_str()), 100).Why, FileRefusal::kNotRegular);
  std::string withZero = dir + "/x.cfg";
  Text t = MakeText(withZero.c_str());
  t.Chars[t.Len - 4] = 0;  // "x\0cfg": the host would open "x"
  EXPECT_FALSE(ReadUsersFile(t, 100).Opened);
  FileBytes x = ReadUsersFile(MakeText((dir + "/x.cfg").c_str()), 100);
  EXPECT_TRUE(x.Opened);
  EXPECT_EQ(AsString(x), "x");
}

// A failure to open or to replace leaves the host's reason in errno, for
// the messages that give it.
TEST(DosFile, FailuresLeaveTheHostsReason) {
  TempDir tmp("dosfile");
  const std::string dir = tmp.Path;
  WriteFile(dir + "/x.cfg", "x");
  ASSERT_EQ(::symlink("loop.cfg", (dir + "/loop.cfg").c_str()), 0);
  const uint8_t bytes[] = {'n'};
  struct Case {
    std::string Path;
    int Errno;
  } cases[] = {
      {dir + "/missing.cfg", ENOENT},
      {dir + "/no-such-dir/menu.cfg", ENOENT},
      {dir + "/x.cfg/menu.cfg", ENOTDIR},
      {dir + "/loop.cfg", ELOOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    const Text path = MakeText(c.Path.c_str());
    FileBytes r = ReadUsersFile(path, 100);
    EXPECT_FALSE(r.Opened);
    EXPECT_EQ(r.HostError, c.Errno);
    if (c.Path == dir + "/missing.cfg") continue;  // a replacement makes it
    errno = 0;
    EXPECT_NE(ReplaceFile(path, bytes, 1), 0);
    EXPECT_EQ(errno, c.Errno);
  }
}

TEST(ReadUsersFile, TheEmptyNameReadsStandardInputAndLeavesItOpen) {
  TempDir tmp("dosfile");
  WriteFile(tmp.Path + "/in", "from standard input");
  const int fd = ::open((tmp.Path + "/in").c_str(), O_RDONLY);
  WithStandardInput(fd, [] {
    FileBytes r = ReadUsersFile(Text{}, 100);
    EXPECT_TRUE(r.Opened);
    EXPECT_EQ(AsString(r), "from standard input");
    EXPECT_NE(::fcntl(0, F_GETFD), -1);  // not closed
  });
  ::close(fd);
}

TEST(ReadUsersFile, AReadErrorKeepsItsCode) {
  TempDir tmp("dosfile");
  const int dir = ::open(tmp.Path.c_str(), O_RDONLY | O_DIRECTORY);  // reading it fails with EISDIR
  WithStandardInput(dir, [] {
    FileBytes r = ReadUsersFile(Text{}, 100);
    EXPECT_TRUE(r.Opened);
    EXPECT_EQ(r.Error, kErrAccessDenied);
  });
  ::close(dir);
}

// The bound: a file of exactly `limit` bytes comes whole; one byte more is
// refused, a regular file by its size before any read (so a sparse file of
// gigabytes costs nothing), standard input once the byte past the bound
// has come (so a stream without end ends the read).
TEST(ReadUsersFile, AFileAboveTheBoundIsRefused) {
  TempDir tmp("dosfile");
  const std::string dir = tmp.Path;
  WriteFile(dir + "/at", std::string(1000, 'a'));
  WriteFile(dir + "/above", std::string(1001, 'a'));
  const int sparse = ::open((dir + "/sparse").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_EQ(::ftruncate(sparse, 8LL << 30), 0);
  ::close(sparse);

  FileBytes at = ReadUsersFile(MakeText((dir + "/at").c_str()), 1000);
  EXPECT_EQ(at.Error, 0);
  EXPECT_EQ(at.Bytes.size(), 1000u);
  for (const char* name : {"/above", "/sparse"}) {
    FileBytes r = ReadUsersFile(MakeText((dir + name).c_str()), 1000);
    EXPECT_TRUE(r.Opened) << name;
    EXPECT_EQ(r.Error, kErrTooLarge) << name;
    EXPECT_TRUE(r.Bytes.empty()) << name;
  }
  const int zero = ::open("/dev/zero", O_RDONLY);
  WithStandardInput(zero, [] {
    FileBytes r = ReadUsersFile(Text{}, 1 << 20);
    EXPECT_EQ(r.Error, kErrTooLarge);
    EXPECT_TRUE(r.Bytes.empty());
  });
  ::close(zero);
  EXPECT_EQ(ReadUsersHostFile(dir + "/sparse", 1 << 20).Error, kErrTooLarge);
}

// What is no regular file is refused at once: a FIFO without a writer is
// never waited for, a device never read.
TEST(ReadUsersFile, FifosAndDevicesAreRefusedWithoutWaiting) {
  TempDir tmp("dosfile");
  const std::string fifo = tmp.Path + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    FileBytes users = ReadUsersHostFile(path, 100);
    EXPECT_FALSE(users.Opened) << path;
    EXPECT_EQ(users.Why, FileRefusal::kNotRegular) << path;
    FileBytes regular = ReadRegularFile(path, 100);
    EXPECT_FALSE(regular.Opened) << path;
    EXPECT_EQ(regular.Error, kErrAccessDenied) << path;
  }
}

TEST(ReadRegularFile, ReadsAnyRegularFileWithinTheBound) {
  TempDir tmp("dosfile");
  WriteFile(tmp.Path + "/entry", "entry");
  EXPECT_EQ(AsString(ReadRegularFile(tmp.Path + "/entry", 5)), "entry");
  EXPECT_EQ(ReadRegularFile(tmp.Path + "/entry", 4).Error, kErrTooLarge);
  FileBytes missing = ReadRegularFile(tmp.Path + "/missing", 5);
  EXPECT_FALSE(missing.Opened);
  EXPECT_EQ(missing.HostError, ENOENT);
}

// The names in dir, sorted.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplaceFile, PlainFileKeepsItsModeAndLeavesNoTemporary) {
  TempDir tmp("dosfile");
  const std::string dir = tmp.Path;
  WriteFile(dir + "/menu.cfg", "old");
  ASSERT_EQ(::chmod((dir + "/menu.cfg").c_str(), 0640), 0);
  const uint8_t bytes[] = {'n', 'e', 'w'};
  EXPECT_EQ(ReplaceFile(MakeText((dir + "/menu.cfg").c_str()), bytes, 3), 0);
  EXPECT_EQ(ReadAll(dir + "/menu.cfg"), "new");
  struct stat st;
  ASSERT_EQ(::stat((dir + "/menu.cfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(dir), std::vector<std::string>{"menu.cfg"});
}

// A menu kept elsewhere (a dotfiles directory) and linked to: the save goes
// into the linked file and the link stays.
TEST(ReplaceFile, SymbolicLinkStaysAndItsTargetIsReplaced) {
  TempDir tmp("dosfile");
  const std::string dir = tmp.Path;
  ASSERT_EQ(::mkdir((dir + "/real").c_str(), 0700), 0);
  WriteFile(dir + "/real/menu.cfg", "old");
  ASSERT_EQ(::symlink("real/menu.cfg", (dir + "/menu.cfg").c_str()), 0);
  const uint8_t bytes[] = {'n', 'e', 'w'};
  EXPECT_EQ(ReplaceFile(MakeText((dir + "/menu.cfg").c_str()), bytes, 3), 0);
  struct stat st;
  ASSERT_EQ(::lstat((dir + "/menu.cfg").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadAll(dir + "/real/menu.cfg"), "new");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"menu.cfg", "real"}));
  EXPECT_EQ(Names(dir + "/real"), std::vector<std::string>{"menu.cfg"});
}

// The old contents kept beside a file: every byte, the file's mode, owner
// and group; a copy there before is replaced; nothing to keep, no copy; the
// rules that guard a replacement guard the copy's name too.
TEST(KeepFileCopy, KeepsTheBytesModeOwnerAndGroup) {
  TempDir tmp("dosfile");
  const std::string dir = tmp.Path;
  const std::string file = dir + "/menu.cfg", copy = dir + "/menu.cfg~";
  const std::string bytes = std::string("old\r\n\x1A after Ctrl-Z \xAF\xAE", 22) + std::string(70000, 'x');
  WriteFile(file, bytes);
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  if (RunningAsRoot()) {
    ASSERT_EQ(::chown(file.c_str(), kTestOther, kTestGroup), 0);
  }
  WriteFile(copy, "an older copy");
  struct stat before;
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  FileRefusal why = FileRefusal::kOwnerWouldChange;
  EXPECT_EQ(KeepFileCopy(MakeText(file.c_str()), MakeText(copy.c_str()), &why), 0);
  EXPECT_EQ(why, FileRefusal::kNone);
  EXPECT_EQ(ReadAll(copy), bytes);
  EXPECT_EQ(ReadAll(file), bytes);
  struct stat kept;
  ASSERT_EQ(::stat(copy.c_str(), &kept), 0);
  EXPECT_EQ(kept.st_mode & 07777, 0640u);
  EXPECT_EQ(kept.st_uid, before.st_uid);
  EXPECT_EQ(kept.st_gid, before.st_gid);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"menu.cfg", "menu.cfg~"}));

  EXPECT_EQ(KeepFileCopy(MakeText((dir + "/none.cfg").c_str()), MakeText((dir + "/none.cfg~").c_str())),
            kErrFileNotFound);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"menu.cfg", "menu.cfg~"}));

  ASSERT_EQ(::unlink(copy.c_str()), 0);
  ASSERT_EQ(::mkfifo(copy.c_str(), 0600), 0);
  EXPECT_EQ(KeepFileCopy(MakeText(file.c_str()), MakeText(copy.c_str()), &why), kErrAccessDenied);
  EXPECT_EQ(why, FileRefusal::kNotRegular);
}

}  // namespace
