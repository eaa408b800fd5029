// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/words_at_position.h"

#include <gtest/gtest.h>

#include "quillora/text/character_classes.h"

namespace quillora {
namespace {

// Pins what lookup at an index returns for words, for runs between separators and for links, as
// ranges of start and length or as the text they cover. Range tests expect kNoRange where nothing
// matches, while the text forms give an empty string. Most checks are table rows naming the text,
// the index and the expected result.
constexpr Range kNoRange{kNotFound, 0};

TEST(GetWordRangeAtIndex, Positions) {
  struct Case {
    const char* name;
    std::u16string_view text;
    std::size_t index;
    Range want;
  };
  // Indexes and lengths count UTF-16 units, so a combining mark adds one: a, 1, e and U+0301 make
  // {0, 4}.
  const Case cases[] = {
      {"inside the second word", u"one two", 5, {4, 3}},
      {"on its first unit", u"one two", 4, {4, 3}},
      {"on its last unit", u"one two", 6, {4, 3}},
      {"on the blank", u"one two", 3, kNoRange},
      {"not-found means the last position", u"one two", kNotFound, {4, 3}},
      {"not-found in the empty text", u"", kNotFound, kNoRange},
      {"past the end", u"one", 3, kNoRange},
      {"digits and marks are word characters", u"a1e\u0301 x", 0, {0, 4}},
      {"punctuation ends a word", u"it's", 0, {0, 2}},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ lets the loop go on after a failure, so the trace is what tells which row failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(getWordRangeAtIndex(c.text, c.index), c.want);
  }
}

TEST(GetWordAtIndex, FirstAndLastWord) {
  // The lookup is at the first position only and does not search onward: a leading blank gives an
  // empty result although a word follows. A final full stop does the same to lastWord.
  EXPECT_EQ(firstWord(u" one"), u"");
  EXPECT_EQ(firstWord(u"one two"), u"one");
  EXPECT_EQ(lastWord(u"one two."), u"");
  EXPECT_EQ(lastWord(u"one two"), u"two");
  EXPECT_EQ(lastWord(u""), u"");
  EXPECT_EQ(getWordAtIndex(u"one two", 1), u"one");
}

TEST(GetSubstringRangeAtIndex, Separators) {
  // With white space as the only separators, the comma stays inside the run, so "a,b" is {0, 3}.
  const std::uint8_t* white = whiteCharacterSetRep();
  EXPECT_EQ(getSubstringRangeAtIndex(u"a,b c", 0, white), (Range{0, 3}));
  EXPECT_EQ(getSubstringRangeAtIndex(u"a,b c", 3, white), kNoRange);
  EXPECT_EQ(getSubstringRangeAtIndex(u"a,b c", 4, white), (Range{4, 1}));
  // Unlike in getWordRangeAtIndex, kNotFound does not stand for the last position here; that would
  // have given {4, 1}.
  EXPECT_EQ(getSubstringRangeAtIndex(u"a,b c", kNotFound, white), kNoRange);
  EXPECT_EQ(getSubstringRangeAtIndex(u"a,b c", 0, nullptr), kNoRange);
  EXPECT_EQ(getSubstringAtIndex(u"x\ty z", 2, white), u"y");
}

TEST(GetLinkAtIndex, Links) {
  struct Case {
    const char* name;
    std::u16string_view text;
    std::size_t index;
    std::u16string_view want;
  };
  const Case cases[] = {
      {"web address at the end of a sentence", u"see www.example.org.", 4, u"www.example.org"},
      {"the same from its middle", u"see www.example.org.", 12, u"www.example.org"},
      {"the same from its last letter", u"see www.example.org.", 18, u"www.example.org"},
      {"the final full stop is no part of it", u"see www.example.org.", 19, u""},
      {"several trailing marks", u"(see http://a.b/c?!\u201D", 10, u"http://a.b/c"},
      {"between angle brackets, on the at sign", u"Mail <me@example.org> now", 8, u"me@example.org"},
      {"between angle brackets, on a letter", u"Mail <me@example.org> now", 12, u"me@example.org"},
      {"a double full stop bounds the name", u"name..user@host", 10, u"user@host"},
      {"a full stop at index 0 bounds the name", u".user@host", 5, u"user@host"},
      {"on the at sign, quotes bound", u"\"me@host\"", 3, u"me@host"},
      {"on the at sign, a parenthesis bounds", u"(me@host)", 3, u"me@host"},
      {"on the at sign, a second at sign ends it", u"me@host@x", 2, u"me@host"},
      {"on a letter, parentheses stay", u"(me@host)", 1, u"(me@host)"},
      {"at sign at index 0", u"@host", 0, u""},
      {"on a blank", u"a b", 1, u""},
      {"on a bracket", u"<a>", 0, u""},
      {"past the end", u"ab", 2, u""},
      {"on a line end", u"a\nb", 1, u""},
      {"a lone mark after a word", u"Wow !", 4, u""},
      {"a lone full stop", u".", 0, u""},
      {"only trailing marks", u"see ?!\u201D.", 5, u""},
      {"one unit left after the marks", u"a.", 0, u"a"},
      {"on the at sign, only marks after it", u"x @)", 2, u"@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(getLinkAtIndex(c.text, c.index), c.want);
  }
  // An empty text could also come from a zero-length range at a real position, so the ranges
  // themselves are checked too.
  EXPECT_EQ(getLinkRangeAtIndex(u"@host", 0), kNoRange);
  EXPECT_EQ(getLinkRangeAtIndex(u"x a@b", 3), (Range{2, 3}));
  EXPECT_EQ(getLinkRangeAtIndex(u"Wow !", 4), kNoRange);
  EXPECT_EQ(getLinkRangeAtIndex(u".", 0), kNoRange);
}

}  // namespace
}  // namespace quillora
