// The new file of a replacement: nobody can guess or block its name, it
// gets the umask, a save killed half-way leaves nothing behind for good,
// and a group that could not be kept is told. Each case runs twice: as
// this machine makes the new file (unnamed, O_TMPFILE), and as a file
// system without O_TMPFILE makes it (the call refused by a seccomp filter
// in the child that saves).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <ostream>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/dos_file.h"
#include "tests/support/test_files.h"

namespace {

// ---- The two ways the new file is made ----

enum class Made { kUnnamed, kNamed };

void PrintTo(Made m, std::ostream* os) { *os << (m == Made::kUnnamed ? "unnamed" : "named"); }

// In this process from now on: open() and openat() with O_TMPFILE fail
// with EOPNOTSUPP, as on a file system that lacks it. False when no filter
// can be set here.
bool RefuseTmpfile() {
  constexpr unsigned kTmpfileBit = 020000000;  // __O_TMPFILE
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_open, 4, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      // openat: the flags are argument 2
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kTmpfileBit, 3, 2),
      // open: argument 1
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[1])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kTmpfileBit, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
  };
  struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// True when a child can be made to do without O_TMPFILE; else the reason.
const char* NamedUnavailable() {
#if !defined(__x86_64__)
  return "the filter that stands for a file system without O_TMPFILE is written for x86-64";
#else
  const std::string ok = RunAsUser(::geteuid(), ::getegid(), [] {
    if (!RefuseTmpfile()) return std::string("no filter");
    const int fd = ::open("/tmp", O_TMPFILE | O_WRONLY, 0600);
    return std::string(fd < 0 && errno == EOPNOTSUPP ? "ok" : "not refused");
  });
  return ok == "ok" ? nullptr : "no seccomp filter can be set here";
#endif
}

// Runs body in a forked child as uid, making new files the way `made` says.
std::string InChild(Made made, uid_t uid, const std::function<std::string()>& body) {
  return RunAsUser(uid, uid == ::geteuid() ? ::getegid() : static_cast<gid_t>(uid), [&] {
    if (made == Made::kNamed && !RefuseTmpfile()) return std::string("no filter");
    return body();
  });
}

// ---- The directory afterwards ----

std::vector<std::string> EntriesOf(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return names;
  for (struct dirent* e = ::readdir(d); e != nullptr; e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : " ") + n;
  return s;
}

void WriteBytes(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
  ::chmod(path.c_str(), mode);
}

int Save(const std::string& path, const std::string& bytes, ReplaceLoss* lost = nullptr) {
  return ReplaceFile(MakeText(path.c_str()), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                     nullptr, lost);
}

class ReplaceFileTest : public ::testing::TestWithParam<Made> {
 protected:
  void SetUp() override {
    if (GetParam() == Made::kNamed) {
      const char* why = NamedUnavailable();
      if (why != nullptr) GTEST_SKIP() << why;
    }
    ::chmod(Dir.c_str(), 0755);
  }
  TempDir Tmp{"replace-file"};
  std::string Dir = Tmp.Path;
};

// ---- The cases ----

// A new file is made as every program makes one: 0666 less the umask; one
// that replaces another keeps its mode whatever the umask.
TEST_P(ReplaceFileTest, NewFilesGetTheUmaskAndOldOnesKeepTheirMode) {
  struct Case {
    mode_t Umask;
    mode_t Old;  // 0: no file yet
    mode_t Want;
  } cases[] = {
      {022, 0, 0644}, {027, 0, 0640}, {077, 0, 0600}, {002, 0, 0664}, {0, 0, 0666},
      {077, 0664, 0664}, {0, 0600, 0600}, {022, 0640, 0640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("umask " + std::to_string(c.Umask) + " old " + std::to_string(c.Old));
    const std::string path = Dir + "/menu.cfg";
    ::unlink(path.c_str());
    if (c.Old != 0) WriteBytes(path, "old", c.Old);
    const std::string got = InChild(GetParam(), ::geteuid(), [&] {
      ::umask(c.Umask);
      return std::to_string(Save(path, "new"));
    });
    EXPECT_EQ(got, "0");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.Want);
    EXPECT_EQ(ReadAll(path), "new");
    EXPECT_EQ(Joined(EntriesOf(Dir)), "menu.cfg");
  }
}

