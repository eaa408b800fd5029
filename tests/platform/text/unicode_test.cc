// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora {
namespace {

// Pins down case mapping, the choice of a locale from the environment, and comparison without
// regard to case. The mapping cases run through one table and cover results that depend on context
// or change the length. The locale test works on the process environment, which it shares with
// other tests in the same run, so it unsets its variables at the end.
TEST(CaseMapping, FullAndLocaleIndependent) {
  struct Case {
    const char* name;
    std::u16string_view in;
    CaseMapping mapping;
    std::u16string_view want;
  };
  const Case cases[] = {
      {"sharp s grows", u"stra\u00DFe", CaseMapping::Upper, u"STRASSE"},
      {"no Turkish dotless i", u"i", CaseMapping::Upper, u"I"},
      {"final sigma in context", u"\u039F\u0394\u039F\u03A3 \u03A3", CaseMapping::Lower, u"\u03BF\u03B4\u03BF\u03C2 \u03C3"},
      {"ligature", u"\uFB01x", CaseMapping::Upper, u"FIX"},
      {"supplementary letters", u"\U00010428", CaseMapping::Upper, u"\U00010400"},
      {"words by blanks only", u"hello wORLD\tfoo-bar it's", CaseMapping::Capitalize, u"Hello World\tFoo-bar It's"},
      {"title case of digraph", u"\u01C6emal", CaseMapping::Capitalize, u"\u01C5emal"},
      {"first character only", u"(hello) 3rd", CaseMapping::Capitalize, u"(hello) 3rd"},
      {"sharp s at a word start", u"\u00DFa", CaseMapping::Capitalize, u"Ssa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string s(c.in);
    // The mapping works in place and may lengthen the string, as when six units become the seven
    // of STRASSE, so each case gets its own copy.
    mapCase(s, c.mapping);
    EXPECT_EQ(s, c.want);
  }
}

TEST(UserLocale, FromEnvironmentInOrder) {
  setenv("LC_ALL", "", 1);
  setenv("LC_COLLATE", "de_DE.UTF-8", 1);
  setenv("LANG", "fr_FR.UTF-8", 1);
  EXPECT_EQ(userLocaleId("LC_COLLATE"), "de_DE");
  EXPECT_EQ(userLocaleId("LC_TIME"), "fr_FR");
  setenv("LC_ALL", "C.UTF-8", 1);
  // LC_COLLATE still holds the German locale here, so the changed answer shows that LC_ALL is
  // consulted first.
  EXPECT_EQ(userLocaleId("LC_COLLATE"), "");
  unsetenv("LC_ALL");
  unsetenv("LC_COLLATE");
  unsetenv("LANG");
}

TEST(Compare, IgnoresCaseNotAccents) {
  EXPECT_EQ(compareLocalizedCaseInsensitive(u"apple", u"APPLE"), 0);
  EXPECT_EQ(compareLocalizedCaseInsensitive(u"a", u"B"), -1);
  EXPECT_EQ(compareLocalizedCaseInsensitive(u"b", u"A"), 1);
  EXPECT_NE(compareLocalizedCaseInsensitive(u"e", u"\u00E9"), 0);
}

}  // namespace
}  // namespace quillora
