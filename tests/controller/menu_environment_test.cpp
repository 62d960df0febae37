// The environment kesto and grallo get out of the box: the per-user place,
// made safe and seeded, and the user's settings winning.
#include "controller/menu_environment.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "controller/environment_list.h"
#include "tests/support/test_files.h"

namespace {

TEST(BuildMenuEnvironment, TheUsersSettingsWin) {
  TempDir temp("wendix-env");
  const std::string dir = temp.Path;
  std::string self = MENU_BIN_DIR;  // the examples lie at ../../examples/menu
  const std::string examples = std::string(MENU_SOURCE_DIR) + "/examples/menu";
  const std::string menuDir = dir + "/wendix/menu";
  std::string config = "XDG_CONFIG_HOME=" + dir;
  struct Case {
    std::vector<std::string> Host;
    bool GralloAdded;     // GRALLO set to the per-user menu directory
    bool MenuCfgAdded;
    size_t Entries;       // nothing else is added
  } cases[] = {
      {{config}, true, true, 3},
      {{config, "Grallo=/mine"}, false, true, 3},
      {{config, "wendixdir=/w"}, false, true, 3},
      {{config, "GRALLO="}, true, true, 3},  // empty counts as unset (and is replaced)
      {{config, "MenuCfg=/my.cfg"}, true, false, 3},
      {{config, "TMP=/tmp"}, true, false, 3},
      {{config, "TMP=/tmp", "Grallo=/mine"}, false, false, 3},
  };
  for (const Case& c : cases) {
    std::vector<std::string> env;
    std::string problem;
    ASSERT_TRUE(BuildMenuEnvironment(c.Host, self, env, problem)) << problem;
    EXPECT_EQ(env.size(), c.Entries);
    std::string value;
    bool grallo = FindEnvEntry(env, "GRALLO", value) && value == menuDir;
    EXPECT_EQ(grallo, c.GralloAdded) << value;
    bool added = FindEnvEntry(env, "MENUCFG", value) && value == dir + "/wendix/menu.cfg";
    EXPECT_EQ(added, c.MenuCfgAdded) << value;
  }
  for (const char* d : {"/wendix", "/wendix/menu"}) {
    struct stat st;
    ASSERT_EQ(::stat((dir + d).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
  }
  // Seeded with copies of the example menu and its help screen.
  for (const char* name : {"/standard.cfg", "/menu.hlp"}) {
    EXPECT_EQ(ReadAll(menuDir + name), ReadAll(examples + name)) << name;
    EXPECT_FALSE(ReadAll(menuDir + name).empty()) << name;
  }
  // The user's own files are never replaced, and a link at a seed's name is
  // not written through; what is missing is copied again.
  std::ofstream(menuDir + "/standard.cfg", std::ios::trunc) << "mine";
  ASSERT_EQ(::unlink((menuDir + "/menu.hlp").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "/elsewhere").c_str(), (menuDir + "/menu.hlp").c_str()), 0);
  std::vector<std::string> env;
  std::string problem;
  ASSERT_TRUE(BuildMenuEnvironment({config}, self, env, problem)) << problem;
  EXPECT_EQ(ReadAll(menuDir + "/standard.cfg"), "mine");
  struct stat st;
  EXPECT_NE(::stat((dir + "/elsewhere").c_str(), &st), 0);
  ASSERT_EQ(::unlink((menuDir + "/menu.hlp").c_str()), 0);
  ASSERT_TRUE(BuildMenuEnvironment({config}, self, env, problem)) << problem;
  EXPECT_EQ(ReadAll(menuDir + "/menu.hlp"), ReadAll(examples + "/menu.hlp"));

  // A menu directory others may write is refused, and so is a link planted
  // in place of the per-user directory.
  ASSERT_EQ(::chmod(menuDir.c_str(), 0777), 0);
  EXPECT_FALSE(BuildMenuEnvironment({config}, self, env, problem));
  EXPECT_NE(problem.find("can be written by other users; set Grallo"), std::string::npos) << problem;
  EXPECT_TRUE(BuildMenuEnvironment({config, "Grallo=/mine"}, self, env, problem)) << problem;
  ASSERT_EQ(std::system(("rm -rf '" + dir + "/wendix'").c_str()), 0);
  ASSERT_EQ(::symlink("/tmp", (dir + "/wendix").c_str()), 0);
  EXPECT_FALSE(BuildMenuEnvironment({config}, self, env, problem));
  EXPECT_NE(problem.find("wendix (a link to /tmp) can be written by other users"), std::string::npos)
      << problem;
}

// At first use the per-user menu.cfg is the menu directory's standard.cfg,
// so that F2 and an editor find the file the menu came from; a menu.cfg
// there is the user's, and a menu directory of the user's own is left to
// its standard.cfg.
TEST(BuildMenuEnvironment, FirstUseCopiesTheMenuToMenuCfg) {
  TempDir temp("wendix-first");
  const std::string config = "XDG_CONFIG_HOME=" + temp.Path;
  const std::string menuCfg = temp.Path + "/wendix/menu.cfg";
  const std::string examples = std::string(MENU_SOURCE_DIR) + "/examples/menu";
  std::vector<std::string> env;
  std::string problem;

  ASSERT_TRUE(BuildMenuEnvironment({config, "Grallo=/mine"}, MENU_BIN_DIR, env, problem)) << problem;
  EXPECT_EQ(ReadAll(menuCfg), "");
  ASSERT_TRUE(BuildMenuEnvironment({config}, MENU_BIN_DIR, env, problem)) << problem;
  EXPECT_EQ(ReadAll(menuCfg), ReadAll(examples + "/standard.cfg"));
  EXPECT_EQ(ReadAll(temp.Path + "/wendix/menu/cesky.cfg"), ReadAll(examples + "/cesky.cfg"));
  std::ofstream(menuCfg, std::ios::trunc) << "mine";
  ASSERT_TRUE(BuildMenuEnvironment({config}, MENU_BIN_DIR, env, problem)) << problem;
  EXPECT_EQ(ReadAll(menuCfg), "mine");
}


// Where the example menu is taken from, acted out by the user (root, or a
// second uid) with a second user who plants folders where others can write:
//   sticky/          root's, 1777, as /tmp is
//   sticky/pkg/      the user's unpacked package: bin/ (the programs) and
//                    share/wendix/menu/ (its example menu)
//   sticky/co/       the user's checkout: build/bin/, build/CMakeCache.txt,
//                    examples/menu/ with the three example files
// From sticky/pkg/bin, ../../examples/menu is sticky/examples/menu, which
// anyone can make.
struct ExampleScene {
  TempDir Tmp{"example-menu"};
  std::string Root = Tmp.Path;
  uid_t User;
  std::string P(const std::string& rel) const { return Root + "/" + rel; }
  void Dir(const std::string& rel, uid_t owner, mode_t mode = 0755) {
    ::mkdir(P(rel).c_str(), 0700);
    (void)::lchown(P(rel).c_str(), owner, static_cast<gid_t>(-1));
    ::chmod(P(rel).c_str(), mode);
  }
  void File(const std::string& rel, uid_t owner, const std::string& bytes, mode_t mode = 0644) {
    std::ofstream(P(rel), std::ios::binary | std::ios::trunc) << bytes;
    ::chmod(P(rel).c_str(), mode);
    (void)::lchown(P(rel).c_str(), owner, static_cast<gid_t>(-1));
  }
  // A folder of example menus at rel, made by owner.
  void Menus(const std::string& rel, uid_t owner, const std::string& mark) {
    std::string at;
    for (size_t from = 0; from <= rel.size();) {
      size_t slash = rel.find('/', from);
      if (slash == std::string::npos) slash = rel.size();
      at = rel.substr(0, slash);
      struct stat st;
      if (::lstat(P(at).c_str(), &st) != 0) Dir(at, owner);
      from = slash + 1;
    }
    for (const char* name : {"standard.cfg", "cesky.cfg", "menu.hlp"}) File(rel + "/" + name, owner, mark);
  }
  explicit ExampleScene(uid_t user) : User(user) {
    ::chmod(Root.c_str(), 0755);
    Dir("sticky", 0, 01777);
    Dir("sticky/pkg", User);
    Dir("sticky/pkg/bin", User);
    Dir("sticky/co", User);
    Dir("sticky/co/build", User);
    Dir("sticky/co/build/bin", User);
    File("sticky/co/build/CMakeCache.txt", User, "");
  }
};

TEST(FindExampleMenuDir, OnlyThePackagesOrACheckoutNobodyElseMayChange) {
  struct Case {
    const char* Name;
    bool NeedsRoot;
    const char* Self;  // the programs' directory
    void (*Setup)(ExampleScene&);
    const char* Found;  // the directory taken, nullptr for none
  } cases[] = {
      {"the package's own beside a planted folder", true, "sticky/pkg/bin",
       [](ExampleScene& s) {
         s.Menus("sticky/pkg/share/wendix/menu", s.User, "package");
         s.Menus("sticky/examples/menu", kTestOther, "planted");
       },
       "sticky/pkg/share/wendix/menu"},
      {"a planted folder and no package menu", true, "sticky/pkg/bin",
       [](ExampleScene& s) { s.Menus("sticky/examples/menu", kTestOther, "planted"); }, nullptr},
      {"a planted folder beside a planted build tree", true, "sticky/build/bin",
       [](ExampleScene& s) {
         s.Dir("sticky/build", s.User);
         s.Dir("sticky/build/bin", s.User);
         s.File("sticky/build/CMakeCache.txt", s.User, "");
         s.Menus("sticky/examples/menu", kTestOther, "planted");
       },
       nullptr},
      {"the checkout's own", false, "sticky/co/build/bin",
       [](ExampleScene& s) { s.Menus("sticky/co/examples/menu", s.User, "mine"); }, "sticky/co/examples/menu"},
      {"a checkout's menu of another user's", true, "sticky/co/build/bin",
       [](ExampleScene& s) {
         s.Menus("sticky/co/examples/menu", s.User, "mine");
         s.File("sticky/co/examples/menu/cesky.cfg", kTestOther, "planted");
       },
       nullptr},
      {"a checkout's menu folder others may write", false, "sticky/co/build/bin",
       [](ExampleScene& s) {
         s.Menus("sticky/co/examples/menu", s.User, "mine");
         ::chmod(s.P("sticky/co/examples/menu").c_str(), 0775);
       },
       nullptr},
      {"a checkout's menu others may write", false, "sticky/co/build/bin",
       [](ExampleScene& s) {
         s.Menus("sticky/co/examples/menu", s.User, "mine");
         ::chmod(s.P("sticky/co/examples/menu/menu.hlp").c_str(), 0666);
       },
       nullptr},
      {"a checkout others may write", false, "sticky/co/build/bin",
       [](ExampleScene& s) {
         s.Menus("sticky/co/examples/menu", s.User, "mine");
         ::chmod(s.P("sticky/co").c_str(), 0777);
       },
       nullptr},
      {"a link in place of a checkout's menu", false, "sticky/co/build/bin",
       [](ExampleScene& s) {
         s.Menus("sticky/co/examples/menu", s.User, "mine");
         s.Menus("sticky/co/other", s.User, "other");
         ::unlink(s.P("sticky/co/examples/menu/standard.cfg").c_str());
         ::symlink(s.P("sticky/co/other/standard.cfg").c_str(), s.P("sticky/co/examples/menu/standard.cfg").c_str());
       },
       nullptr},
      {"not a build tree", false, "sticky/pkg/bin",
       [](ExampleScene& s) { s.Menus("sticky/examples/menu", s.User, "mine"); }, nullptr},
  };
  int skipped = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.NeedsRoot && !RunningAsRoot()) {
      ++skipped;
      continue;
    }
    const uid_t user = RunningAsRoot() ? kTestUser : ::geteuid();
    ExampleScene scene(user);
    c.Setup(scene);
    const std::string found = RunAsUser(user, static_cast<gid_t>(user), [&] {
      return FindExampleMenuDir(scene.P(c.Self));
    });
    char resolved[PATH_MAX];
    const std::string want =
        c.Found != nullptr && ::realpath(scene.P(c.Found).c_str(), resolved) != nullptr ? resolved : "";
    EXPECT_EQ(found, want);
  }
  if (skipped > 0) GTEST_SKIP() << skipped << " cases need root to act as a second user";
}

}  // namespace
