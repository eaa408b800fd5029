// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "quillora/documents/term_finder.h"
#include "quillora/documents/wildcard_finder.h"
#include "quillora/platform/text/utf.h"
#include "quillora/separation/separator_sets.h"
#include "quillora/separation/wildcard.h"

namespace quillora {
namespace {

// Runs the term and wildcard finders over short UTF-16 texts and compares the location and length
// they answer with the expected range. Tables cover the matching rules one row at a time, and
// single calls cover searches over part of a text. The last test draws random patterns and texts
// and holds the finder against a slow word-by-word search built on the matcher functions. A search
// without a hit is expected to equal kNone, which pairs kNotFound with length 0.
constexpr Range kNone{kNotFound, 0};

TEST(QueryTermFinder, Rules) {
  struct Case {
    const char* name;
    std::u16string_view text;
    std::vector<std::u16string> terms;
    bool caseSensitive, anchored, exactPhrase;
    // Counted in UTF-16 units of the text, not of the term. In the white space row the term has 10
    // units, but its one blank covers the four units at 4 to 7, so the hit is 13 long.
    Range want;
  } cases[] = {
      {"plain", u"low tide at noon", {u"tide"}, true, false, false, {4, 4}},
      {"case matters", u"low Tide", {u"tide"}, true, false, false, kNone},
      {"case ignored", u"low TIDE", {u"tide"}, false, false, false, {4, 4}},
      {"inside a word, unanchored", u"riptides", {u"tide"}, true, false, false, {3, 4}},
      {"anchored skips the inside of a word", u"riptides tide", {u"tide"}, true, true, false, {9, 4}},
      {"anchored at the very start", u"tides", {u"tide"}, true, true, false, {0, 4}},
      {"anchored after punctuation", u"(tide)", {u"tide"}, true, true, false, {1, 4}},
      {"anchored: the digits after a decimal point start no word", u"3.14 14", {u"14"}, true, true, false, {5, 2}},
      {"words of a term are found one by one", u"table of the tide", {u"tide table"}, true, false, false, {0, 5}},
      {"a phrase is found whole", u"table of the tide table", {u"tide table"}, true, false, true, {13, 10}},
      {"white space in a phrase matches any run", u"tide \n\t table", {u"tide table"}, true, false, true, {0, 13}},
      {"the phrase needs white space there", u"tidetable", {u"tide table"}, true, false, true, kNone},
      {"a phrase is trimmed", u"a tide b", {u"  tide "}, true, false, true, {2, 4}},
      {"the leftmost of several terms", u"pier and tide", {u"tide", u"pier"}, true, false, false, {0, 4}},
      {"the longest at one place", u"tidewater", {u"tide", u"tidewater", u"tidew"}, true, false, false, {0, 9}},
      {"terms of separators only are left out", u"a, b", {u",", u" "}, true, false, false, kNone},
      {"no terms", u"abc", {}, true, false, false, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole text is the range here, so a row fails only on the matching rules; limits of the
    // range have their own test below.
    const Range hit = findNextQueryTerm(c.terms, c.text.data(), c.text.size(), {0, c.text.size()}, c.caseSensitive,
                                        c.anchored, c.exactPhrase);
    EXPECT_EQ(hit, c.want) << hit.location << "+" << hit.length;
  }
}

TEST(QueryTermFinder, StaysInsideTheRange) {
  const std::u16string_view text = u"tide tide tide";
  const std::vector<std::u16string> terms{u"tide"};
  QueryTermFinder finder(terms, true, false, false);
  // The three hits lie at 0, 5 and 10 in a text of 14 units. A range from 1 cuts off the first
  // letter of the hit at 0, so the answer is the next whole one, at 5.
  EXPECT_EQ(finder.find(text.data(), text.size(), {1, 13}), (Range{5, 4}));
  EXPECT_EQ(finder.find(text.data(), text.size(), {5, 3}), kNone);  // the hit would end past the range
  // The range runs far past the text and is cut at its end, so the hit at 10 to 14 still counts.
  // On the next line the range starts at 14, where no unit is left to match.
  EXPECT_EQ(finder.find(text.data(), text.size(), {10, 100}), (Range{10, 4}));
  EXPECT_EQ(finder.find(text.data(), text.size(), {14, 1}), kNone);
  // Anchoring looks at the unit before the range.
  QueryTermFinder anchored(terms, true, true, false);
  const std::u16string_view glued = u"xtide";
  // The finder gets the whole text and a range, not a piece cut out at 1. Given just the last four
  // units, it would see the term at the very start of a text, which the table above expects to be
  // a hit.
  EXPECT_EQ(anchored.find(glued.data(), glued.size(), {1, 4}), kNone);
}

TEST(WildcardFinder, Rules) {
  struct Case {
    const char* name;
    std::u16string_view text;
    std::vector<std::u16string> patterns;
    // Works as a set of bits, as the rows show: 1 ignores case, 2 ignores diacritics, and 3 does
    // both.
    unsigned comparison;
    // The shortest word length that may match. With 4, the words of 2 and 3 units in "ab abc abcd"
    // are passed over although "a*" fits them, and the hit is at 7.
    std::size_t minimum;
    Range want;
  } cases[] = {
      {"a whole word", u"the tidewater rose", {u"tide*"}, 0, 0, {4, 9}},
      {"never part of a word", u"riptide", {u"tide"}, 0, 0, kNone},
      {"question marks", u"pier peer poor", {u"p??r"}, 0, 0, {0, 4}},
      {"a class", u"pier peer", {u"p[e]er"}, 0, 0, {5, 4}},
      {"case matters", u"TIDE", {u"tide"}, 0, 0, kNone},
      {"case ignored", u"TIDE", {u"t*e"}, 1, 0, {0, 4}},
      {"diacritics ignored", u"caf\u00E9", {u"cafe"}, 2, 0, {0, 4}},
      {"both ignored", u"CAF\u00C9", {u"cafe"}, 3, 0, {0, 4}},
      {"too short words are passed over", u"ab abc abcd", {u"a*"}, 0, 4, {7, 4}},
      {"numbers stay whole", u"v 3.14", {u"3*4"}, 0, 0, {2, 4}},
      {"a pattern without a literal matches nothing", u"word", {u"*", u"??*"}, 0, 0, kNone},
      {"a pattern with a blank matches no word", u"low tide", {u"low tide"}, 0, 0, kNone},
      {"the first of several patterns' words", u"pier tide", {u"t*", u"p*"}, 0, 0, {0, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Range hit =
        rangeOfNextWildcard(c.patterns, c.text.data(), c.text.size(), {0, c.text.size()}, c.comparison, c.minimum);
    EXPECT_EQ(hit, c.want) << hit.location << "+" << hit.length;
  }
  const std::u16string_view text = u"tide tide";
  // The pattern list is a temporary that is destroyed at the end of this statement, so the finder
  // must hold whatever find needs on the next line.
  WildcardFinder finder(std::vector<std::u16string>{u"t*"}, 0, 1);
  EXPECT_EQ(finder.find(text.data(), text.size(), {4, 5}), (Range{5, 4}));
}

// A class without an item is a unit as the matcher reads it, and the ends of
// the searched range are no word ends.
TEST(WildcardFinder, AgreesWithTheMatcherOnEmptyClassesAndRangeEnds) {
  struct Case {
    const char* name;
    std::u16string_view text;
    std::u16string pattern;
    unsigned comparison;
    // A word has to lie in this range with both its ends. In "aacAa aa" the first word spans 0 to
    // 5: the range {0, 4} loses its last unit and {2, 6} its first two, so neither may answer a
    // part of it.
    Range range;
    Range want;
  } cases[] = {
      {"a negated empty class is one unit", u"b bx", u"b[^]", 0, {0, 4}, {2, 2}},
      {"an empty class matches no unit", u"c xc", u"[]c", 0, {0, 4}, kNone},
      {"an empty class inside", u"ab axb", u"a[]b", 0, {0, 6}, kNone},
      {"an empty class before a star", u"bab b", u"b[]*", 0, {0, 5}, kNone},
      {"a negated empty class before a star", u"b bab", u"b[^]*", 0, {0, 5}, {2, 3}},
      {"a word cut by the range's end", u"aacAa aa", u"A*", 1, {0, 4}, kNone},
      {"a word cut by the range's start", u"aacAa aa", u"A*", 1, {2, 6}, {6, 2}},
      {"a word that ends where the range ends", u"aacAa aa", u"A*", 1, {0, 5}, {0, 5}},
      {"the range starts at a word", u"xx aa", u"a*", 0, {3, 2}, {3, 2}},
      {"the range starts on a separator", u"xx aa", u"a*", 0, {2, 3}, {3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::u16string> patterns{c.pattern};
    const Range hit = WildcardFinder(patterns, c.comparison, 1).find(c.text.data(), c.text.size(), c.range);
    EXPECT_EQ(hit, c.want) << hit.location << "+" << hit.length;
  }
}

// The first word inside the range that the matcher accepts, found the slow
// way: every word of the whole text, by the same separators.
Range referenceHit(std::u16string_view text, std::u16string_view pattern, bool ignoreCase, Range range) {
  // Patterns that the classifier calls unusable must give no hit at all, so the reference settles
  // them before it asks the matcher about any word.
  if (wildcardType(pattern) == kWildcardUnusable) return kNone;
  const std::uint8_t* separators = defaultWordSeparators();
  const auto separator = [&](std::size_t i) { return isSeparatorAt(text.data(), text.size(), i, separators); };
  // The header has no step because the body moves i itself, by one over a separator or to the end
  // of a word. The unit at i is no separator when a word starts, so j ends up greater than i and
  // the loop gets on.
  for (std::size_t i = 0; i < text.size();) {
    if (separator(i)) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && !separator(j)) ++j;
    const std::u16string_view word = text.substr(i, j - i);
    // Words are cut from the whole text first and held against the range afterwards. Cutting the
    // text to the range first would turn part of a longer word into a word of its own and accept
    // hits the finder must refuse.
    if (i >= range.location && j <= range.end() &&
        (ignoreCase ? isCaseInsensitiveLikeUnixWildcard(word, pattern) : isLikeUnixWildcard(word, pattern)))
      return {i, j - i};
    i = j;
  }
  return kNone;
}

TEST(WildcardFinder, FindsWhatTheMatcherAcceptsOnRandomPatterns) {
  // Runs before the reference search reads the default separator table directly.
  initSeparatorsAndTables();
  static constexpr char16_t kPatternUnits[] = {u'a', u'b', u'A', u'*', u'?', u'[', u']', u'^', u'-', u'|', u'c'};
  // The blank is listed twice, so 2 of 12 draws end a word and longer texts tend to hold several
  // words. The brackets and the caret let classes in a pattern meet those same signs in the text.
  static constexpr char16_t kTextUnits[] = {u'a', u'b', u'c', u'A', u'B', u' ', u' ', u'-', u'[', u']', u'^', u'.'};
  // A fixed seed gives the same numbers on each run, so with the same standard library a failing
  // round comes back.
  std::mt19937 rng(13);
  // Both bounds of this distribution are included, hence the size less one for an index.
  std::uniform_int_distribution<std::size_t> patternUnit(0, std::size(kPatternUnits) - 1),
      textUnit(0, std::size(kTextUnits) - 1), patternLength(1, 6), textLength(0, 24);
  std::size_t hits = 0;
  for (int round = 0; round < 100000; ++round) {
    std::u16string pattern, text;
    for (std::size_t k = patternLength(rng); k > 0; --k) pattern += kPatternUnits[patternUnit(rng)];
    for (std::size_t k = textLength(rng); k > 0; --k) text += kTextUnits[textUnit(rng)];
    // The start may equal the size, which gives an empty range at the end of the text. The length
    // is drawn from what remains: with 5 units and a start of 2 it is 0 to 3, so the range stays
    // inside the text.
    const std::size_t from = text.empty() ? 0 : rng() % (text.size() + 1);
    const Range range{from, rng() % (text.size() - from + 1)};
    const bool ignoreCase = round % 2 == 1;
    const std::vector<std::u16string> patterns{pattern};
    // A minimum of 1 shuts out no word, since a word has at least one unit. That keeps the finder
    // comparable with the reference, which knows no minimum.
    const Range got = WildcardFinder(patterns, ignoreCase ? 1 : 0, 1).find(text.data(), text.size(), range);
    const Range want = referenceHit(text, pattern, ignoreCase, range);
    // An assertion, not an expectation, so the test stops at the first difference and prints that
    // one pattern, text and range instead of flooding the log.
    ASSERT_EQ(got, want) << utf8FromUtf16(pattern) << " in \"" << utf8FromUtf16(text) << "\" over "
                         << range.location << "+" << range.length << (ignoreCase ? ", ignoring case" : "");
    hits += got.location != kNotFound;
  }
  EXPECT_GT(hits, 500u);  // the patterns do find words, not only nothing
}

}  // namespace
}  // namespace quillora
