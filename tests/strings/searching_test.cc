// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/searching.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "quillora/strings/substring_searcher.h"
#include "quillora/text/character_classes.h"

namespace quillora {
namespace {

constexpr Range kNoRange{kNotFound, 0};

TEST(ContainsCharacters, Markers) {
  struct Case {
    const char* name;
    std::u16string_view text;
    std::uint32_t marks;
    bool want;
  };
  const Case cases[] = {
      {"full stop and at sign", u"a.b@c", kMarkFullStop | kMarkAt, true},
      {"only the full stop", u"a.b", kMarkFullStop | kMarkAt, false},
      {"no marks", u"a.b", 0, false},
      {"empty text", u"", kMarkFullStop, false},
      {"all eight", u"./?;_*$@", 255, true},
      {"a bit that names nothing", u"./?;_*$@", 256 | kMarkFullStop, false},
      {"a fullwidth full stop is another unit", u"\uFF0E", kMarkFullStop, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(containsCharacters(c.text, c.marks), c.want);
  }
}

TEST(CountLTGT, Counts) {
  std::size_t lt = 9, gt = 9;
  EXPECT_TRUE(countLTGT(u"<b>", &lt, &gt));
  EXPECT_EQ(lt, 1u);
  EXPECT_EQ(gt, 1u);
  EXPECT_FALSE(countLTGT(u"plain", &lt, &gt));
  EXPECT_EQ(lt, 0u);
  EXPECT_EQ(gt, 0u);
  EXPECT_FALSE(countLTGT(u"<<b>", &lt, nullptr));
  EXPECT_EQ(lt, 2u);
  EXPECT_TRUE(countLTGT(u"><", nullptr, nullptr));
}

TEST(CountSubstring, Occurrences) {
  struct Case {
    const char* name;
    std::u16string_view text;
    std::optional<std::u16string_view> target;
    bool caseSensitive;
    std::size_t want;
  };
  const Case cases[] = {
      {"hits do not overlap", u"aaa", u"aa", true, 1},
      {"two", u"abab", u"ab", true, 2},
      {"ignoring case", u"AbaB", u"ab", false, 2},
      {"case-sensitive", u"AbaB", u"ab", true, 0},
      {"absent target", u"abc", std::nullopt, true, 0},
      {"empty target", u"abc", u"", true, 0},
      {"empty text", u"", u"a", true, 0},
      {"target longer than the text", u"ab", u"abc", true, 0},
      {"the whole text", u"abc", u"abc", true, 1},
      {"one unit", u"a.b.c", u".", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(countSubstring(c.text, c.target, c.caseSensitive), c.want);
  }
}

TEST(ContainsSubstring, Forms) {
  EXPECT_TRUE(containsSubstring(u"Hello", u"hELLO", false));
  EXPECT_FALSE(containsSubstring(u"Hello", u"hELLO"));
  EXPECT_TRUE(containsSubstring(u"Hello", u"ell"));
  EXPECT_FALSE(containsSubstring(u"", u"a"));
  EXPECT_FALSE(containsSubstring(u"a", std::nullopt));
  EXPECT_FALSE(containsSubstring(u"a", u""));
  EXPECT_TRUE(containsSubstrings(u"one two", {u"three", u"two"}));
  EXPECT_FALSE(containsSubstrings(u"one two", {u"three", u"TWO"}));
  EXPECT_TRUE(containsSubstrings(u"one two", {u"three", u"TWO"}, false));
  EXPECT_FALSE(containsSubstrings(u"one two", std::span<const std::u16string_view>()));
}

TEST(ContainsSubCStrings, Utf8TargetsAndCase) {
  struct Case {
    const char* name;
    std::u16string_view text;
    std::string_view target;
    bool caseSensitive;
    bool want;
  };
  const Case cases[] = {
      {"exact", u"see http://x", "http:", true, true},
      {"lower-case target, upper-case text", u"HTTP://X", "http:", false, true},
      {"upper-case target ignoring case", u"http://x", "HTTP:", false, true},
      {"upper-case target, case-sensitive", u"http://x", "HTTP:", true, false},
      {"UTF-8 target", u"caf\u00E9", "f\xC3\xA9", true, true},
      {"UTF-8 target ignoring case", u"CAF\u00C9", "f\xC3\xA9", false, true},
      {"invalid UTF-8 occurs nowhere", u"a\uFFFDb", "a\xFF" "b", true, false},
      {"empty text", u"", "a", true, false},
      {"longer than the text", u"ab", "abc", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(containsSubCStrings(c.text, {c.target}, c.caseSensitive), c.want);
  }
  EXPECT_TRUE(containsSubCStrings(u"mailto:x", {"http:", "mailto:"}));
}

TEST(FindString, FindPanel) {
  struct Case {
    const char* name;
    std::u16string_view text, target;
    Range range;
    bool caseSensitive, forward, wrap;
    Range want;
  };
  const Case cases[] = {
      {"forward", u"abcb", u"b", {1, 1}, true, true, false, {3, 1}},
      {"forward past the last, no wrap", u"abcb", u"b", {3, 1}, true, true, false, kNoRange},
      {"forward past the last, wrap", u"abcb", u"b", {3, 1}, true, true, true, {1, 1}},
      {"the selection itself is not searched", u"abc", u"b", {1, 1}, true, true, true, kNoRange},
      {"backward", u"babcb", u"b", {4, 1}, true, false, false, {2, 1}},
      {"backward before the first, no wrap", u"abcb", u"b", {1, 1}, true, false, false, kNoRange},
      {"backward before the first, wrap", u"abcb", u"b", {1, 1}, true, false, true, {3, 1}},
      {"backward wrap takes the last one", u"xabab", u"ab", {0, 1}, true, false, true, {3, 2}},
      {"ignoring case", u"a B", u"b", {0, 0}, false, true, false, {2, 1}},
      {"an occurrence across the selection's end is found", u"abab", u"ba", {0, 1}, true, true, false, {1, 2}},
      {"selection past the end", u"ab", u"a", {3, 0}, true, true, true, kNoRange},
      {"selection reaching past the end", u"ab", u"a", {1, kNotFound}, true, true, true, kNoRange},
      {"empty text", u"", u"a", {0, 0}, true, true, true, kNoRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(findString(c.text, c.target, c.range, c.caseSensitive, c.forward, c.wrap), c.want);
  }
  EXPECT_EQ(findString(u"ab", std::nullopt, {0, 0}, true, true, true), kNoRange);
}

TEST(RangeOfString, WithinAClippedRange) {
  EXPECT_EQ(rangeOfString(u"abcabc", u"abc", {1, 5}), (Range{3, 3}));
  EXPECT_EQ(rangeOfString(u"abcabc", u"abc", {1, 4}), kNoRange);
  EXPECT_EQ(rangeOfString(u"abcabc", u"abc", {0, kNotFound}, true, true), (Range{3, 3}));
  EXPECT_EQ(rangeOfString(u"abc", u"c", {kNotFound, kNotFound}), kNoRange);
}

TEST(IndexOfStringEqualTo, Lists) {
  const std::vector<std::u16string> list = {u"x", u"abc", u"ABC"};
  EXPECT_EQ(indexOfStringEqualToNoCase(list, u"ABC"), 1u);
  EXPECT_EQ(indexOfStringEqualTo(list, u"ABC"), 2u);
  EXPECT_EQ(indexOfStringEqualTo(list, u"ab"), kNotFound);
  EXPECT_EQ(indexOfStringEqualTo(list, u""), kNotFound);
  EXPECT_EQ(indexOfStringEqualTo(list, std::nullopt), kNotFound);
  EXPECT_TRUE(containsString(list, u"x"));
  EXPECT_FALSE(containsString(list, u"X"));
  EXPECT_TRUE(containsStringNoCase(list, u"X"));
  const std::u16string_view views[] = {u"\u00DF", u"SS"};
  // Lengths come first: the sharp s is one unit and equals no two-unit text.
  EXPECT_EQ(indexOfStringEqualToNoCase(views, u"ss"), 1u);
  EXPECT_EQ(indexOfStringEqualToNoCase(std::vector<std::u16string>(), u"a"), kNotFound);
}

// The searcher against the plain definition, on texts of a small alphabet
// (many partial matches), with targets cut from the text and random ones;
// long runs of one unit drive the scan into its KMP fallback.
TEST(SubstringSearcher, AgreesWithTheDefinition) {
  const char16_t* upper = upperCharsTable();
  auto naive = [&](std::u16string_view text, std::u16string_view target, std::size_t from, std::size_t end,
                   bool ci, bool last) {
    std::size_t found = kNotFound;
    if (target.empty() || end < target.size()) return found;
    for (std::size_t s = from; s + target.size() <= end; ++s) {
      bool ok = true;
      for (std::size_t k = 0; ok && k < target.size(); ++k)
        ok = ci ? upper[text[s + k]] == upper[target[k]] : text[s + k] == target[k];
      if (ok) {
        found = s;
        if (!last) break;
      }
    }
    return found;
  };
  std::mt19937 rng(12);
  const std::u16string alphabet = u"abAB\u017F";
  for (int round = 0; round < 400; ++round) {
    const std::size_t n = rng() % 120;
    std::u16string text;
    const bool runs = round % 4 == 0;
    for (std::size_t i = 0; i < n; ++i) text += runs ? (rng() % 50 == 0 ? u'b' : u'a') : alphabet[rng() % 5];
    for (int t = 0; t < 6; ++t) {
      std::u16string target;
      if (t < 3 && n > 0) {
        const std::size_t at = rng() % n, len = 1 + rng() % std::min<std::size_t>(40, n - at);
        target = text.substr(at, len);
      } else {
        const std::size_t len = 1 + rng() % 34;
        for (std::size_t i = 0; i < len; ++i) target += runs ? u'a' : alphabet[rng() % 5];
        if (runs) target.back() = u'b';
      }
      for (bool ci : {false, true}) {
        const SubstringSearcher searcher(target, ci ? upper : nullptr);
        const std::size_t from = n ? rng() % (n + 1) : 0, end = from + rng() % (n + 1 - from);
        SCOPED_TRACE(testing::Message() << "round " << round << " target " << t << " ci " << ci);
        ASSERT_EQ(searcher.find(text, from, end), naive(text, target, from, end, ci, false));
        ASSERT_EQ(searcher.findLast(text, from, end), naive(text, target, from, end, ci, true));
        ASSERT_EQ(searcher.find(text, 0), naive(text, target, 0, n, ci, false));
        ASSERT_EQ(searcher.findLast(text, 0), naive(text, target, 0, n, ci, true));
      }
    }
  }
}

// A long text that makes the candidate check fail at every position: the
// fallback must still find the one occurrence at the end, both ways.
TEST(SubstringSearcher, FallbackFindsTheOccurrence) {
  std::u16string text(200000, u'a');
  const std::u16string target = std::u16string(31, u'a') + u'b';
  text += u'b';
  const SubstringSearcher searcher(target);
  EXPECT_EQ(searcher.find(text, 0), text.size() - target.size());
  EXPECT_EQ(searcher.findLast(text, 0), text.size() - target.size());
  const std::u16string reversed = u'b' + std::u16string(31, u'a');
  std::u16string text2 = u'b' + std::u16string(200000, u'a');
  EXPECT_EQ(SubstringSearcher(reversed).findLast(text2, 0), 0u);
  EXPECT_EQ(SubstringSearcher(reversed).find(text2, 0), 0u);
}

}  // namespace
}  // namespace quillora
