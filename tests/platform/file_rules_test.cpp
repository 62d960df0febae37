// Whose files are read and replaced: links and files another user planted
// where others can write, odd files at the name, and the owner and group a
// replacement keeps. Each case reads the name as kesto and the help screen
// do and replaces it as F2 does, acting as root or as a second user, then
// looks at the files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/dos_file.h"
#include "tests/support/test_files.h"

// A refusal shown by its phrase in failure messages.
static void PrintTo(FileRefusal why, std::ostream* os) {
  *os << (why == FileRefusal::kNone ? "none" : FileRefusalText(why));
}

namespace {

// The directories of one case, under a root every test user can reach:
//   own/     the acting user's, 0700, holding victim.txt ("precious")
//   sticky/  root's, 1777, as /tmp is
//   group/   root's, 0775, writable by kTestGroup, not sticky
//   others/  kTestOther's, 0755
struct Scene {
  TempDir Tmp{"file-rules"};
  std::string Root = Tmp.Path;
  uid_t Actor;
  const char* Unavailable = nullptr;  // why the case cannot be set up here

  explicit Scene(uid_t actor) : Actor(actor) {
    ::chmod(Root.c_str(), 0755);
    Dir("own", Actor, 0700);
    Dir("sticky", 0, 01777);
    Dir("group", 0, 0775);
    (void)::lchown(P("group").c_str(), 0, kTestGroup);
    Dir("others", kTestOther, 0755);
    File("own/victim.txt", Actor, "precious");
  }
  std::string P(const std::string& rel) const { return Root + "/" + rel; }
  void Dir(const std::string& rel, uid_t owner, mode_t mode) {
    ::mkdir(P(rel).c_str(), 0700);
    (void)::lchown(P(rel).c_str(), owner, static_cast<gid_t>(-1));
    ::chmod(P(rel).c_str(), mode);
  }
  void File(const std::string& rel, uid_t owner, const char* bytes, mode_t mode = 0644,
            gid_t group = static_cast<gid_t>(-1)) {
    int fd = ::open(P(rel).c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0) << rel;
    ASSERT_EQ(::write(fd, bytes, std::strlen(bytes)), static_cast<ssize_t>(std::strlen(bytes)));
    ::close(fd);
    ::chmod(P(rel).c_str(), mode);
    (void)::lchown(P(rel).c_str(), owner, group);
  }
  void Link(const std::string& rel, const std::string& target, uid_t owner) {
    ASSERT_EQ(::symlink(target.c_str(), P(rel).c_str()), 0) << rel;
    (void)::lchown(P(rel).c_str(), owner, static_cast<gid_t>(-1));
  }
};

// What the acting user saw: the read as kesto opens, the record read as the
// help screen's, then the replacement.
struct Outcome {
  bool ReadOk;
  FileRefusal ReadWhy;
  char Read[16];  // the first bytes read
  int RecordErr;
  int WriteErr;
  FileRefusal WriteWhy;
  int CheckErr;  // what CheckReplaceFile said before the replacement
  FileRefusal CheckWhy;
};

enum class Who { kActor, kOther, kUnchecked };
enum class Actor { kMe, kUser };  // the tests' own uid, or kTestUser

struct Case {
  const char* Name;
  bool NeedsRoot;  // other owners or another uid
  Actor As;
  const char* Path;  // relative to the scene's root
  void (*Setup)(Scene&);
  bool ReadOk;
  FileRefusal Why;     // of the read and of the replacement alike
  const char* Read;    // what a successful read gave
  int WriteErr;
  const char* Checked;   // the file looked at afterwards
  const char* Contents;  // its bytes then
  Who Owner;
  gid_t Group;  // its group then, kAny unchecked
};

constexpr FileRefusal kNone = FileRefusal::kNone;
constexpr FileRefusal kLinkShared = FileRefusal::kLinkInSharedDir;
constexpr gid_t kAny = static_cast<gid_t>(-1);
constexpr gid_t kActorGroup = static_cast<gid_t>(-2);  // the acting user's own group

const Case kCases[] = {
    // Links where another user can write are never followed, whoever made them.
    {"planted link in a sticky directory, root saves", true, Actor::kMe, "sticky/menu.cfg",
     [](Scene& s) { s.Link("sticky/menu.cfg", s.P("own/victim.txt"), kTestOther); }, false,
     kLinkShared, "", 5, "own/victim.txt", "precious", Who::kActor, kAny},
    {"planted link in a sticky directory", true, Actor::kUser, "sticky/menu.cfg",
     [](Scene& s) { s.Link("sticky/menu.cfg", s.P("own/victim.txt"), kTestOther); }, false,
     kLinkShared, "", 5, "own/victim.txt", "precious", Who::kActor, kAny},
    {"own link in a sticky directory", true, Actor::kUser, "sticky/menu.cfg",
     [](Scene& s) { s.Link("sticky/menu.cfg", s.P("own/victim.txt"), s.Actor); }, false,
     kLinkShared, "", 5, "own/victim.txt", "precious", Who::kActor, kAny},
    {"planted link in a group-writable directory", true, Actor::kUser, "group/menu.cfg",
     [](Scene& s) { s.Link("group/menu.cfg", s.P("own/victim.txt"), kTestOther); }, false,
     kLinkShared, "", 5, "own/victim.txt", "precious", Who::kActor, kAny},
    {"link in another user's directory", true, Actor::kUser, "others/menu.cfg",
     [](Scene& s) { s.Link("others/menu.cfg", s.P("own/victim.txt"), kTestOther); }, false,
     kLinkShared, "", 5, "own/victim.txt", "precious", Who::kActor, kAny},
    {"planted link on the way to the name", true, Actor::kUser, "sticky/sub/victim.txt",
     [](Scene& s) { s.Link("sticky/sub", s.P("own"), kTestOther); }, false, kLinkShared, "", 5,
     "own/victim.txt", "precious", Who::kActor, kAny},
    {"own link leading to a planted link", true, Actor::kUser, "own/menu.cfg",
     [](Scene& s) {
       s.Link("own/menu.cfg", "../sticky/menu.cfg", s.Actor);
       s.Link("sticky/menu.cfg", s.P("own/victim.txt"), kTestOther);
     },
     false, kLinkShared, "", 5, "own/victim.txt", "precious", Who::kActor, kAny},
    {"another user's link in the user's directory", true, Actor::kUser, "own/menu.cfg",
     [](Scene& s) { s.Link("own/menu.cfg", "victim.txt", kTestOther); }, false,
     FileRefusal::kLinkOfOtherUser, "", 5, "own/victim.txt", "precious", Who::kActor, kAny},

    // Files where another user can write: only the user's own with one name.
    {"another user's file in a sticky directory, root saves", true, Actor::kMe, "sticky/menu.cfg",
     [](Scene& s) { s.File("sticky/menu.cfg", kTestOther, "old", 0666); }, false,
     FileRefusal::kOtherUsersFile, "", 5, "sticky/menu.cfg", "old", Who::kOther, kAny},
    {"another user's file in a sticky directory", true, Actor::kUser, "sticky/menu.cfg",
     [](Scene& s) { s.File("sticky/menu.cfg", kTestOther, "old", 0666); }, false,
     FileRefusal::kOtherUsersFile, "", 5, "sticky/menu.cfg", "old", Who::kOther, kAny},
    {"hard link to the user's file in a sticky directory", true, Actor::kUser, "sticky/menu.cfg",
     [](Scene& s) { ASSERT_EQ(::link(s.P("own/victim.txt").c_str(), s.P("sticky/menu.cfg").c_str()), 0); },
     false, FileRefusal::kFurtherNames, "", 5, "own/victim.txt", "precious", Who::kActor, kAny},
    {"own file in a sticky directory", true, Actor::kUser, "sticky/menu.cfg",
     [](Scene& s) { s.File("sticky/menu.cfg", s.Actor, "old"); }, true, kNone, "old", 0,
     "sticky/menu.cfg", "new", Who::kActor, kAny},
    {"nothing yet in a sticky directory", true, Actor::kUser, "sticky/menu.cfg", [](Scene&) {},
     false, kNone, "", 0, "sticky/menu.cfg", "new", Who::kActor, kActorGroup},

    // The user's own directory: the user's links are followed and stay.
    {"own link in the user's directory", false, Actor::kMe, "own/menu.cfg",
     [](Scene& s) { s.Link("own/menu.cfg", "victim.txt", s.Actor); }, true, kNone, "precious", 0,
     "own/victim.txt", "new", Who::kActor, kAny},

    // Only regular files are read or replaced.
    {"FIFO without a writer", false, Actor::kMe, "own/menu.cfg",
     [](Scene& s) { ASSERT_EQ(::mkfifo(s.P("own/menu.cfg").c_str(), 0600), 0); }, false,
     FileRefusal::kNotRegular, "", 5, nullptr, nullptr, Who::kUnchecked, kAny},
    {"device node", true, Actor::kMe, "own/menu.cfg",
     [](Scene& s) {
       if (::mknod(s.P("own/menu.cfg").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
         s.Unavailable = "no device node can be made here";
       }
     },
     false, FileRefusal::kNotRegular, "", 5, nullptr, nullptr, Who::kUnchecked, kAny},
    {"socket", false, Actor::kMe, "own/menu.cfg",
     [](Scene& s) {
       int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un addr{};
       addr.sun_family = AF_UNIX;
       std::string path = s.P("own/menu.cfg");
       ASSERT_LT(path.size(), sizeof addr.sun_path);
       std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
       ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
       ::close(sock);
     },
     false, FileRefusal::kNotRegular, "", 5, nullptr, nullptr, Who::kUnchecked, kAny},
    {"directory", false, Actor::kMe, "own/menu.cfg",
     [](Scene& s) { ASSERT_EQ(::mkdir(s.P("own/menu.cfg").c_str(), 0700), 0); }, false,
     FileRefusal::kNotRegular, "", 5, nullptr, nullptr, Who::kUnchecked, kAny},

    // Owner and group: kept where the user may set them; an owner that would
    // change refuses the save.
    {"another user's file in root's directory, root saves", true, Actor::kMe, "own/menu.cfg",
     [](Scene& s) { s.File("own/menu.cfg", kTestOther, "old", 0640, kTestGroup); }, true, kNone,
     "old", 0, "own/menu.cfg", "new", Who::kOther, kTestGroup},
    {"another user's writable file in the user's directory", true, Actor::kUser, "own/menu.cfg",
     [](Scene& s) { s.File("own/menu.cfg", kTestOther, "old", 0666); }, true, kNone, "old", 5,
     "own/menu.cfg", "old", Who::kOther, kAny},
    {"own file in a group of the user's", true, Actor::kUser, "own/menu.cfg",
     [](Scene& s) { s.File("own/menu.cfg", s.Actor, "old", 0640, kTestGroup); }, true, kNone, "old",
     0, "own/menu.cfg", "new", Who::kActor, kTestGroup},
    {"own file in a group the user is not in", true, Actor::kUser, "own/menu.cfg",
     [](Scene& s) { s.File("own/menu.cfg", s.Actor, "old", 0640, 0); }, true, kNone, "old", 0,
     "own/menu.cfg", "new", Who::kActor, kActorGroup},
};

// The file type bits of what is at path (not followed), 0 when nothing is.
mode_t TypeAt(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

TEST(FileRules, ReadAndReplaceByWhoseFileItIs) {
  int skipped = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    if (c.NeedsRoot && !RunningAsRoot()) {
      ++skipped;
      continue;
    }
    const uid_t actor = c.As == Actor::kUser ? kTestUser : ::geteuid();
    const gid_t actorGroup = c.As == Actor::kUser ? static_cast<gid_t>(kTestUser) : ::getegid();
    Scene scene(actor);
    c.Setup(scene);
    if (scene.Unavailable != nullptr) {
      std::printf("skipped: %s: %s\n", c.Name, scene.Unavailable);
      continue;
    }
    const std::string path = scene.P(c.Path);
    const mode_t before = TypeAt(path);

    std::string bytes = RunAsUser(actor, actorGroup, [&] {
      Outcome o{};
      const FileBytes read = ReadUsersFile(MakeText(path.c_str()), 1 << 20);
      o.ReadOk = read.Opened;
      o.ReadWhy = read.Why;
      for (size_t n = 0; n < read.Bytes.size() && n < sizeof o.Read - 1; ++n) {
        o.Read[n] = static_cast<char>(read.Bytes[n]);
      }
      uint8_t record[3];
      o.RecordErr = ReadRecordFile(MakeText(path.c_str()), record, sizeof record);
      const uint8_t fresh[] = {'n', 'e', 'w'};
      o.CheckErr = CheckReplaceFile(MakeText(path.c_str()), &o.CheckWhy);
      o.WriteErr = ReplaceFile(MakeText(path.c_str()), fresh, 3, &o.WriteWhy);
      return std::string(reinterpret_cast<const char*>(&o), sizeof o);
    });
    ASSERT_EQ(bytes.size(), sizeof(Outcome));
    Outcome o;
    std::memcpy(&o, bytes.data(), sizeof o);

    EXPECT_EQ(o.ReadOk, c.ReadOk);
    EXPECT_EQ(o.ReadWhy, c.Why);
    EXPECT_STREQ(o.Read, c.Read);
    EXPECT_EQ(o.RecordErr, c.ReadOk ? 0 : c.Why != kNone ? 5 : 2);
    EXPECT_EQ(o.WriteErr, c.WriteErr);
    // A refused save names the same rule as the refused read, save for the
    // owner that only a replacement would change.
    const FileRefusal writeWhy = c.WriteErr == 5 && c.ReadOk ? FileRefusal::kOwnerWouldChange : c.Why;
    EXPECT_EQ(o.WriteWhy, writeWhy);
    // The check that decides F2's target foretells the replacement.
    EXPECT_EQ(o.CheckErr, o.WriteErr);
    EXPECT_EQ(o.CheckWhy, o.WriteWhy);

    // What was at the name is still of its kind (a link stays a link).
    if (before != 0) {
      EXPECT_EQ(TypeAt(path), before);
    }
    if (std::string(c.Checked ? c.Checked : "") != "own/victim.txt") {
      EXPECT_EQ(ReadAll(scene.P("own/victim.txt")), "precious");
    }
    if (c.Checked == nullptr) continue;
    struct stat st;
    ASSERT_EQ(::lstat(scene.P(c.Checked).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadAll(scene.P(c.Checked)), c.Contents);
    if (c.Owner != Who::kUnchecked) {
      EXPECT_EQ(st.st_uid, c.Owner == Who::kActor ? actor : kTestOther);
    }
    if (c.Group != kAny) {
      EXPECT_EQ(st.st_gid, c.Group == kActorGroup ? actorGroup : c.Group);
    }
  }
  if (skipped > 0) GTEST_SKIP() << skipped << " cases need root to act as other users";
}

}  // namespace
