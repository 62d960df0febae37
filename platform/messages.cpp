#include "platform/messages.h"

#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <libintl.h>

#include "common/cp895.h"
#include "platform/program_place.h"

namespace {

// Where the catalogs stand: not asked for (lookups give their ids), asked
// for and not yet looked for, bound, or not to be had.
enum class Catalogs : uint8_t { kNotAsked, kAsked, kBound, kNone };
Catalogs gCatalogs = Catalogs::kNotAsked;

// The package's catalogs beside the program, resolved; empty when there
// are none or someone else could plant one there.
std::string CatalogDirectory() {
  const std::string self = SelfDirectory();
  if (self.empty()) return std::string();
  char resolved[PATH_MAX];
  if (::realpath((self + "/../share/locale").c_str(), resolved) == nullptr) return std::string();
  const std::string dir = resolved;
  return NobodyElseMayChange(dir) ? dir : std::string();
}

// Whether the environment may ask for a catalog at all. The locale of the
// messages is the first of LC_ALL, LC_MESSAGES and LANG that is set; in
// the C and POSIX locales the C library looks for none and ignores
// LANGUAGE, and the C.UTF-8 locale has none of its own, so there only
// LANGUAGE can ask. Where none can, the locale is not even read: a start
// in the C locale costs nothing.
bool LanguageAsked() {
  const char* name = nullptr;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    name = std::getenv(var);
    if (name != nullptr && *name != '\0') break;
    name = nullptr;
  }
  if (name == nullptr) return false;
  const std::string locale = name;
  if (locale == "C" || locale == "POSIX") return false;
  const char* language = std::getenv("LANGUAGE");
  return locale.compare(0, 2, "C.") != 0 || (language != nullptr && *language != '\0');
}

// Binds the domain at the first lookup: a run that says nothing never
// looks for the catalogs.
bool Bound() {
  if (gCatalogs == Catalogs::kAsked) {
    const std::string dir = CatalogDirectory();
    const bool bound = !dir.empty() && ::bindtextdomain(kMessageDomain, dir.c_str()) != nullptr &&
                       ::bind_textdomain_codeset(kMessageDomain, "UTF-8") != nullptr;
    gCatalogs = bound ? Catalogs::kBound : Catalogs::kNone;
  }
  return gCatalogs == Catalogs::kBound;
}

}  // namespace

void StartMessages() {
  gCatalogs = Catalogs::kNone;
  if (!LanguageAsked()) return;
  // Only the messages follow the environment; LC_CTYPE and the rest stay C.
  std::setlocale(LC_MESSAGES, "");
  // strerror's words in UTF-8, whatever LC_CTYPE's (ASCII) codeset is.
  ::bind_textdomain_codeset("libc", "UTF-8");
  gCatalogs = Catalogs::kAsked;
}

const char* Tr(const char* id) {
  if (id == nullptr || *id == '\0' || !Bound()) return id;  // "" would give the catalog's header
  return ::dgettext(kMessageDomain, id);
}

std::string TrCp895String(const char* id) { return Utf8ToCp895String(Tr(id)); }

Text TrCp895(const char* id) { return Utf8ToCp895(Tr(id)); }

const char* TrPlural(const char* singular, const char* plural, unsigned long n) {
  if (!Bound()) return n == 1 ? singular : plural;
  return ::dngettext(kMessageDomain, singular, plural, n);
}
