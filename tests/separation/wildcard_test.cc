// SPDX-License-Identifier: Apache-2.0
#include "quillora/separation/wildcard.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "quillora/platform/text/utf.h"
#include "tests/separation/wildcard_reference.h"
#include "quillora/text/character_classes.h"

namespace quillora {
namespace {

struct Identity {
  char16_t operator()(char16_t c) const { return c; }
};

bool simple(std::u16string_view t, std::u16string_view p) {
  return stringMatchesWildcard(t.data(), t.data() + t.size(), p.data(), p.data() + p.size());
}
bool unix(std::u16string_view t, std::u16string_view p) {
  return stringMatchesUnixWildcard(t.data(), t.data() + t.size(), p.data(), p.data() + p.size());
}

// lo to hi units drawn from `from`.
std::u16string randomUnits(std::mt19937& rng, std::u16string_view from, std::size_t lo, std::size_t hi) {
  std::u16string s;
  for (std::size_t k = lo + rng() % (hi - lo + 1); k > 0; --k) s.push_back(from[rng() % from.size()]);
  return s;
}

struct MatchCase {
  std::u16string_view text, pattern;
  bool matches;
};

void expectCases(const char* what, bool (*like)(std::u16string_view, std::optional<std::u16string_view>),
                 std::initializer_list<MatchCase> cases) {
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(testing::Message() << what << ": " << utf8FromUtf16(c.text) << " ~ " << utf8FromUtf16(c.pattern));
    EXPECT_EQ(like(c.text, c.pattern), c.matches);
  }
}

TEST(IsLikeWildcard, StarsAndQuestionMarks) {
  expectCases("simple", isLikeWildcard,
              {
                  {u"abc", u"a*c", true},   {u"abc", u"a?c", true},  {u"abc", u"*", true},
                  {u"abc", u"abc*", true},  {u"abc", u"*abc", true}, {u"abc", u"***", true},
                  {u"abc", u"ab", false},   {u"abc", u"abcd", false}, {u"abc", u"a?", false},
                  {u"abc", u"?", false},    {u"", u"*", false},      {u"", u"", false},
                  {u"abc", u"", false},     {u"a[b", u"a[b", true},   // '[' is itself here
                  {u"a", u"[ab]", false},   {u"a]", u"a]", true},    {u"ab", u"*?*?*", true},
                  {u"ab", u"*?*?*?", false},
              });
  EXPECT_FALSE(isLikeWildcard(u"abc", std::nullopt));
  EXPECT_FALSE(isLikeUnixWildcard(u"abc", std::nullopt));
  EXPECT_FALSE(isCaseInsensitiveLikeWildcard(u"abc", std::nullopt));
}

TEST(IsLikeUnixWildcard, Classes) {
  expectCases("unix", isLikeUnixWildcard,
              {
                  {u"b", u"[abc]", true},
                  {u"b", u"[a-c]", true},
                  {u"b", u"[a|b]", true},
                  {u"|", u"[a|b]", false},  // '|' separates, it is no item
                  {u"b", u"[^xyz]", true},
                  {u"y", u"[^xyz]", false},
                  {u"d", u"[a-c]", false},
                  {u"]", u"[]", false},     // no item accepts nothing
                  {u"x", u"[^]", true},     // negated, accepts everything
                  {u"[", u"[-a]", true},    // the range starts at the '['
                  {u"\\", u"[-a]", true},
                  {u"a", u"[-a]", true},
                  {u"Z", u"[-a]", false},
                  {u"b", u"[a-]b]", true},  // ']' is the bound of a-], reading goes on to 'b'
                  {u"ab]", u"[a-]b]", true},  // 'a' matched before that ']', so "b]" follows
                  {u"a", u"[a-]b]", false},
                  {u"a", u"a[", false},     // a pattern ending in '[' never matches
                  {u"a[", u"a[", false},
                  {u"ab", u"a[bc", true},   // never closed: runs to the end
                  {u"ac", u"a[bc", true},
                  {u"a]", u"a]", true},     // ']' outside a class is itself
                  {u"a", u"[a-]", true},    // never closed: ']' is the range's bound
                  {u"-", u"[a-]", false},
                  {u"a", u"[a-", true},     // a '-' at the very end is ignored
                  {u"-", u"[a-", false},
                  {u"x7y", u"*[0-9]*", true},
                  {u"xy", u"*[0-9]*", false},
                  {u"IMG_0042.JPG", u"IMG_????.JPG", true},
                  {u"b", u"[^-a]", true},   // the range starts at '^'
                  {u"_", u"[^-a]", false},
              });
}

TEST(IsCaseInsensitiveLikeWildcard, UpperCaseTable) {
  expectCases("simple", isCaseInsensitiveLikeWildcard,
              {
                  {u"ABC", u"a*c", true},
                  {u"abc", u"A?C", true},
                  {u"\u00DF", u"\u00DF", true},
                  {u"SS", u"\u00DF", false},  // U+00DF upper-cases to two units: only itself
                  {u"\u00DF", u"ss", false},
                  {u"\u00C9t\u00E9", u"\u00E9T\u00C9", true},
              });
  expectCases("unix", isCaseInsensitiveLikeUnixWildcard,
              {
                  {u"ABC", u"[a-c]BC", true},
                  {u"abc", u"[A-C]bc", true},
                  {u"D", u"[a-c]", false},
              });
}

TEST(Matchers, TableFormsConvertOnlyTheText) {
  const char16_t* upper = initUpperCharsTable();
  const std::u16string_view text = u"abc";
  const std::u16string_view converted = u"A*C";
  const std::u16string_view unconverted = u"a*c";
  EXPECT_TRUE(stringMatchesWildcardUsingUnicharTable(text.data(), text.data() + 3, converted.data(),
                                                     converted.data() + 3, upper));
  EXPECT_FALSE(stringMatchesWildcardUsingUnicharTable(text.data(), text.data() + 3, unconverted.data(),
                                                      unconverted.data() + 3, upper));
  EXPECT_TRUE(stringMatchesUnixWildcardUsingUnicharTable(text.data(), text.data() + 3, unconverted.data(),
                                                         unconverted.data() + 3, nullptr));
  // The core matchers, unlike the text forms, let "*" and "" match the empty text.
  EXPECT_TRUE(simple(u"", u"*"));
  EXPECT_TRUE(simple(u"", u""));
  EXPECT_FALSE(simple(u"a", u""));
}

// Random small patterns and texts over the units that mean something,
// against the rules as written (recursive backtracking).
TEST(Matchers, AgreeWithTheRecursiveReference) {
  const char16_t* upper = initUpperCharsTable();
  std::mt19937 rng(11);
  for (int round = 0; round < 60000; ++round) {
    const std::u16string p = randomUnits(rng, u"ab*?[]^-|", 0, 8);
    const std::u16string t = randomUnits(rng, u"abA]-[^", 0, 6);
    SCOPED_TRACE(utf8FromUtf16(t) + " ~ " + utf8FromUtf16(p));
    const char16_t* tb = t.data();
    const char16_t* te = tb + t.size();
    const char16_t* pb = p.data();
    const char16_t* pe = pb + p.size();
    ASSERT_EQ(stringMatchesWildcard(tb, te, pb, pe), wildcard_reference::matches(t, p, false, Identity{}));
    ASSERT_EQ(stringMatchesUnixWildcard(tb, te, pb, pe), wildcard_reference::matches(t, p, true, Identity{}));
    auto map = [upper](char16_t c) { return upper[c]; };
    ASSERT_EQ(stringMatchesUnixWildcardUsingUnicharTable(tb, te, pb, pe, upper),
              wildcard_reference::matches(t, p, true, map));
  }
}

// Classes that take ']' as a range bound resume at different places for
// different units ("[a-]*b]": after 'a' at "*b]", after 'b' at the end), the
// one shape where backing up to the last '*' alone would answer wrongly.
TEST(Matchers, ClassesResumingAtDifferentPlacesAgreeWithTheReference) {
  EXPECT_TRUE(unix(u"aba", u"*[a-]*b]a"));
  EXPECT_TRUE(unix(u"aZY", u"*[a-]*Z]Y"));
  EXPECT_FALSE(unix(u"aZZ", u"*[a-]*Z]Y"));
  std::mt19937 rng(3);
  for (int round = 0; round < 40000; ++round) {
    const std::u16string p = randomUnits(rng, u"ab*?", 0, 2) + u"[" + randomUnits(rng, u"ab*-]^|", 2, 6) + u"]" +
                             randomUnits(rng, u"ab*?[]-", 0, 3);
    const std::u16string t = randomUnits(rng, u"ab]-", 0, 5);
    SCOPED_TRACE(utf8FromUtf16(t) + " ~ " + utf8FromUtf16(p));
    ASSERT_EQ(unix(t, p), wildcard_reference::matches(t, p, true, Identity{}));
  }
}

// The compiled program against the matcher it stands in for and the
// reference: random patterns over the units that mean something, ASCII and
// not (class members past ASCII take the slow path), and texts of every
// length from well below to well above the pattern's fixed steps.
TEST(UnixWildcardProgram, AgreesWithTheMatcherAndTheReference) {
  std::mt19937 rng(28);
  const std::u16string_view patternUnits = u"ab*?[]^-|\u00e9\u0100\uffff";
  const std::u16string_view textUnits = u"abA]-[^\u00e9\u00ff\u0100\uffff";
  for (int round = 0; round < 20000; ++round) {
    const std::u16string p = randomUnits(rng, patternUnits, 0, 10);
    const UnixWildcardProgram program(p);
    for (std::size_t length = 0; length <= p.size() + 3; ++length) {
      const std::u16string t = randomUnits(rng, textUnits, length, length);
      SCOPED_TRACE(utf8FromUtf16(t) + " ~ " + utf8FromUtf16(p));
      const bool expected = unix(t, p);
      ASSERT_EQ(program.matches(t), expected);
      if (p.size() <= 8 && t.size() <= 8) {
        ASSERT_EQ(expected, wildcard_reference::matches(t, p, true, Identity{}));
      }
    }
  }
}

// Texts built to match, so the steps' success paths and the leftmost search
// between stars are exercised, not only early rejections.
TEST(UnixWildcardProgram, MatchesNamesThatFitAndRejectsNearMisses) {
  const std::u16string_view photo = u"IMG_[0-9]???.JPG";
  const std::u16string_view middle = u"*_[0-9][0-9]*-[^a-z]x*.[ch]";
  const std::u16string_view pastAscii = u"[\u00e0-\u00ff]*[^\u0100]";
  const std::u16string_view unclosed = u"a*[bc";
  const std::u16string_view endsInBracket = u"a*[";
  const std::u16string_view closeAsBound = u"*[a-]*b]a";  // the general matcher
  const MatchCase cases[] = {
      {u"IMG_0042.JPG", photo, true},       {u"IMG_9\u00e9x .JPG", photo, true},  {u"IMG_a042.JPG", photo, false},
      {u"IMG_0042.JPGx", photo, false},     {u"IMG_004.JPG", photo, false},       {u"IMG_0042.JPg", photo, false},
      {u"x_12-Zx.c", middle, true},         {u"a_b_12q-Zx-Qx.h", middle, true},    {u"x_12-zx.c", middle, false},
      {u"_12-Zx.", middle, false},          {u"_12-\u00e9x.h", middle, true},     {u"\u00e9\u0101", pastAscii, true},
      {u"\u00e9\u0100", pastAscii, false}, {u"e\u0101", pastAscii, false},        {u"aXc", unclosed, true},
      {u"aXcd", unclosed, false},           {u"a[", endsInBracket, false},        {u"aba", closeAsBound, true},
      {u"abb", closeAsBound, false},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.text) + " ~ " + utf8FromUtf16(c.pattern));
    EXPECT_EQ(UnixWildcardProgram(c.pattern).matches(c.text), c.matches);
    EXPECT_EQ(unix(c.text, c.pattern), c.matches);
  }
}

