// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/searching.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "quillora/strings/replacing.h"
#include "quillora/strings/substring_searcher.h"
#include "quillora/text/character_classes.h"

namespace quillora {
namespace {

// Checks the search functions and the SubstringSearcher class. The early tests are tables of small
// cases, including absent, empty and out-of-range arguments. The later ones compare the searcher
// with plain loops that try every start, first on short random texts, then on long repetitive ones
// built to push it onto its fallback. The long texts also go through counting, range search and
// replacement, which must agree with the same lists of hits. A failed search gives the range
// below, or kNotFound where an index is returned.
constexpr Range kNoRange{kNotFound, 0};

TEST(ContainsCharacters, Markers) {
  struct Case {
    const char* name;
    std::u16string_view text;
    std::uint32_t marks;
    bool want;
  };
  // Every requested mark has to occur. Asking for none gives false, and so does a bit without a
  // character, even when all the real marks are there.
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
  // The starting 9s show that both counts are written even when they are zero.
  std::size_t lt = 9, gt = 9;
  EXPECT_TRUE(countLTGT(u"<b>", &lt, &gt));
  EXPECT_EQ(lt, 1u);
  EXPECT_EQ(gt, 1u);
  EXPECT_FALSE(countLTGT(u"plain", &lt, &gt));
  EXPECT_EQ(lt, 0u);
  EXPECT_EQ(gt, 0u);
  // The result is false because the counts differ, 2 against 1. Either pointer may be null, and
  // the other count is still stored.
  EXPECT_FALSE(countLTGT(u"<<b>", &lt, nullptr));
  EXPECT_EQ(lt, 2u);
  // Only the numbers matter, not the order, so a closing sign before an opening one still gives
  // true.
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
  // Counting resumes behind a hit: aaa holds aa at 0, and the a that is left is too short for
  // another.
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
  // An empty target occurs nowhere, unlike in std::u16string_view::find, which would report it at
  // 0.
  EXPECT_FALSE(containsSubstring(u"a", u""));
  // One hit among the targets is enough; an empty list has none and gives false.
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
  // The bad byte must not be decoded to U+FFFD, since the text holds that very unit and would then
  // match. Its literal is split in two because the b would otherwise be read as part of the hex
  // escape.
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
  // Forward search starts at the selection's end and backward search stops at its start. Wrapping
  // adds the part on the other side but never the selection itself, so a lone b that is selected
  // is not found again. A selection that does not fit in the text finds nothing, even with wrap.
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
  // The whole hit has to lie within the range. {1, 5} ends at 6 and admits the one at 3; {1, 4}
  // ends at 5 and cuts off its last unit.
  EXPECT_EQ(rangeOfString(u"abcabc", u"abc", {1, 5}), (Range{3, 3}));
  EXPECT_EQ(rangeOfString(u"abcabc", u"abc", {1, 4}), kNoRange);
  // The length is clipped to the text instead of overflowing, and the last argument asks for the
  // last hit, 3, instead of the one at 0.
  EXPECT_EQ(rangeOfString(u"abcabc", u"abc", {0, kNotFound}, true, true), (Range{3, 3}));
  EXPECT_EQ(rangeOfString(u"abc", u"c", {kNotFound, kNotFound}), kNoRange);
}

TEST(IndexOfStringEqualTo, Lists) {
  const std::vector<std::u16string> list = {u"x", u"abc", u"ABC"};
  // Ignoring case, the earlier abc at 1 already matches; the exact search passes over it and gives
  // 2.
  EXPECT_EQ(indexOfStringEqualToNoCase(list, u"ABC"), 1u);
  EXPECT_EQ(indexOfStringEqualTo(list, u"ABC"), 2u);
  // Whole strings are compared, so the beginning of an entry does not count as a hit.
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
// (many partial matches), with targets cut from the text and random ones.
// The texts are too short for the KMP fallback; the hostile texts below
// reach it.
TEST(SubstringSearcher, AgreesWithTheDefinition) {
  const char16_t* upper = upperCharsTable();
  auto naive = [&](std::u16string_view text, std::u16string_view target, std::size_t from, std::size_t end,
                   bool ci, bool last) {
    std::size_t found = kNotFound;
    // Besides settling the empty target, this returns early when the target cannot fit before the
    // end.
    if (target.empty() || end < target.size()) return found;
    for (std::size_t s = from; s + target.size() <= end; ++s) {
      bool ok = true;
      for (std::size_t k = 0; ok && k < target.size(); ++k)
        ok = ci ? upper[text[s + k]] == upper[target[k]] : text[s + k] == target[k];
      if (ok) {
        found = s;
        // For the last hit the loop runs on, and each later match overwrites the one found before.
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
    // Every fourth round uses nearly pure runs of a, with targets of a's that end in b, so that
    // comparisons get far before they fail.
    const bool runs = round % 4 == 0;
    for (std::size_t i = 0; i < n; ++i) text += runs ? (rng() % 50 == 0 ? u'b' : u'a') : alphabet[rng() % 5];
    for (int t = 0; t < 6; ++t) {
      std::u16string target;
      // Half of the targets are cut from the text and so surely occur in it somewhere. The test of
      // n keeps the remainders below from dividing by zero.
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
        // Keeps from <= end <= n, the order the searcher is given its bounds in. The first
        // declarator is complete before the second uses it, and an empty text gives 0 for both.
        const std::size_t from = n ? rng() % (n + 1) : 0, end = from + rng() % (n + 1 - from);
        SCOPED_TRACE(testing::Message() << "round " << round << " target " << t << " ci " << ci);
        ASSERT_EQ(searcher.find(text, from, end), naive(text, target, from, end, ci, false));
        ASSERT_EQ(searcher.findLast(text, from, end), naive(text, target, from, end, ci, true));
        // Without an end the search covers the rest of the text, hence n for the plain loop.
        ASSERT_EQ(searcher.find(text, 0), naive(text, target, 0, n, ci, false));
        ASSERT_EQ(searcher.findLast(text, 0), naive(text, target, 0, n, ci, true));
      }
    }
  }
}

// Texts on which the first and last unit of the target fit nearly
// everywhere, so that verifying candidates soon costs more than the scan and
// the search goes on by Knuth-Morris-Pratt, forwards and backwards. The
// occurrences lie far behind that switch, and finding them needs the
// failure links (a reset to the target's start misses them).
struct HostileSearch {
  const char* name;
  std::u16string text, target;
  bool caseSensitive;
};

std::vector<HostileSearch> hostileSearches() {
  const auto times = [](std::u16string_view s, std::size_t n) {
    std::u16string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
  };
  std::vector<HostileSearch> cases;
  {
    // a...aba in a's: every start is a candidate.
    const std::u16string target = times(u"a", 40) + u"ba";
    // The first hit starts at 30000. Every start before it fits the first and last unit, but fails
    // at the b, 40 units in.
    std::u16string text = times(u"a", 30000) + target + times(u"a", 20000) + target + u"a" + target;
    // The b behind the 50000 a's does complete a hit, as an a follows it. Only the final b is one
    // a short.
    text += times(u"a", 50000) + u"b" + times(u"a", 39) + u"ba";  // 39 a's: no occurrence
    cases.push_back({"one unit repeated", text, target, true});
  }
  {
    // (ab)...abcab in (ab)'s: a border of period two.
    const std::u16string target = times(u"ab", 25) + u"cab";
    // When the c fails to match, the next possible start is only two units on, so falling back to
    // the target's beginning would lose the hit. The two targets back to back check that the
    // search resumes right behind a hit.
    std::u16string text = times(u"ab", 20000) + target + times(u"ab", 9000) + target + target + times(u"ab", 30000);
    cases.push_back({"a period of two", text, target, true});
  }
  {
    // The same ignoring case, in mixed case.
    const std::u16string target = times(u"aA", 20) + u"Ba";
    // The letters of text and target differ in case almost throughout, so the fallback's links and
    // comparisons must both use the case table.
    std::u16string text = times(u"Aa", 40000) + u"AABA" + times(u"aA", 20) + u"bA" + times(u"AA", 20000) +
                          times(u"aa", 20) + u"ba" + u"a";
    cases.push_back({"ignoring case", text, target, false});
  }
  {
    // For the backward search: ab...aaa in a's, read from the end.
    const std::u16string target = u"ab" + times(u"a", 40);
    // Both hits lie near the start, with the long runs of a behind them, so a search from the end
    // has to pass tens of thousands of false candidates first.
    std::u16string text = u"a" + target + target + times(u"a", 20000) + target + times(u"a", 60000);
    cases.push_back({"one unit repeated, backwards", text, target, true});
  }
  return cases;
}

// Every occurrence that does not overlap an earlier one, from the start or
// (`last`) from the end, the plain way.
std::vector<std::size_t> naiveOccurrences(std::u16string_view text, std::u16string_view target, bool caseSensitive,
                                          bool last) {
  const char16_t* upper = upperCharsTable();
  // Reads as many units as the target has from s on, so the caller must make sure that they exist.
  const auto at = [&](std::size_t s) {
    for (std::size_t k = 0; k < target.size(); ++k)
      if (caseSensitive ? text[s + k] != target[k] : upper[text[s + k]] != upper[target[k]]) return false;
    return true;
  };
  std::vector<std::size_t> out;
  const std::size_t m = target.size();
  if (!last) {
    // No step in the loop header: a hit advances by the whole target and a miss by one unit. The
    // target must not be empty, or a hit would not advance at all.
    for (std::size_t s = 0; s + m <= text.size();) {
      if (at(s)) {
        out.push_back(s);
        s += m;
      } else {
        ++s;
      }
    }
  } else {
    // The condition also protects the subtraction, since end - m would wrap around below zero.
    for (std::size_t end = text.size(); end >= m;) {
      if (at(end - m)) {
        out.push_back(end - m);
        end -= m;
      } else {
        --end;
      }
    }
  }
  return out;
}

TEST(SubstringSearcher, HostileTextsGoOnByTheFallbackAndFindEveryOccurrence) {
  for (const HostileSearch& c : hostileSearches()) {
    SCOPED_TRACE(c.name);
    // The two directions need lists of their own because greedy choices can differ: in aaa the
    // target aa is found at 0 from the start but at 1 from the end.
    const std::vector<std::size_t> forwards = naiveOccurrences(c.text, c.target, c.caseSensitive, false);
    const std::vector<std::size_t> backwards = naiveOccurrences(c.text, c.target, c.caseSensitive, true);
    // Without this, a searcher that finds nothing would pass by agreeing with an empty list.
    ASSERT_FALSE(forwards.empty());
    const SubstringSearcher searcher(c.target, c.caseSensitive ? nullptr : upperCharsTable());
    std::vector<std::size_t> found;
    // Each search starts just behind the last hit, the same rule the plain loop follows.
    for (std::size_t at = searcher.find(c.text, 0); at != kNotFound; at = searcher.find(c.text, at + c.target.size()))
      found.push_back(at);
    EXPECT_EQ(found, forwards);
    found.clear();
    // The end is exclusive, so passing the last hit's start makes the next one finish before it.
    // The condition sets at before anything reads it.
    for (std::size_t end = c.text.size(), at; (at = searcher.findLast(c.text, 0, end)) != kNotFound; end = at)
      found.push_back(at);
    EXPECT_EQ(found, backwards);

    EXPECT_EQ(countSubstring(c.text, c.target, c.caseSensitive), forwards.size());
    EXPECT_EQ(rangeOfString(c.text, c.target, {0, c.text.size()}, c.caseSensitive, true),
              (Range{backwards.front(), c.target.size()}));
    std::u16string replaced = c.text, want;
    std::size_t copied = 0;
    // Builds the expected text by copying the gap before each hit and putting in the replacement;
    // the tail behind the last hit follows after the loop.
    for (const std::size_t at : forwards) {
      want.append(c.text, copied, at - copied).append(u"<>");
      copied = at + c.target.size();
    }
    want.append(c.text, copied);
    EXPECT_EQ(replaceString(replaced, c.target, u"<>", c.caseSensitive), forwards.size());
    EXPECT_EQ(replaced, want);
  }
}

// A long text that makes the candidate check fail at every position: the
// fallback must still find the one occurrence at the end, both ways.
TEST(SubstringSearcher, FallbackFindsTheOccurrence) {
  // With the b added below, the only hit of 31 a's and a b starts at 200001 - 32 = 199969.
  std::u16string text(200000, u'a');
  const std::u16string target = std::u16string(31, u'a') + u'b';
  text += u'b';
  const SubstringSearcher searcher(target);
  EXPECT_EQ(searcher.find(text, 0), text.size() - target.size());
  EXPECT_EQ(searcher.findLast(text, 0), text.size() - target.size());
  const std::u16string reversed = u'b' + std::u16string(31, u'a');
  // The mirror image: the hit is at 0, so the backward search has to cross all 200000 a's, while
  // the forward one has it at once.
  std::u16string text2 = u'b' + std::u16string(200000, u'a');
  EXPECT_EQ(SubstringSearcher(reversed).findLast(text2, 0), 0u);
  EXPECT_EQ(SubstringSearcher(reversed).find(text2, 0), 0u);
}

}  // namespace
}  // namespace quillora