// Another user who makes every name the save used to try first (the
// process number and 0 to 99) in a directory both can write blocks nothing.
TEST_P(ReplaceFileTest, NamesPlantedBeforehandBlockNothing) {
  std::string dir = Dir;
  if (RunningAsRoot()) {
    dir = Dir + "/sticky";
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 01777), 0);
  }
  const std::string path = dir + "/menu.cfg";
  WriteBytes(path, "old");
  const std::string got = InChild(GetParam(), ::geteuid(), [&] {
    for (int k = 0; k < 100; ++k) {
      const std::string planted = path + "." + std::to_string(::getpid()) + "." + std::to_string(k) + ".new";
      const int fd = ::open(planted.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
      if (fd < 0) return std::string("cannot plant");
      ::close(fd);
      if (RunningAsRoot()) (void)::chown(planted.c_str(), kTestOther, kTestOther);
    }
    return std::to_string(Save(path, "new"));
  });
  EXPECT_EQ(got, "0");
  EXPECT_EQ(ReadAll(path), "new");
  EXPECT_EQ(EntriesOf(dir).size(), 101u) << "the planted names are another's: left alone";
}

// A save killed while it writes (SIGKILL, here at the moment the file passes
// a size limit) leaves the old file whole and no file behind for good:
// none at all when the new file had no name yet, else one that the next
// save of the file removes.
TEST_P(ReplaceFileTest, ASaveKilledMidwayLeavesNothingBehind) {
  const std::string path = Dir + "/menu.cfg";
  WriteBytes(path, "old");
  const std::string big(1 << 20, 'x');
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (GetParam() == Made::kNamed && !RefuseTmpfile()) ::_exit(3);
    struct rlimit limit = {64 * 1024, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, [](int) { ::raise(SIGKILL); });
    Save(path, big);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(ReadAll(path), "old");
  const std::vector<std::string> left = EntriesOf(Dir);
  if (GetParam() == Made::kUnnamed) {
    EXPECT_EQ(Joined(left), "menu.cfg");
  } else {
    EXPECT_EQ(left.size(), 2u) << "the named new file, as the killed save left it: " << Joined(left);
  }

  const std::string got = InChild(GetParam(), ::geteuid(), [&] { return std::to_string(Save(path, "new")); });
  EXPECT_EQ(got, "0");
  EXPECT_EQ(ReadAll(path), "new");
  EXPECT_EQ(Joined(EntriesOf(Dir)), "menu.cfg") << "left by the killed save: " << Joined(left);
}