TEST(Matchers, BadPatternsStayLinear) {
  // Exponential for the recursive walk, one backing-up pass here.
  const std::u16string as(10000, u'a');
  EXPECT_FALSE(simple(as, u"*a*a*a*a*a*b"));
  EXPECT_TRUE(simple(as + u"b", u"*a*a*a*a*a*b"));
  EXPECT_FALSE(unix(as, u"*a*[a]*a*[a-a]*a*b"));
  // A pattern of a million units: no recursion, so no stack to run out of.
  std::u16string stars(1000000, u'*');
  EXPECT_TRUE(simple(u"xyz", stars));
  EXPECT_FALSE(simple(u"xyz", stars + u"b"));
  std::u16string longClass = u"[" + std::u16string(1000000, u'a') + u"-]b]";
  EXPECT_TRUE(unix(u"b", longClass));  // the walk over position sets
  EXPECT_FALSE(unix(u"c", longClass));
}

TEST(WildcardType, Kinds) {
  struct Case {
    std::u16string_view pattern;
    unsigned kind;
  } cases[] = {
      {u"abc", 0},     {u"a?c", 1},   {u"abc*", 2},  {u"*abc", 3},   {u"*abc*", 4},  {u"a*c", 5},
      {u"a*b*c", 5},   {u"*a?c", 5},  {u"[ab]*c*", 6}, {u"[ab]c*", 7}, {u"*[ab]c", 8}, {u"[ab]c", 9},
      {u"a*[b]c", 6},  {u"*", 10},    {u"?", 10},    {u"*?", 10},    {u"a]b", 10},   {u"a[b[c]]", 10},
      {u"a[bc", 10},   {u"**abc**", 4}, {u"", 0},    {u"[]", 10},    {u"a[]b", 0},  // the empty class leaves
      {u"*[]*a", 5},   // two stars: the class between them is gone, but its ']' keeps them apart
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.pattern));
    EXPECT_EQ(wildcardType(c.pattern), c.kind);
  }
}

