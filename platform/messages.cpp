#include "platform/messages.h"

#include <climits>
#include <clocale>
#include <cstdlib>
#include <libintl.h>

#include "common/cp895.h"
#include "platform/program_place.h"

namespace {

bool gBound = false;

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

}  // namespace

void StartMessages() {
  // Only the messages follow the environment; LC_CTYPE and the rest stay C.
  std::setlocale(LC_MESSAGES, "");
  // strerror's words in UTF-8, whatever LC_CTYPE's (ASCII) codeset is.
  ::bind_textdomain_codeset("libc", "UTF-8");
  const std::string dir = CatalogDirectory();
  gBound = !dir.empty() && ::bindtextdomain(kMessageDomain, dir.c_str()) != nullptr &&
           ::bind_textdomain_codeset(kMessageDomain, "UTF-8") != nullptr;
}

const char* Tr(const char* id) {
  if (!gBound || id == nullptr || *id == '\0') return id;  // "" would give the catalog's header
  return ::dgettext(kMessageDomain, id);
}

std::string TrCp895String(const char* id) { return Utf8ToCp895String(Tr(id)); }

Text TrCp895(const char* id) { return Utf8ToCp895(Tr(id)); }

const char* TrPlural(const char* singular, const char* plural, unsigned long n) {
  if (!gBound) return n == 1 ? singular : plural;
  return ::dngettext(kMessageDomain, singular, plural, n);
}
