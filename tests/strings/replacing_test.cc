// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/replacing.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora {
namespace {

// Checks replacing single characters and whole strings, in place and as copies. The in-place
// functions return how many matches they replaced, so the tests check the count and the text
// together. Optional arguments make an absent string different from an empty one, and the tables
// fix what each of them does.
TEST(StringByReplacingCharacter, Units) {
  struct Case {
    const char* name;
    std::u16string_view text;
    char16_t from, to;
    bool caseSensitive;
    std::u16string_view want;
  };
  // Ignoring case follows the case mappings beyond ASCII: the long s has S as its capital, so it
  // matches a search for S.
  const Case cases[] = {
      {"every one", u"a-b-c", u'-', u'+', true, u"a+b+c"},
      {"a by a gives the text", u"aAa", u'a', u'a', true, u"aAa"},
      {"none there", u"abc", u'x', u'y', true, u"abc"},
      {"empty", u"", u'a', u'b', true, u""},
      {"case-sensitive: the letter itself", u"aAb", u'a', u'x', true, u"xAb"},
      {"ignoring case: both cases", u"aAb", u'a', u'x', false, u"xxb"},
      {"ignoring case from the upper case", u"aAb", u'A', u'x', false, u"xxb"},
      {"ignoring case, an uncased unit", u"a\u201Cb", u'\u201C', u'"', false, u"a\"b"},
      {"long s is an s ignoring case", u"\u017Fs", u'S', u'z', false, u"zz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stringByReplacingCharacter(c.text, c.from, c.to, c.caseSensitive), c.want);
  }
}

TEST(ReplaceCharacter, CountsTheMatches) {
  std::u16string s = u"banana";
  EXPECT_EQ(replaceCharacter(s, u'a', u'o'), 3u);
  EXPECT_EQ(s, u"bonono");
  s = u"BaNaNa";
  EXPECT_EQ(replaceCharacter(s, u'n', u'-', false), 2u);
  EXPECT_EQ(s, u"Ba-a-a");
  s = u"aa";
  // Matches are counted, not changes, so replacing a by a still reports two.
  EXPECT_EQ(replaceCharacter(s, u'a', u'a'), 2u);
  EXPECT_EQ(s, u"aa");
}

TEST(ReplaceString, Replacements) {
  struct Case {
    const char* name;
    std::u16string_view text;
    std::optional<std::u16string_view> target, replacement;
    bool caseSensitive;
    std::optional<std::size_t> count;
    std::u16string_view want;
  };
  // The search goes on behind what was put in: aa with a replaced by aa ends as aaaa and does not
  // grow for ever. An absent target gives no count, an empty one gives 0.
  const Case cases[] = {
      {"every one", u"a.b.c", u".", u"::", true, 2, u"a::b::c"},
      {"longer target", u"abcdXabcd", u"abcd", u"e", true, 2, u"eXe"},
      {"left to right, no overlap", u"aaaa", u"aa", u"b", true, 2, u"bb"},
      {"what is put in is not searched again", u"aa", u"a", u"aa", true, 2, u"aaaa"},
      {"ignoring case", u"Abcd abCD", u"ABCD", u"x", false, 2, u"x x"},
      {"case-sensitive", u"Abcd abCD", u"ABCD", u"x", true, 0, u"Abcd abCD"},
      {"absent replacement removes", u"a-b", u"-", std::nullopt, true, 1, u"ab"},
      {"absent target", u"abc", std::nullopt, u"x", true, std::nullopt, u"abc"},
      {"empty target", u"abc", u"", u"x", true, 0, u"abc"},
      {"empty text", u"", u"a", u"x", true, 0, u""},
      {"the whole text", u"abc", u"abc", u"", true, 1, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string s(c.text);
    EXPECT_EQ(replaceString(s, c.target, c.replacement, c.caseSensitive), c.count);
    EXPECT_EQ(s, c.want);
    // The two forms differ when the replacement is absent: in place, a-b becomes ab, while the
    // copy is still a-b.
    EXPECT_EQ(stringByReplacingString(c.text, c.target, c.replacement, c.caseSensitive),
              c.replacement ? c.want : c.text);
  }
}

TEST(ReplaceString, ReplacementThatViewsTheText) {
  std::u16string s = u"ab";
  // The replacement points into the text being rewritten, so its units must be read before they
  // are overwritten. The b becomes the old ab, which gives aab.
  EXPECT_EQ(replaceString(s, u"b", std::u16string_view(s)), 1u);
  EXPECT_EQ(s, u"aab");
}

TEST(ReplaceString, WithFormat) {
  std::u16string s = u"x=$, y=$";
  // The format is filled from the list in order, 4 and then "2", and each of the two matches
  // becomes 42.
  EXPECT_EQ(replaceStringWithFormat(s, u"$", u"%d%@", {4, u"2"}), 2u);
  EXPECT_EQ(s, u"x=42, y=42");
  // An absent target counts as 0 here, whereas replaceString gives no count for it.
  EXPECT_EQ(replaceStringWithFormat(s, std::nullopt, u"%d", {1}), 0u);
  EXPECT_EQ(replaceStringWithFormat(s, u"4", std::nullopt, {}), 0u);
  EXPECT_EQ(s, u"x=42, y=42");
}

TEST(StringByRemovingCharacters, Copies) {
  EXPECT_EQ(stringByRemovingCharacters(u"a-b-c", u'-'), u"abc");
  // The second string is a set of characters: their order does not matter, and they need not stand
  // together in the text.
  EXPECT_EQ(stringByRemovingCharactersOfString(u"a-b+c", u"+-"), u"abc");
  EXPECT_EQ(stringByRemovingCharactersOfString(u"a-b", std::nullopt), u"a-b");
}

}  // namespace
}  // namespace quillora
