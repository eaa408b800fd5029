// SPDX-License-Identifier: Apache-2.0
#include "quillora/separation/unit_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "quillora/platform/text/utf.h"
#include "quillora/text/character_classes.h"

namespace quillora {
namespace {

template <class Map>
std::size_t naive(std::u16string_view hay, std::u16string_view needle, Map map) {
  // std::search finds an empty needle at 0, but findUnits answers kNotFound, so this case is
  // settled first.
  if (needle.empty() || needle.size() > hay.size()) return kNotFound;
  const auto same = [&](char16_t a, char16_t b) { return map(a) == map(b); };
  const auto at = std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), same);
  return at == hay.end() ? kNotFound : static_cast<std::size_t>(at - hay.begin());
}

std::size_t find(std::u16string_view hay, std::u16string_view needle) {
  return findUnits(hay.data(), hay.size(), needle.data(), needle.size());
}

// In "abababc" the needle "ababc" matches four units at 0 and then fails; the match at 2 overlaps
// that attempt, so skipping all four units would miss it.
TEST(FindUnits, Edges) {
  struct Case {
    std::u16string_view hay, needle;
    std::size_t at;
  } cases[] = {
      {u"abc", u"", kNotFound},    {u"", u"a", kNotFound},  {u"ab", u"abc", kNotFound}, {u"abc", u"abc", 0},
      {u"xabcabc", u"abc", 1},     {u"aaab", u"aab", 1},    {u"abababc", u"ababc", 2},  {u"abc", u"c", 2},
      {u"abcabd", u"abd", 3},      {u"zzz", u"y", kNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.hay) + " / " + utf8FromUtf16(c.needle));
    EXPECT_EQ(find(c.hay, c.needle), c.at);
  }
}

// Needles from a two-letter alphabet are periodic or nearly so, which is
// where the factorisation and the remembered prefix matter.
TEST(FindUnits, AgreesWithANaiveSearch) {
  // The fixed seed and plain % give the same rounds on every run, so a failure can be repeated.
  std::mt19937 rng(1);
  const char16_t* upper = initUpperCharsTable();
  for (int round = 0; round < 50000; ++round) {
    std::u16string hay, needle;
    // Every third round mixes cases, giving matches that TableMap finds and IdentityMap does not.
    const std::u16string_view alphabet = round % 3 == 0 ? u"abAB" : u"ab";
    // The text has 0 to 23 units and the needle 1 to 7, so the needle is never empty but can be
    // longer than the text.
    for (std::size_t i = rng() % 24; i > 0; --i) hay.push_back(alphabet[rng() % alphabet.size()]);
    for (std::size_t i = 1 + rng() % 7; i > 0; --i) needle.push_back(alphabet[rng() % alphabet.size()]);
    SCOPED_TRACE(utf8FromUtf16(hay) + " / " + utf8FromUtf16(needle));
    ASSERT_EQ(find(hay, needle), naive(hay, needle, IdentityMap{}));
    ASSERT_EQ(findUnits(hay.data(), hay.size(), needle.data(), needle.size(), TableMap{upper}),
              naive(hay, needle, TableMap{upper}));
  }
}

// One searcher takes several texts, so a find must leave nothing behind that changes the next.
TEST(FindUnits, PreparedNeedleServesManyHaystacks) {
  const std::u16string needle = u"aab";
  const UnitSearcher<> searcher(needle);
  EXPECT_EQ(searcher.find(u"aaab", 4), 1u);
  EXPECT_EQ(searcher.find(u"aab", 3), 0u);
  EXPECT_EQ(searcher.find(u"abab", 4), kNotFound);
}

TEST(FindUnits, AdversarialInputIsFoundInOnePass) {
  // "a…ab" in "a…a": quadratic for a naive search.
  const std::u16string hay(200000, u'a');
  // A naive search would compare about 1000 units at each of some 199000 starts, roughly 200
  // million comparisons.
  const std::u16string needle = std::u16string(1000, u'a') + u"b";
  EXPECT_EQ(find(hay, needle), kNotFound);
  // The added 'b' sits at index 200000 and the needle has 1000 units before it, so the match
  // starts at 199000.
  EXPECT_EQ(find(hay + u"b", needle), hay.size() - 1000);
}

}  // namespace
}  // namespace quillora
