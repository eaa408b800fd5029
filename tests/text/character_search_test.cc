// SPDX-License-Identifier: Apache-2.0
#include "quillora/text/character_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "quillora/text/character_classes.h"

namespace quillora {
namespace {

// A search for one unit from a start, and the position or count it gives.
struct Case {
  // Printed through SCOPED_TRACE when a row fails, so the report names the row and not just a line
  // inside the loop.
  const char* name;
  std::u16string_view text;
  char16_t c;
  // Index of the first unit that may match. Results are still counted from the beginning of the
  // text, not from here: AbA searched for a from 1, ignoring case, gives 2.
  std::size_t start;
  bool caseInsensitive;
  std::size_t want;
};

TEST(FindCharacter, Positions) {
  constexpr std::size_t none = kNotFound;
  // The NUL row passes its length of 3 by hand, because a view made from the bare literal would
  // end before the NUL. A start at or beyond the length is accepted input and gives kNotFound.
  const Case cases[] = {
      {"first of several", u"axx", u'x', 0, false, 1},
      {"from a start on it", u"axx", u'x', 2, false, 2},
      {"start at the end", u"axx", u'x', 3, false, none},
      {"start far beyond", u"axx", u'x', 1000, false, none},
      {"empty text", u"", u'x', 0, false, none},
      {"absent", u"abc", u'z', 0, false, none},
      {"case-sensitive lower case finds itself only", u"Aa", u'a', 0, false, 1},
      {"case-sensitive upper case finds itself only", u"aA", u'A', 0, false, 1},
      {"ignoring case", u"ba", u'A', 0, true, 1},
      {"ignoring case, the other way", u"bA", u'a', 0, true, 1},
      {"ignoring case from a start", u"AbA", u'a', 1, true, 2},
      {"uncased unit ignoring case", u"a\u201Cb", u'\u201C', 0, true, 1},
      {"sharp s has no one-unit upper case", u"S\u00DF", u'\u00DF', 0, true, 1},
      {"NUL is a unit", std::u16string_view(u"a\0b", 3), u'\0', 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(findCharacter(c.text, c.c, c.start, c.caseInsensitive), c.want);
  }
}

TEST(FindCharacter, NotFoundIsTheLargestSigned64BitInteger) {
  // With 64-bit sizes this value differs from std::u16string_view::npos, so a caller that compares
  // the result with npos would miss a failed search.
  EXPECT_EQ(findCharacter(u"a", u'b'), static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max()));
}

TEST(FindCharacter, FlagAloneIgnoresCaseAndAnIntegerIsAStart) {
  // The type of the third argument picks its meaning. Taken as a start of 1, true would leave the
  // search case-sensitive, and A would not be found in ba.
  EXPECT_EQ(findCharacter(u"ba", u'A', true), 1u);
  EXPECT_EQ(findCharacter(u"ba", u'A', false), kNotFound);
  // Taken as a flag, 1 would search from index 0 and give 0; as a start it skips the first a.
  EXPECT_EQ(findCharacter(u"aXa", u'a', 1), 2u);
  EXPECT_TRUE(containsCharacter(u"xY", u'y', true));
  EXPECT_FALSE(containsCharacter(u"xY", u'y'));
  EXPECT_FALSE(containsCharacter(u"xy", u'x', 1));
}

TEST(FindLastCharacter, Positions) {
  // The start is a lower bound for the match, not a place to walk backwards from: xax from 1 still
  // gives 2, while ax from 2 gives kNotFound because its x lies at 1.
  const Case cases[] = {
      {"last of two", u"xax", u'x', 0, false, 2},
      {"start below the last", u"xax", u'x', 1, false, 2},
      {"start past the only one", u"ax", u'x', 2, false, kNotFound},
      {"start on it", u"xa", u'x', 0, false, 0},
      {"empty", u"", u'x', 0, false, kNotFound},
      {"ignoring case", u"aAb", u'a', 0, true, 1},
      {"case-sensitive", u"aAb", u'a', 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(findLastCharacter(c.text, c.c, c.start, c.caseInsensitive), c.want);
  }
}

TEST(CountCharacter, Counts) {
  // Here want is a number of hits, so a range with nothing in it gives 0 rather than kNotFound.
  const Case cases[] = {
      {"ignoring case", u"AaB", u'a', 0, true, 2},
      {"case-sensitive", u"AaB", u'a', 0, false, 1},
      {"from a start", u"aaa", u'a', 1, false, 2},
      {"start at the end", u"aaa", u'a', 3, false, 0},
      {"empty", u"", u'a', 0, false, 0},
      // The long s and the Kelvin sign: one has the upper-table entry S, the
      // other is its own upper case, so only the first is equal to s.
      {"case variants beyond ASCII", u"sS\u017F\u212A", u's', 0, true, 3},
      {"sigma's three forms", u"\u03C3\u03C2\u03A3", u'\u03A3', 0, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(countCharacter(c.text, c.c, c.start, c.caseInsensitive), c.want);
  }
}

TEST(FindOneOf, Positions) {
  struct Case {
    const char* name;
    std::u16string_view text;
    // An absent set and an empty one give the same result, kNotFound.
    std::optional<std::u16string_view> set;
    std::size_t start;
    bool caseInsensitive;
    std::size_t want;
  };
  const Case cases[] = {
      {"comma or full stop", u"ab.,", u",.", 0, false, 2},
      {"from a start", u".a.", u".", 1, false, 2},
      {"absent set", u"abc", std::nullopt, 0, false, kNotFound},
      {"empty set", u"abc", u"", 0, false, kNotFound},
      {"empty text", u"", u"a", 0, false, kNotFound},
      {"start at the end", u"abc", u"c", 3, false, kNotFound},
      {"ignoring case", u"xyB", u"ab", 0, true, 2},
      {"case-sensitive", u"xyB", u"ab", 0, false, kNotFound},
      // More units than the vector scan takes: the bitmap walk.
      {"a long set", u"----q", u"abcdefghijklmnopq", 0, false, 4},
      {"a long set ignoring case", u"----Q", u"abcdefghijklmnopq", 0, true, 4},
      {"a long set, an uncased unit", u"----\u201C", u"abcdefghijk\u201C", 0, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(findOneOf(c.text, c.set, c.start, c.caseInsensitive), c.want);
  }
  EXPECT_EQ(findOneOf(u"xA", u"a", true), 1u);
}

// The sixteen-unit steps against the plain definition: a match at every
// position of texts around the step's size, and a start at every position.
TEST(CharacterSearch, VectorStepsAgreeWithTheDefinition) {
  const char16_t* upper = upperCharsTable();
  // The case rule hangs on c, the unit searched for: if its upper and lower forms are the same, it
  // matches just itself. For s they differ, and the long s shares the upper form S, so it matches
  // when ci is set.
  auto matches = [&](char16_t u, char16_t c, bool ci) {
    return u == c || (ci && upper[c] != lowerCharsTable()[c] && upper[u] == upper[c]);
  };
  // Lengths up to 40 give no full step, one, or two with a tail of up to 8 units, so hits fall in
  // the steps, on their borders and in the tail.
  for (std::size_t n = 0; n <= 40; ++n) {
    for (std::size_t at = 0; at < n; ++at) {
      std::u16string text(n, u'-');
      text[at] = u'\u017F';  // long s: matches s ignoring case
      // The second hit makes first and last differ: with n 10 and at 2, ignoring case gives 2, 5
      // and a count of 2. With ci false neither unit equals s, so nothing is found.
      if (at + 3 < n) text[at + 3] = u'S';
      for (bool ci : {false, true}) {
        // A start equal to n is included; the reference loop then does not run and leaves
        // kNotFound and 0.
        for (std::size_t start = 0; start <= n; ++start) {
          std::size_t first = kNotFound, last = kNotFound, count = 0;
          for (std::size_t i = start; i < n; ++i) {
            if (!matches(text[i], u's', ci)) continue;
            if (first == kNotFound) first = i;
            last = i;
            ++count;
          }
          SCOPED_TRACE(testing::Message() << "n " << n << " at " << at << " start " << start << " ci " << ci);
          ASSERT_EQ(findCharacter(text, u's', start, ci), first);
          ASSERT_EQ(findLastCharacter(text, u's', start, ci), last);
          ASSERT_EQ(countCharacter(text, u's', start, ci), count);
        }
      }
    }
  }
}

TEST(CountCharacter, LongTextFoldsItsLaneCounters) {
  // More than 32,767 hits in one lane: the counters must be folded in time.
  const std::u16string text(16 * 40000 + 5, u'a');
  // Steps of sixteen put 40,000 hits in each lane, and the 5 units left over must be added as
  // well, 640,005 in all.
  EXPECT_EQ(countCharacter(text, u'a'), text.size());
  EXPECT_EQ(countCharacter(text, u'A', true), text.size());
}

TEST(UnitsMappingTo, InverseOfTheUpperTable) {
  UnitChoice c;
  // The units are delivered through c, which is worth reading only after a true result, hence the
  // ASSERT.
  ASSERT_TRUE(unitsMappingTo(upperCharsTable(), u'S', c));
  EXPECT_EQ(c.count, 3);
  EXPECT_TRUE(c.contains(u's') && c.contains(u'S') && c.contains(u'\u017F'));
}

}  // namespace
}  // namespace quillora
