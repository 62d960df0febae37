// The per-user directories by what their names lead to: a link to the
// user's own private directory serves, anything else is refused with the
// check that failed.
#include "controller/user_config_dir.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "controller/menu_environment.h"
#include "tests/support/test_files.h"

namespace {

// The chmod is needed because mkdir's mode is cut by the umask: with 022, a wanted 0777 would come
// out as 0755 and the directory others can write would not be one. A failed ASSERT leaves only
// this helper, so the caller runs on with the failure recorded.
void MakeDir(const std::string& path, mode_t mode) {
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// The target is stored as given and need not exist, which lets a case build a link that leads
// nowhere.
void MakeLink(const std::string& target, const std::string& path) {
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
}

TEST(PrepareUserConfigDir, ChecksWhatTheNamesLeadTo) {
  struct Case {
    const char* Name;
    bool NeedsRoot;  // a directory of another user's
    // A plain function pointer, so the lambdas capture nothing and get the base as their argument.
    void (*Setup)(const std::string& base);
    const char* Xdg;      // XDG_CONFIG_HOME, under base
    const char* Dir;      // the directory given back, under base; nullptr: refused
    const char* Problem;  // the refusal, with "@" for base
  } cases[] = {
      {"a plain directory", false, [](const std::string& b) { MakeDir(b + "/cfg", 0700); }, "/cfg",
       "/cfg/wendix", ""},
      {"XDG_CONFIG_HOME a link to the user's private directory", false,
       [](const std::string& b) {
         MakeDir(b + "/real", 0700);
         MakeLink(b + "/real", b + "/xdg");
       },
       "/xdg", "/real/wendix", ""},
      {"wendix a link to the user's private directory", false,
       [](const std::string& b) {
         MakeDir(b + "/cfg", 0700);
         MakeDir(b + "/kept", 0700);
         // A relative target counts from the directory that holds the link: ../kept seen from cfg
         // is kept under the base.
         MakeLink("../kept", b + "/cfg/wendix");
       },
       "/cfg", "/kept", ""},
      {"a link to another user's directory", true,
       [](const std::string& b) {
         MakeDir(b + "/theirs", 0700);
         // Giving a directory away takes root, hence NeedsRoot on this case.
         ASSERT_EQ(::chown((b + "/theirs").c_str(), kTestOther, kTestOther), 0);
         MakeLink(b + "/theirs", b + "/xdg");
       },
       "/xdg", nullptr, "@/xdg (a link to @/theirs) belongs to another user"},
      {"wendix a link to a directory others can write", false,
       [](const std::string& b) {
         MakeDir(b + "/cfg", 0700);
         MakeDir(b + "/open", 0777);
         MakeLink(b + "/open", b + "/cfg/wendix");
       },
       "/cfg", nullptr, "@/cfg/wendix (a link to @/open) can be written by other users"},
      {"wendix a link to a file", false,
       [](const std::string& b) {
         MakeDir(b + "/cfg", 0700);
         ASSERT_EQ(std::system(("touch '" + b + "/file'").c_str()), 0);
         MakeLink(b + "/file", b + "/cfg/wendix");
       },
       "/cfg", nullptr, "@/cfg/wendix (a link to @/file) is not a directory"},
      {"wendix a link that leads nowhere", false,
       [](const std::string& b) {
         MakeDir(b + "/cfg", 0700);
         MakeLink(b + "/none", b + "/cfg/wendix");
       },
       "/cfg", nullptr, "cannot look at @/cfg/wendix: No such file or directory"},
  };
  int skipped = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.NeedsRoot && !RunningAsRoot()) {
      // Counted rather than skipped here, since GTEST_SKIP returns from the whole test and the
      // cases after this one would not run.
      ++skipped;
      continue;
    }
    TempDir temp("user-config");
    char real[PATH_MAX];
    // The directory given back is compared as a resolved path, so the base must be free of links
    // too, even where the temporary directory is reached through one.
    ASSERT_NE(::realpath(temp.Path.c_str(), real), nullptr);
    const std::string base = real;
    c.Setup(base);
    std::string dir, problem;
    const bool ok = PrepareUserConfigDir({"XDG_CONFIG_HOME=" + base + c.Xdg}, dir, problem);
    EXPECT_EQ(ok, c.Dir != nullptr) << problem;
    if (ok) {
      EXPECT_EQ(dir, base + c.Dir);
      struct stat st;
      // lstat does not follow a link, so this also proves that the path given back is the
      // directory itself. In the first case wendix did not exist before the call, so it must have
      // been made with mode 0700.
      ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, 0700u);
    } else {
      std::string want = c.Problem;
      // The search goes on behind the inserted base, so an @ within the base is not replaced
      // again. With base /tmp/u, "@/xdg (a link to @/theirs)" becomes "/tmp/u/xdg (a link to
      // /tmp/u/theirs)".
      for (size_t at = want.find('@'); at != std::string::npos; at = want.find('@', at + base.size())) {
        want.replace(at, 1, base);
      }
      EXPECT_EQ(problem, want);
    }
  }
  if (skipped > 0) GTEST_SKIP() << skipped << " cases need root to act as another user";
}

// The menu folder inside the per-user place may be a link to the user's own
// private directory too; it comes back resolved.
TEST(PrepareUserMenuDir, ALinkToAPrivateDirectoryServes) {
  TempDir temp("user-config");
  char real[PATH_MAX];
  ASSERT_NE(::realpath(temp.Path.c_str(), real), nullptr);
  const std::string base = real;
  MakeDir(base + "/menus", 0700);
  MakeLink(base + "/menus", base + "/menu");
  std::string dir, problem;
  EXPECT_TRUE(PrepareUserMenuDir(base, "", {}, dir, problem)) << problem;
  // The link's target menus is expected, not the name menu that led to it.
  EXPECT_EQ(dir, base + "/menus");
}

}  // namespace
