#include "tests/support/test_locale.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/bounded_run.h"
#include "tests/support/test_files.h"

namespace {

constexpr char kLocale[] = "en_US.UTF-8";

// The program name found on PATH, else "".
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t from = 0;
  while (from <= dirs.size()) {
    size_t colon = dirs.find(':', from);
    if (colon == std::string::npos) colon = dirs.size();
    const std::string candidate = dirs.substr(from, colon - from) + "/" + name;
    if (colon > from && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    from = colon + 1;
  }
  return std::string();
}

}  // namespace

const std::string& TestLocalePath(std::string& why) {
  static TempDir dir("test-locale");  // lasts the test program
  static std::string made;
  static std::string reason;
  static bool tried = false;
  if (!tried) {
    tried = true;
    const std::string localedef = OnPath("localedef");
    struct stat st;
    if (localedef.empty()) {
      reason = "no localedef (package libc-bin) to make the en_US.UTF-8 locale with";
    } else if (::stat("/usr/share/i18n/locales/en_US", &st) != 0) {
      reason = "no locale sources in /usr/share/i18n/locales (package locales) to make en_US.UTF-8 of";
    } else if (dir.Path.empty()) {
      reason = "no temporary directory for the locale";
    } else {
      BoundedRun run;
      run.Argv = {localedef, "-i", "en_US", "-f", "UTF-8", dir.Path + "/" + kLocale};
      const BoundedOutcome out = RunBounded(run);
      if (out.Ended && out.ExitCode == 0 && ::stat((dir.Path + "/" + kLocale + "/LC_MESSAGES").c_str(), &st) == 0) {
        made = dir.Path;
      } else {
        reason = "localedef could not make en_US.UTF-8: " + out.Err;
      }
    }
  }
  why = reason;
  return made;
}

std::vector<std::string> LanguageEnv(const std::string& language) {
  if (language == "C") return {"LC_ALL=C", "LANGUAGE=cs"};
  std::string why;
  const std::string& path = TestLocalePath(why);
  if (path.empty()) return {};
  return {"LOCPATH=" + path, std::string("LC_ALL=") + kLocale, "LANGUAGE=" + language};
}
