// Texts in the user's language: in the C locale every text is its id, the
// design's CP895 bytes among them; in the tests' own locale the English and
// Czech catalogs beside the test program answer, in UTF-8 and as CP895.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "common/cp895.h"
#include "platform/messages.h"
#include "tests/support/test_locale.h"

namespace {

std::string Str(const Text& t) { return std::string(reinterpret_cast<const char*>(t.Chars), t.Len); }

// The language's environment in this process while it lasts, the messages
// bound to it; afterwards none of it, and the C locale's messages.
class InLanguage {
 public:
  explicit InLanguage(const std::string& language) {
    for (const std::string& e : LanguageEnv(language)) {
      const size_t eq = e.find('=');
      ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    StartMessages();
  }
  ~InLanguage() {
    for (const char* name : {"LOCPATH", "LC_ALL", "LANGUAGE"}) ::unsetenv(name);
    std::setlocale(LC_MESSAGES, "C");
    StartMessages();
  }
};

TEST(Messages, EachLanguageAnswersAndTheCLocaleGivesTheIdsByteForByte) {
  std::string why;
  if (TestLocalePath(why).empty()) GTEST_SKIP() << why;
  // The design's text as its CP895 bytes, which the UTF-8 id must give back.
  const std::string noTmpCp895 = "Prom\x88nn\xA0 TMP nezn\xA0ma, nahrazeno 'C:\\TEMP'";
  const char* const noTmp = "Proměnná TMP neznáma, nahrazeno 'C:\\TEMP'";
  const char* const small = "Prilis mala obrazovka, redukuji VSize";
  const char* const closed = "The terminal has closed.";
  struct Case {
    const char* Language;
    std::string NoTmp;    // CP895
    std::string Small;    // CP895
    std::string Closed;   // UTF-8
    const char* Items[3]; // the forms for 1, 3 and 5
  } cases[] = {
      {"C", noTmpCp895, small, closed, {"Item", "Items", "Items"}},
      {"en", "Variable TMP is not set, using 'C:\\TEMP' instead", "Screen too small: showing fewer Items", closed,
       {"Item", "Items", "Items"}},
      {"cs", Utf8ToCp895String("Proměnná TMP neznámá, nahrazeno 'C:\\TEMP'"),
       Utf8ToCp895String("Příliš malá obrazovka, zmenšuji VSize"), "Terminál se zavřel.",
       {"položka", "položky", "položek"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Language);
    InLanguage language(c.Language);
    EXPECT_EQ(Str(TrCp895(noTmp)), c.NoTmp);
    EXPECT_EQ(TrCp895String(noTmp), c.NoTmp);
    EXPECT_EQ(Str(TrCp895(small)), c.Small);
    EXPECT_STREQ(Tr(closed), c.Closed.c_str());
    EXPECT_STREQ(TrPlural("Item", "Items", 1), c.Items[0]);
    EXPECT_STREQ(TrPlural("Item", "Items", 3), c.Items[1]);
    EXPECT_STREQ(TrPlural("Item", "Items", 5), c.Items[2]);
    // No catalog holds these: the id comes back, and "" is never the
    // catalog's header.
    EXPECT_STREQ(Tr("no such text in any catalog"), "no such text in any catalog");
    EXPECT_STREQ(Tr(""), "");
  }
}

}  // namespace
