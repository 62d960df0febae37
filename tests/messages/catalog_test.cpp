// The catalogs against the code: every text the code looks up (the
// template the build extracts from the sources, build/po/wendix.pot) has
// a translated entry in each catalog, no catalog keeps a text the code no
// longer has, each passes msgfmt --check (formats, header, plurals), and
// every translation, as the programs load it, has a form in the menu's code
// page, which the texts of the menu's own ways out are turned into.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/cp895.h"
#include "tests/support/bounded_run.h"
#include "tests/support/test_files.h"

namespace {

const char* const kLanguages[] = {"en", "cs"};
const std::string kTemplate = MENU_BUILD_DIR "/po/wendix.pot";

std::string Catalog(const std::string& lang) { return MENU_SOURCE_DIR "/po/" + lang + ".po"; }
std::string Compiled(const std::string& lang) {
  return MENU_BUILD_DIR "/share/locale/" + lang + "/LC_MESSAGES/wendix.mo";
}

BoundedOutcome RunTool(std::vector<std::string> argv) {
  BoundedRun run;
  run.Argv = std::move(argv);
  return RunBounded(run);
}

// The count before `word` in msgfmt's statistics ("170 translated
// messages, 2 fuzzy translations, 3 untranslated messages."); 0 when the
// line names none.
int Count(const std::string& statistics, const std::string& word) {
  const size_t at = statistics.find(" " + word);
  if (at == std::string::npos) return 0;
  size_t from = at;
  while (from > 0 && statistics[from - 1] >= '0' && statistics[from - 1] <= '9') --from;
  return std::stoi(statistics.substr(from, at - from));
}

TEST(Catalogs, EachHoldsEveryTextOfTheCodeTranslatedAndNoOther) {
  ASSERT_FALSE(ReadAll(kTemplate).empty()) << "the build extracts the template: " << kTemplate;
  for (const char* lang : kLanguages) {
    SCOPED_TRACE(lang);
    const BoundedOutcome check = RunTool({MENU_MSGFMT, "--check", "--statistics", "-o", "/dev/null", Catalog(lang)});
    ASSERT_TRUE(check.Ended);
    EXPECT_EQ(check.ExitCode, 0) << check.Err;
    EXPECT_GT(Count(check.Err, "translated"), 0) << check.Err;
    EXPECT_EQ(Count(check.Err, "untranslated"), 0) << check.Err;
    EXPECT_EQ(Count(check.Err, "fuzzy"), 0) << check.Err;
    // Every text of the template has a translated entry in the catalog...
    const BoundedOutcome all = RunTool({MENU_MSGCMP, Catalog(lang), kTemplate});
    EXPECT_EQ(all.ExitCode, 0) << all.Err;
    // ... and every entry of the catalog is a text of the template.
    const BoundedOutcome only = RunTool({MENU_MSGCMP, "--use-untranslated", kTemplate, Catalog(lang)});
    EXPECT_EQ(only.ExitCode, 0) << only.Err;
  }
}

// The translations of a compiled catalog (the .mo file the programs map):
// each entry's text, every plural form of it one after the other.
std::vector<std::pair<std::string, std::string>> Translations(const std::string& mo) {
  std::vector<std::pair<std::string, std::string>> entries;
  auto word = [&](size_t at) -> uint32_t {
    uint32_t w = 0;
    if (at + 4 <= mo.size()) std::memcpy(&w, mo.data() + at, 4);
    return w;
  };
  if (mo.size() < 20 || word(0) != 0x950412deu) return entries;
  const uint32_t n = word(8), ids = word(12), texts = word(16);
  auto string = [&](uint32_t table, uint32_t i) {
    const uint32_t length = word(table + 8 * i), offset = word(table + 8 * i + 4);
    return offset + static_cast<size_t>(length) <= mo.size() ? mo.substr(offset, length) : std::string();
  };
  for (uint32_t i = 0; i < n; ++i) entries.emplace_back(string(ids, i), string(texts, i));
  return entries;
}

TEST(Catalogs, EveryTranslationHasAFormInCp895) {
  for (const char* lang : kLanguages) {
    SCOPED_TRACE(lang);
    const auto entries = Translations(ReadAll(Compiled(lang)));
    ASSERT_FALSE(entries.empty()) << Compiled(lang);
    for (const auto& e : entries) {
      if (e.first.empty()) continue;  // the header
      const uint8_t* s = reinterpret_cast<const uint8_t*>(e.second.data());
      for (size_t i = 0; i < e.second.size();) {
        char32_t u = 0;
        const size_t used = DecodeUtf8(s + i, e.second.size() - i, u);
        uint8_t code = 0;
        EXPECT_TRUE(used > 0 && u != 0xFFFD && UnicodeToCp895(u, code))
            << "U+" << std::hex << static_cast<unsigned>(u) << " in the text of \"" << e.first << "\"";
        i += used > 0 ? used : e.second.size();
      }
    }
  }
}

}  // namespace