TEST(OptimizeWildcard, NormalisesAndFindsTheCore) {
  struct Case {
    std::u16string_view pattern;
    std::size_t minimum;
    unsigned kind;
    std::u16string_view normalised;
    Range core;
  } cases[] = {
      {u"**abc**", 1, 4, u"*abc*", {1, 3}},
      {u"*ab*", 3, 10, u"*ab*", {0, 4}},  // too short for a pattern with a star
      {u"ab", 3, 0, u"ab", {0, 2}},       // the minimum applies only with a star
      {u"[a|b]c*", 1, 7, u"[ab]c*", {0, 5}},
      {u"**[ab]c", 1, 8, u"*[ab]c", {1, 5}},
      {u"x[]y*", 1, 2, u"xy*", {0, 2}},
      {u"a[^]b", 1, 0, u"ab", {0, 2}},
      {u"[^a-c]", 1, 9, u"[^a-c]", {0, 6}},
      {u"abc*", 1, 2, u"abc*", {0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.pattern));
    std::u16string p(c.pattern);
    Range core{99, 99};
    EXPECT_EQ(optimizeWildcard(p.data(), p.data() + p.size(), &core, c.minimum), c.kind);
    EXPECT_EQ(std::u16string_view(p).substr(0, c.normalised.size()), c.normalised);
    EXPECT_EQ(core, c.core);
  }
  std::u16string bad = u"a]b";
  Range untouched{7, 7};
  EXPECT_EQ(optimizeWildcard(bad.data(), bad.data() + bad.size(), &untouched, 1), 10u);
  EXPECT_EQ(untouched, (Range{7, 7}));  // an early stop writes no core
}

