// DOS paths, the text-file reader and the safe replacement of a file.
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

// Every line of f, as the reader delivers them, kept up to max bytes.
std::vector<std::string> Lines(TextFile& f, size_t max = 255) {
  std::vector<std::string> lines;
  std::vector<uint8_t> buf(max);
  while (!AtEnd(f)) {
    size_t n = ReadLine(f, buf.data(), max);
    lines.emplace_back(reinterpret_cast<char*>(buf.data()), n);
  }
  return lines;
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

TEST(TextFile, LineEndsAndCtrlZ) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\rb\r\nc\nd", {"a", "b", "c", "d"}},      // CR, CR LF, LF alone, no end
      {"\r\n\r\n\n", {"", "", ""}},
      {"a\n\rb", {"a", "", "b"}},                  // LF CR is two line ends
      {"a\r\r\nb", {"a", "", "b"}},
      {"ab\x1A" "cd\r\nef", {"ab"}},               // Ctrl-Z ends the file
      {"\x1A", {}},
      {std::string("x\0y\r\n", 5), {std::string("x\0y", 3)}},  // a zero byte is a byte
  };
  for (const Case& c : cases) {
    TextFile f;
    OpenTextMemory(f, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(Lines(f), c.lines);
    EXPECT_EQ(CloseTextFile(f), 0);
  }
}

TEST(TextFile, LongLinesAreCutAndTheRestSkipped) {
  std::string bytes = std::string(300, 'a') + "b\r\nnext";
  TextFile f;
  OpenTextMemory(f, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  EXPECT_EQ(Lines(f, 255), (std::vector<std::string>{std::string(255, 'a'), "next"}));
}

TEST(TextFile, LinesAcrossTheReadBufferOfARealFile) {
  TempDir tmp("dosfile");
  const std::string dir = tmp.Path;
  // A CR at the end of one read and its LF at the start of the next stay
  // one line end; a line longer than a whole buffer is cut once.
  const size_t buffer = sizeof(TextFile::Buf);
  std::string bytes = std::string(buffer - 1, 'a') + "\r\n" + "z\r\n" + std::string(buffer + 10, 'b') +
                      "\nend";
  WriteFile(dir + "/big.txt", bytes);
  static TextFile f;
  ASSERT_TRUE(OpenTextFile(f, MakeText((dir + "\\big.txt").c_str())));
  EXPECT_EQ(Lines(f, 255),
            (std::vector<std::string>{std::string(255, 'a'), "z", std::string(255, 'b'), "end"}));
  EXPECT_EQ(CloseTextFile(f), 0);
}

TEST(TextFile, OpenFailures) {
  TempDir tmp("dosfile");
  const std::string dir = tmp.Path;
  WriteFile(dir + "/x.cfg", "x");
  static TextFile f;
  EXPECT_FALSE(OpenTextFile(f, MakeText((dir + "/missing.cfg").c_str())));
  EXPECT_FALSE(OpenTextFile(f, MakeText(dir.c_str())));  // a directory
  std::string withZero = dir + "/x.cfg";
  Text t = MakeText(withZero.c_str());
  t.Chars[t.Len - 4] = 0;  // "x\0cfg": the host would open "x"
  EXPECT_FALSE(OpenTextFile(f, t));
  EXPECT_TRUE(OpenTextFile(f, MakeText((dir + "/x.cfg").c_str())));
  EXPECT_EQ(CloseTextFile(f), 0);
  EXPECT_TRUE(OpenTextFile(f, Text{}));  // the empty name is standard input
  EXPECT_EQ(f.Fd, 0);
  EXPECT_EQ(CloseTextFile(f), 0);
  EXPECT_NE(::fcntl(0, F_GETFD), -1);  // and it is not closed
}

// A failure to open or to replace leaves the host's reason in errno, for
// the messages that give it.
TEST(DosFile, FailuresLeaveTheHostsReason) {
  TempDir tmp("dosfile");
  const std::string dir = tmp.Path;
  WriteFile(dir + "/x.cfg", "x");
  ASSERT_EQ(::symlink("loop.cfg", (dir + "/loop.cfg").c_str()), 0);
  static TextFile f;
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
    errno = 0;
    EXPECT_FALSE(OpenTextFile(f, path));
    EXPECT_EQ(errno, c.Errno);
    if (c.Path == dir + "/missing.cfg") continue;  // a replacement makes it
    errno = 0;
    EXPECT_NE(ReplaceFile(path, bytes, 1), 0);
    EXPECT_EQ(errno, c.Errno);
  }
}

TEST(TextFile, ReadErrorIsPendingUntilClose) {
  TempDir tmp("dosfile");
  const std::string dir = tmp.Path;
  static TextFile f;
  ASSERT_TRUE(OpenTextFile(f, Text{}));
  f.Fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);  // reading it fails with EISDIR
  f.OwnsFd = true;
  EXPECT_TRUE(AtEnd(f));
  EXPECT_EQ(CloseTextFile(f), kErrAccessDenied);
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
