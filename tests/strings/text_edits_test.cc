// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/text_edits.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

// Edits work in place and answer with a count or a bool, so the tests check both the answer and
// the string left behind.
TEST(DeleteString, Occurrences) {
  struct Case {
    const char* name;
    std::u16string_view text, target, want;
    std::size_t count;
  };
  // In "aaa" the match at 0 uses units 0 and 1, and the single unit left cannot match "aa", so the
  // count is 1. An empty target counts as absent.
  const Case cases[] = {
      {"two", u"xabyab", u"ab", u"xy", 2},
      {"exact units", u"xAByab", u"ab", u"xABy", 1},
      {"no overlap", u"aaa", u"aa", u"a", 1},
      {"empty receiver", u"", u"a", u"", 0},
      {"empty target", u"abc", u"", u"abc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string s(c.text);
    EXPECT_EQ(deleteString(s, c.target), c.count);
    EXPECT_EQ(s, c.want);
  }
}

TEST(TextEdits, PositionsInsideAndOutside) {
  std::u16string s = u"ab";
  // {1, 3} takes "ell" out of "hello". {5, 0} is empty but lies at the end, so it succeeds; {4, 2}
  // would end at 6 in a text of 5.
  EXPECT_TRUE(appendSubstring(s, u"hello", {1, 3}));
  EXPECT_EQ(s, u"abell");
  EXPECT_TRUE(appendSubstring(s, u"hello", {5, 0}));
  EXPECT_FALSE(appendSubstring(s, u"hello", {4, 2})) << "past the end";
  EXPECT_FALSE(appendSubstring(s, u"hello", {kNotFound, 1}));
  EXPECT_EQ(s, u"abell");

  EXPECT_TRUE(removeCharacterAtIndex(s, 0));
  EXPECT_FALSE(removeCharacterAtIndex(s, 4));
  EXPECT_EQ(s, u"bell");

  // "bell" has 4 units, so 4 is its end and still a valid place to insert.
  EXPECT_TRUE(insertCharacter(s, u'-', 4));
  EXPECT_TRUE(insertCharacter(s, u'<', 0));
  EXPECT_FALSE(insertCharacter(s, u'x', 7));
  EXPECT_EQ(s, u"<bell-");

  appendUnichar(s, u'!');
  const char16_t units[] = {u'x', u'y'};
  appendUnichars(s, units, 2);
  appendUnichars(s, nullptr, 5);
  appendUnichars(s, units, 0);
  EXPECT_EQ(s, u"<bell-!xy");

  std::u16string t = u"[";
  appendTrimmedString(t, u" \t a b\n\u0085");
  appendTrimmedString(t, std::nullopt);
  // The platform trimmer keeps U+0000, which the side trimmers take.
  appendTrimmedString(t, std::u16string_view(u"\0 ", 2));
  // The length is spelled out because a bare literal would stop at the NUL.
  EXPECT_EQ(t, std::u16string(u"[a b\0", 5));
}

}  // namespace
}  // namespace quillora