// The optimised match of the normalised pattern gives the answers of the
// plain matcher on the original, for patterns without classes (which
// normalisation may take out).
TEST(OptimizedWildcard, AgreesWithTheMatcher) {
  const char16_t* upper = initUpperCharsTable();
  std::mt19937 rng(5);
  for (int round = 0; round < 20000; ++round) {
    const std::u16string p = randomUnits(rng, u"ab*?", 0, 7);
    const std::u16string t = randomUnits(rng, u"abA", 0, 6);
    std::u16string normalised = p;
    Range core;
    const unsigned kind = optimizeWildcard(normalised.data(), normalised.data() + normalised.size(), &core, 1);
    if (kind == kWildcardUnusable) continue;
    SCOPED_TRACE(utf8FromUtf16(t) + " ~ " + utf8FromUtf16(p));
    ASSERT_EQ(stringMatchesOptimizedWildcard(t.data(), t.data() + t.size(), normalised.data(), kind, core),
              simple(t, p));
    std::u16string converted = normalised;
    prepareWildcardUsingUnicharTable(converted.data(), converted.data() + converted.size(), upper);
    std::u16string original = p;
    prepareWildcardUsingUnicharTable(original.data(), original.data() + original.size(), upper);
    ASSERT_EQ(stringMatchesOptimizedWildcard(t.data(), t.data() + t.size(), converted.data(), kind, core, upper),
              wildcard_reference::matches(t, original, false, [upper](char16_t c) { return upper[c]; }));
  }
  // Classes keep their meaning in the kinds that have them.
  std::u16string p = u"*[0-9]?x*";
  Range core;
  const unsigned kind = optimizeWildcard(p.data(), p.data() + p.size(), &core, 1);
  EXPECT_EQ(kind, 6u);
  const std::u16string_view t = u"ab7zx";
  EXPECT_TRUE(stringMatchesOptimizedWildcard(t.data(), t.data() + t.size(), p.data(), kind, core));
  EXPECT_FALSE(stringMatchesOptimizedWildcard(t.data(), t.data() + t.size(), p.data(), 10, core));
}

