// The installed package: `cmake --install` of this build into a temporary
// prefix, the installed wendix run in a pseudo-terminal (the example menu
// shows, an Item runs, the menu comes back, Quit ends with 0), the manual
// pages rendered without a warning, and the .deb and .tar.gz that cpack
// makes, with the programs, the example menu and the manual pages in them;
// the message catalogs beside the programs, which speak them only while
// nobody else may change them.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "tests/support/bounded_run.h"
#include "tests/support/pty_session.h"
#include "tests/support/test_files.h"
#include "tests/support/test_locale.h"

namespace {

const char* const kPrograms[] = {"wendix", "kesto", "grallo", "wendix-menu", "menublock-dump"};
const char* const kExamples[] = {"standard.cfg", "cesky.cfg", "menu.hlp"};
const char* const kShellFiles[] = {"wendix.bash", "wendix.zsh", "wendix.fish"};
const char* const kManPages[] = {"man1/wendix.1", "man1/kesto.1", "man1/grallo.1",
                                 "man1/wendix-menu.1", "man5/wendix-menu.5"};
const char* const kCatalogs[] = {"locale/en/LC_MESSAGES/wendix.mo", "locale/cs/LC_MESSAGES/wendix.mo"};

// Runs a shell command; its exit code, with standard output and standard
// error together in `output`.
int Shell(const std::string& command, std::string& output) {
  output.clear();
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return -1;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
  int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool IsFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Tmp.Path.empty());
    Prefix = Tmp.Path + "/prefix";
    std::string out;
    ASSERT_EQ(Shell("'" MENU_CMAKE "' --install '" MENU_BUILD_DIR "' --prefix '" + Prefix + "'", out), 0)
        << out;
  }
  TempDir Tmp{"wendix-install"};
  std::string Prefix;
};

TEST_F(InstallTest, TheInstalledWendixShowsTheExampleMenuRunsAnItemAndQuits) {
  for (const char* p : kPrograms) EXPECT_TRUE(IsFile(Prefix + "/bin/" + p)) << p;
  for (const char* e : kExamples) EXPECT_TRUE(IsFile(Prefix + "/share/wendix/menu/" + e)) << e;
  for (const char* f : kShellFiles) EXPECT_TRUE(IsFile(Prefix + "/share/wendix/shell/" + f)) << f;
  for (const char* m : kManPages) EXPECT_TRUE(IsFile(Prefix + "/share/man/" + m)) << m;
  EXPECT_TRUE(IsFile(Prefix + "/share/doc/wendix/menu-format.md"));
  for (const char* c : kCatalogs) EXPECT_TRUE(IsFile(Prefix + "/share/" + c)) << c;

  PtySession s;
  ASSERT_TRUE(s.Start({Prefix + "/bin/wendix"}, 25, 80,
                      MenuTestEnv({"XDG_CONFIG_HOME=" + Tmp.Path + "/config", "HOME=" + Tmp.Path})));
  // The example menu, from the per-user copy of the installed one.
  ASSERT_TRUE(s.WaitForText("ls -la", 5000)) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Quit", 5000)) << s.ScreenText();
  EXPECT_TRUE(IsFile(Tmp.Path + "/config/wendix/menu.cfg"));
  s.SendKeys("\r");  // Item 1: ls -la ~, which lists the per-user place
  ASSERT_TRUE(s.WaitFor(
      [&] {
        const size_t listed = s.Output().find("config");
        return listed != std::string::npos && s.Output().rfind("Quit") > listed;
      },
      5000))
      << s.ScreenText();
  s.SendKeys("\x1bq");  // Alt+Q: Quit
  ExpectCleanExit(s);
}

// The installed programs find the installed catalogs (the build's are
// no part of the installed tree); a catalog directory that others may
// write is not taken, and the texts are the code's own.
TEST_F(InstallTest, TheInstalledProgramsSpeakTheInstalledCatalogs) {
  const std::vector<std::string> czech = LanguageEnv("cs");
  if (czech.empty()) {
    std::string why;
    TestLocalePath(why);
    GTEST_SKIP() << why;
  }
  BoundedRun help;
  help.Argv = {Prefix + "/bin/wendix-menu", "--help"};
  help.Env = czech;
  EXPECT_EQ(RunBounded(help).Out.rfind("Použití: wendix-menu PŘÍKAZ", 0), 0u);
  const std::string locale = Prefix + "/share/locale";
  ASSERT_EQ(::chmod(locale.c_str(), 0777), 0);
  EXPECT_EQ(RunBounded(help).Out.rfind("Usage: wendix-menu COMMAND", 0), 0u);
}

TEST_F(InstallTest, TheManualPagesRenderWithoutWarnings) {
  for (const char* m : kManPages) {
    SCOPED_TRACE(m);
    const std::string page = Prefix + "/share/man/" + m;
    std::string out;
    EXPECT_EQ(Shell("MANWIDTH=80 man --warnings -l '" + page + "' 2>&1 >/dev/null", out), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(Shell("LC_ALL=C MANWIDTH=80 man --warnings -l '" + page + "' 2>&1 >/dev/null", out), 0);
    EXPECT_EQ(out, "") << "in an ASCII locale";
    EXPECT_EQ(Shell("groff -ww -z -man '" + page + "'", out), 0);
    EXPECT_EQ(out, "");
  }
}

TEST_F(InstallTest, CpackMakesADebWithItsDependsAndATarball) {
  const std::string dir = Tmp.Path + "/packages";
  std::string out;
  ASSERT_EQ(Shell("'" MENU_CPACK "' -G 'DEB;TGZ' --config '" MENU_BUILD_DIR "/CPackConfig.cmake' -B '" +
                      dir + "'",
                  out),
            0)
      << out;
  std::string deb;
  ASSERT_EQ(Shell("ls '" + dir + "'/*.deb", deb), 0) << deb;
  deb = deb.substr(0, deb.find('\n'));
  std::string listing;
  ASSERT_EQ(Shell("dpkg-deb -c '" + deb + "'", listing), 0) << listing;
  for (const char* p : kPrograms) EXPECT_NE(listing.find(std::string("./usr/bin/") + p + "\n"), std::string::npos) << p;
  for (const char* e : kExamples) {
    EXPECT_NE(listing.find(std::string("./usr/share/wendix/menu/") + e + "\n"), std::string::npos) << e;
  }
  for (const char* f : kShellFiles) {
    EXPECT_NE(listing.find(std::string("./usr/share/wendix/shell/") + f + "\n"), std::string::npos) << f;
  }
  for (const char* m : kManPages) {
    EXPECT_NE(listing.find(std::string("./usr/share/man/") + m + "\n"), std::string::npos) << m;
  }
  for (const char* c : kCatalogs) {
    EXPECT_NE(listing.find(std::string("./usr/share/") + c + "\n"), std::string::npos) << c;
  }
  std::string depends;
  ASSERT_EQ(Shell("dpkg-deb -f '" + deb + "' Depends", depends), 0) << depends;
  EXPECT_NE(depends.find("libvterm"), std::string::npos) << depends;
  EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;
  std::string tarball;
  ASSERT_EQ(Shell("tar -tzf '" + dir + "'/wendix-" MENU_VERSION "-*.tar.gz", tarball), 0) << tarball;
  EXPECT_NE(tarball.find("/bin/wendix\n"), std::string::npos) << tarball;
  EXPECT_NE(tarball.find("/share/wendix/menu/standard.cfg\n"), std::string::npos) << tarball;
}

}  // namespace
