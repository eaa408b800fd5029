// SPDX-License-Identifier: Apache-2.0
#include "quillora/text/utf8.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

// Results may differ in length from the input: ß becomes two letters in upper case, and the
// ligature ﬁ opens into FI or Fi. U+01C6 has a title form of its own, so capitalizing it differs
// from uppercasing.
TEST(TextUtf8, CaseAndTrimmingOnUtf8) {
  struct Case {
    std::string_view in, upper, lower, capitalized, trimmed;
  } cases[] = {
      {"", "", "", "", ""},
      {"Straße ﬁsh", "STRASSE FISH", "straße ﬁsh", "Straße Fish", "Straße ﬁsh"},
      {"  ǆemal \xF0\x9F\x98\x80\t\n", "  ǄEMAL \xF0\x9F\x98\x80\t\n", "  ǆemal \xF0\x9F\x98\x80\t\n",
       "  ǅemal \xF0\x9F\x98\x80\t\n", "ǆemal \xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(uppercaseString(c.in), c.upper);
    EXPECT_EQ(lowercaseString(c.in), c.lower);
    EXPECT_EQ(capitalizedString(c.in), c.capitalized);
    EXPECT_EQ(stringByTrimmingWhiteSpaces(c.in), c.trimmed);
  }
  // E2 82 begins a three-byte sequence whose last byte is absent.
  EXPECT_THROW((void)uppercaseString("ab\xE2\x82"), InvalidUtf8);
}

}  // namespace
}  // namespace quillora
