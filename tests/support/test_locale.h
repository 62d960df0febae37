// The languages the tests speak to the programs in. A fresh machine has
// only the C locales, and glibc looks for no catalog in the C locale
// (LANGUAGE is ignored there), so the tests make a UTF-8 locale of their
// own: en_US.UTF-8 compiled by localedef into a temporary LOCPATH, once
// per test program.
#pragma once
#include <string>
#include <vector>

// The LOCPATH directory that holds en_US.UTF-8, or "" when it cannot be
// made (localedef, package libc-bin, or the locale sources, package
// locales, missing), with the reason in why.
const std::string& TestLocalePath(std::string& why);

// The environment entries ("NAME=value") that ask the programs for a
// language: "C" the C locale (with LANGUAGE=cs, which it ignores); "en" or
// "cs" the made locale with LANGUAGE naming the catalog. Empty when the
// locale cannot be made (TestLocalePath says why).
std::vector<std::string> LanguageEnv(const std::string& language);