TEST(WildcardLength, CountsUnitsAndClasses) {
  struct Case {
    std::u16string_view pattern;
    std::size_t min, max;
  } cases[] = {
      {u"a*[bc]?d", 4, kNotFound}, {u"a*b", 2, kNotFound}, {u"a[bc]d", 3, 3}, {u"", 0, 0},
      {u"a[bc", 2, 2},              {u"[]]", 2, 2},        {u"???", 3, 3},     {u"*", 0, kNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.pattern));
    EXPECT_EQ(wildcardLength(c.pattern), c.min);
    EXPECT_EQ(minWildcardLen(c.pattern.data(), c.pattern.data() + c.pattern.size()), c.min);
    EXPECT_EQ(maxWildcardLen(c.pattern.data(), c.pattern.data() + c.pattern.size()), c.max);
  }
}

TEST(WildcardTables, ChosenByTheLowBitsAndRelated) {
  initSeparatorsAndTables();
  const char16_t* upper = upperCharsTable();
  const char16_t* umlauts = umlautsCharsTable();
  const char16_t* upperUmlauts = upperUmlautsCharsTable();
  const char16_t* lower = lowerCharsTable();
  const char16_t* lowerUmlauts = lowerUmlautsCharsTable();
  EXPECT_EQ(unicharTableForWildcardComparison(0), nullptr);
  EXPECT_EQ(unicharTableForWildcardComparison(1), upper);
  EXPECT_EQ(unicharTableForWildcardComparison(2), umlauts);
  EXPECT_EQ(unicharTableForWildcardComparison(3), upperUmlauts);
  EXPECT_EQ(unicharTableForWildcardComparison(4 | 1), upper);

  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool part;
  } cases[] = {
      {upper, upper, true},          {upper, upperUmlauts, true},   {upper, lowerUmlauts, false},
      {lower, lowerUmlauts, true},   {lower, upperUmlauts, false},  {umlauts, upperUmlauts, true},
      {umlauts, lowerUmlauts, true}, {umlauts, upper, false},       {upperUmlauts, upper, false},
      {nullptr, nullptr, false},     {upper, nullptr, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(isUnicharTablePartOfConversionTable(cases[i].a, cases[i].b), cases[i].part);
  }

  std::u16string p = u"\u00E9a*[b-c]";
  prepareWildcardUsingUnicharTable(p.data(), p.data() + p.size(), upperUmlauts);
  EXPECT_EQ(p, u"EA*[B-C]");
  prepareWildcardUsingUnicharTable(p.data(), p.data() + p.size(), nullptr);
  EXPECT_EQ(p, u"EA*[B-C]");
}

TEST(WildcardTables, FuzzyAnalogyIsKept) {
  EXPECT_DOUBLE_EQ(minWildcardFuzzyAnalogy(), 0.75);
  setMinWildcardFuzzyAnalogy(0.5);
  EXPECT_DOUBLE_EQ(minWildcardFuzzyAnalogy(), 0.5);
  setMinWildcardFuzzyAnalogy(0.75);
}

}  // namespace
}  // namespace quillora
