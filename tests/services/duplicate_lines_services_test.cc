// SPDX-License-Identifier: Apache-2.0
#include "quillora/services/duplicate_lines_services.h"

#include <gtest/gtest.h>

#include "tests/services/service_fixture.h"

namespace quillora {
namespace {

using testing::ServiceFixture;
using testing::ServiceResult;

// Removal of repeated lines is checked first on the string function itself, in exact and
// case-ignoring mode, and then through the two services that offer it on a pasteboard. Each table
// row holds one input with the result for both modes, so a row whose results differ shows exactly
// what ignoring case changes. A larger generated input checks order and completeness over many
// repeats.
TEST(RemoveDuplicateLines, FirstOfEqualLinesStays) {
  struct Case {
    const char* what;
    std::u16string_view in, exact, ignoringCase;
  } cases[] = {
      {"later copies go", u"a\nb\na\nc\nb\n", u"a\nb\nc\n", u"a\nb\nc\n"},
      {"compared without terminators; the kept line keeps its own", u"a\r\nb\ra\na", u"a\r\nb\r", u"a\r\nb\r"},
      {"a last line without terminator is a copy too", u"x\ny\nx", u"x\ny\n", u"x\ny\n"},
      {"a kept last line without terminator", u"x\nx\ny", u"x\ny", u"x\ny"},
      {"empty lines are equal lines", u"a\n\nb\n\n\n", u"a\n\nb\n", u"a\n\nb\n"},
      {"case: ASCII", u"Apple\napple\nAPPLE\n", u"Apple\napple\nAPPLE\n", u"Apple\n"},
      {"case: full folding at equal length", u"\u00C9t\u00E9\n\u00E9T\u00C9\n", u"\u00C9t\u00E9\n\u00E9T\u00C9\n",
       u"\u00C9t\u00E9\n"},
      {"case: U+1E9E and U+00DF fold alike", u"\u1E9Ea\n\u00DFA\n", u"\u1E9Ea\n\u00DFA\n", u"\u1E9Ea\n"},
      {"case: a folding of another length is another line", u"stra\u00DFe\nSTRASSE\n", u"stra\u00DFe\nSTRASSE\n",
       u"stra\u00DFe\nSTRASSE\n"},
      {"case: a ligature folds to letters", u"\uFB00i\nf\uFB01\n", u"\uFB00i\nf\uFB01\n", u"\uFB00i\n"},
      {"diacritics count", u"e\n\u00E9\n", u"e\n\u00E9\n", u"e\n\u00E9\n"},
      {"lone surrogates", u"\xD800x\n\xD800X\n\xD800x\n", u"\xD800x\n\xD800X\n", u"\xD800x\n"},
      {"one line", u"a", u"a", u"a"},
      {"empty", u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(stringByRemovingDuplicateLines(c.in, LineSameness::Exact), c.exact);
    EXPECT_EQ(stringByRemovingDuplicateLines(c.in, LineSameness::IgnoringCase), c.ignoringCase);
  }
}

// Many lines that share a hash bucket's neighbourhood and many that repeat:
// every distinct line once, in the order of its first place.
TEST(RemoveDuplicateLines, ManyLines) {
  std::u16string in, want;
  for (int i = 0; i < 20000; ++i) {
    std::u16string line = u"line " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                          std::u16string(static_cast<std::size_t>(i % 7), u'x') + u"\n";
    in += line;
    // The letter repeats every 26 lines and the number of x every 7. As 26 and 7 share no factor,
    // the pair first repeats after 182 lines, so the first 182 are all the distinct lines, already
    // in the order wanted.
    if (i < 26 * 7) want += line;
  }
  EXPECT_EQ(stringByRemovingDuplicateLines(in, LineSameness::Exact), want);
}

using DuplicateLinesServices = ServiceFixture;

TEST_F(DuplicateLinesServices, PlainOut) {
  expectPlainResult("doRemoveDuplicateLinesService", u"b\na\nb\nA\n", u"b\na\nA\n");
  // "A" goes because "a" came first: the spelling that stays is that of the earliest line.
  expectPlainResult("doRemoveDuplicateLinesIgnoringCaseService", u"b\na\nb\nA\n", u"b\na\n");
  // The second line has no terminator yet equals the first, so it goes and the first keeps its
  // feed. The answer to a styled selection is plain text only.
  ServiceResult styled = runStyled("doRemoveDuplicateLinesService", testing::styledText(u"x y\nx y"));
  EXPECT_EQ(styled.types, testing::plainOnly());
  EXPECT_EQ(styled.plain, u"x y\n");
  for (const char* handler : {"doRemoveDuplicateLinesService", "doRemoveDuplicateLinesIgnoringCaseService"})
    expectFailureWithoutText(handler, u"Error: Couldn't remove duplicate lines of string.");
}

}  // namespace
}  // namespace quillora
