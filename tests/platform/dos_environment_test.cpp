// The environment as a DOS block holds it.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos_environment.h"

namespace {

// Checks how SetDosEnvironment turns a null-terminated list of strings into the entries
// DosEnvironment returns.
std::string Str(const Text& t) { return std::string(reinterpret_cast<const char*>(t.Chars), t.Len); }

TEST(DosEnvironment, NamesInCapitalsFirstWinsValuesInCp895) {
  const char* entries[] = {"MenuCfg=/a", "MENUCFG=/b", "=odd", "noequals", "Tmp=Adresář", "x=",
                           nullptr};
  SetDosEnvironment(entries);
  size_t count = 0;
  const DosEnvEntry* env = DosEnvironment(count);
  // Six strings leave three entries: MENUCFG repeats MenuCfg once capitalised, "=odd" has no name
  // and "noequals" no equals sign, while "x=" stays with an empty value.
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(Str(env[0].Name), "MENUCFG");
  EXPECT_EQ(Str(env[0].Value), "/a");
  EXPECT_EQ(Str(env[1].Name), "TMP");
  EXPECT_EQ(Str(env[1].Value), "Adres\xA0\xA9");
  EXPECT_EQ(Str(env[2].Name), "X");
  EXPECT_EQ(Str(env[2].Value), "");
  SetDosEnvironment(nullptr);
}

}  // namespace