// What the next save removes: only a name of the form it gives, of the
// same file, the user's own regular file with no other name, that no save
// holds locked.
TEST_P(ReplaceFileTest, TheNextSaveRemovesOnlyWhatAKilledSaveLeft) {
  const std::string left = ".menu.cfg.abcdefghijklmn23.new";
  struct Case {
    const char* Name;
    bool NeedsRoot;
    const char* Planted;
    void (*Make)(const std::string& path);
    bool Removed;
  } cases[] = {
      {"left by a killed save", false, ".menu.cfg.abcdefghijklmn23.new", [](const std::string& p) { WriteBytes(p, "x"); },
       true},
      {"another user's", true, ".menu.cfg.abcdefghijklmn23.new",
       [](const std::string& p) {
         WriteBytes(p, "x");
         (void)::chown(p.c_str(), kTestOther, kTestOther);
       },
       false},
      {"with a second name", false, ".menu.cfg.abcdefghijklmn23.new",
       [](const std::string& p) {
         WriteBytes(p, "x");
         (void)::link(p.c_str(), (p + ".second").c_str());
       },
       false},
      {"a link", false, ".menu.cfg.abcdefghijklmn23.new", [](const std::string& p) { (void)::symlink("menu.cfg", p.c_str()); },
       false},
      {"a directory", false, ".menu.cfg.abcdefghijklmn23.new", [](const std::string& p) { (void)::mkdir(p.c_str(), 0700); },
       false},
      {"another file's", false, ".other.cfg.abcdefghijklmn23.new", [](const std::string& p) { WriteBytes(p, "x"); },
       false},
      {"a letter outside the form", false, ".menu.cfg.abcdefghijklmn01.new", [](const std::string& p) { WriteBytes(p, "x"); },
       false},
      {"one letter short", false, ".menu.cfg.abcdefghijklmn2.new", [](const std::string& p) { WriteBytes(p, "x"); },
       false},
      {"the old form", false, "menu.cfg.1234.0.new", [](const std::string& p) { WriteBytes(p, "x"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.NeedsRoot && !RunningAsRoot()) continue;
    TempDir tmp("replace-stale");
    ::chmod(tmp.Path.c_str(), 0755);
    const std::string path = tmp.Path + "/menu.cfg";
    WriteBytes(path, "old");
    const std::string planted = tmp.Path + "/" + c.Planted;
    c.Make(planted);
    const std::string got = InChild(GetParam(), ::geteuid(), [&] { return std::to_string(Save(path, "new")); });
    EXPECT_EQ(got, "0");
    struct stat st;
    EXPECT_EQ(::lstat(planted.c_str(), &st) != 0, c.Removed);
    EXPECT_EQ(ReadAll(path), "new");
  }

  // One that a running save holds locked stays.
  const std::string path = Dir + "/menu.cfg";
  WriteBytes(path, "old");
  WriteBytes(Dir + "/" + left, "x");
  const int held = ::open((Dir + "/" + left).c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  EXPECT_EQ(InChild(GetParam(), ::geteuid(), [&] { return std::to_string(Save(path, "new")); }), "0");
  EXPECT_EQ(Joined(EntriesOf(Dir)), left + " menu.cfg");
  ::close(held);
  EXPECT_EQ(InChild(GetParam(), ::geteuid(), [&] { return std::to_string(Save(path, "newer")); }), "0");
  EXPECT_EQ(Joined(EntriesOf(Dir)), "menu.cfg");
}

// A name as long as a name may be is saved: the new file's name is cut to fit.
TEST_P(ReplaceFileTest, ALongNameIsSaved) {
  const std::string name(255, 'n');
  const std::string path = Dir + "/" + name;
  WriteBytes(path, "old");
  EXPECT_EQ(InChild(GetParam(), ::geteuid(), [&] {
              return ::chdir(Dir.c_str()) == 0 ? std::to_string(Save(name, "new")) : std::string("no chdir");
            }),
            "0");
  EXPECT_EQ(ReadAll(path), "new");
  EXPECT_EQ(EntriesOf(Dir).size(), 1u);
}

// The user's own file in a group the user is not in: saved in the user's
// group, and told; a group of the user's is kept, and nothing told.
TEST_P(ReplaceFileTest, AGroupNotKeptIsTold) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root can give a user's file a group the user is not in";
  ASSERT_EQ(::chown(Dir.c_str(), kTestUser, kTestUser), 0);
  const std::string path = Dir + "/menu.cfg";
  for (gid_t group : {static_cast<gid_t>(0), kTestGroup}) {
    SCOPED_TRACE(group);
    WriteBytes(path, "old", 0640);
    ASSERT_EQ(::chown(path.c_str(), kTestUser, group), 0);
    const std::string got = InChild(GetParam(), kTestUser, [&] {
      ReplaceLoss lost;
      const int err = Save(path, "new", &lost);
      return std::to_string(err) + (lost.Group ? " " + lost.OldGroup + " -> " + lost.NewGroup : "");
    });
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(ReadAll(path), "new");
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, kTestUser);
    if (group == 0) {
      EXPECT_EQ(got, "0 root -> " + std::to_string(kTestUser));
      EXPECT_EQ(st.st_gid, static_cast<gid_t>(kTestUser));
    } else {
      EXPECT_EQ(got, "0");
      EXPECT_EQ(st.st_gid, kTestGroup);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Made, ReplaceFileTest, ::testing::Values(Made::kUnnamed, Made::kNamed),
                         [](const ::testing::TestParamInfo<Made>& info) {
                           return std::string(info.param == Made::kUnnamed ? "Unnamed" : "Named");
                         });

}  // namespace
