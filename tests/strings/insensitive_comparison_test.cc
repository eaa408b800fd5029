// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/insensitive_comparison.h"

#include <gtest/gtest.h>

#include <string>

#include "quillora/platform/text/utf.h"
#include "quillora/text/character_classes.h"

namespace quillora {
namespace {

using Optional = std::optional<std::u16string_view>;

// Exercises comparison, ordering and search of UTF-16 and byte texts, exact and under several
// foldings. Equality and affix functions give a truth value, ordering gives a signed difference,
// and search gives an index or kNotFound. EqualityCase and expectAll serve the functions that take
// a text and an optional second one; other tests keep their own tables, or lambdas that unpack
// views into pointer and length. Absent and empty texts get separate rows, because the functions
// do not agree on them.
struct EqualityCase {
  std::u16string_view text;
  Optional other;
  bool equal;
};

// Runs one function over a table. For an affix function the second text is the prefix or suffix,
// and the trace prints "none" for an absent one so that it is not mistaken for an empty text.
void expectAll(const char* what, bool (*f)(std::u16string_view, Optional), std::initializer_list<EqualityCase> cases) {
  for (const EqualityCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << what << ": " << utf8FromUtf16(c.text) << " / "
                                      << (c.other ? utf8FromUtf16(*c.other) : "none"));
    EXPECT_EQ(f(c.text, c.other), c.equal);
  }
}

TEST(InsensitiveComparison, EqualityOfTexts) {
  // Surrogate pairs fold as one character, so the Deseret letters match across case. The literals
  // with an unpaired surrogate are split in two because the letter after it is a hex digit and
  // would be read as part of the escape.
  expectAll("full folding", isEqualToStringNoCase,
            {
                {u"", u"", true},
                {u"abc", std::nullopt, false},
                {u"ABC", u"abc", true},
                {u"abc", u"abd", false},
                {u"stra\u00DFe", u"strasse", false},  // lengths differ, whatever the folding
                {u"\u017F", u"s", true},              // LATIN SMALL LETTER LONG S folds to s
                {u"\u212A", u"k", true},              // KELVIN SIGN
                {u"\u03A3\u03C3", u"\u03C2\u03A3", true},
                {u"\U00010400", u"\U00010428", true},  // Deseret capital and small
                {u"x\U00010400", u"x\U00010401", false},
                {u"\xD800" u"a", u"\xD800" u"A", true},  // an unpaired surrogate folds to itself
                {u"\xD801\xDC00", u"\xD801\xDC28", true},
                {u"\xDC00\xD800", u"\xD800\xDC00", false},
                {u"\uFFFF\uFFFE", u"\uFFFF\uFFFE", true},
            });
  // This folding loses information: accents and case are dropped, and two different ideographs
  // compare equal. A true result therefore does not mean that the texts are the same.
  expectAll("ASCII", isAsciiEqualToStringNoCase,
            {
                {u"\u00C9t\u00E9", u"eTE", true},
                {u"\u00DF", u" ", true},  // both fold to U+0020
                {u"\u00DF", u"s", false},
                {u"\u4E2D", u"\u6587", true},
                {u"ab", u"abc", false},
                {u"", std::nullopt, false},
            });
  expectAll("without diacritics", isNonUmlautedEqualToStringNoCase,
            {
                {u"\u00FC", u"U", true},
                {u"U", u"u", true},
                {u"\u00FC", u"u", true},
                {u"\u00FC", u"v", false},
                {u"a", std::nullopt, false},
            });
}

TEST(InsensitiveComparison, Affixes) {
  // An empty prefix gives false here, unlike the usual starts-with convention, and so does an
  // absent one.
  expectAll("prefix", hasPrefixNoCase,
            {
                {u"Hello", u"HE", true},
                {u"Hello", u"hello", true},
                {u"Hello", u"", false},
                {u"He", u"Hello", false},
                {u"Hello", std::nullopt, false},
                {u"\u212Aelvin", u"k", true},
            });
  expectAll("suffix", hasSuffixNoCase,
            {
                {u"Hello", u"LLO", true},
                {u"Hello", u"hell", false},
                {u"Hello", u"", false},
                {u"lo", u"Hello", false},
            });
}

TEST(InsensitiveComparison, Ranges) {
  const std::u16string_view text = u"Hello w\u00F6rld";
  struct Case {
    Range range;
    Optional other;
    // Four answers for one slice: the 5 units from index 6 equal "world" only for the two
    // functions that drop accents. The range of 6 units from there would end at 12, past the 11
    // units of the text, and gives false instead of being cut short.
    bool exact, noCase, ascii, nonUmlauted;
  } cases[] = {
      {{6, 5}, u"w\u00F6rld", true, true, true, true},
      {{6, 5}, u"W\u00D6RLD", false, true, true, true},
      {{6, 5}, u"world", false, false, true, true},
      {{0, 0}, u"", true, true, true, true},
      {{0, 0}, std::nullopt, true, true, false, false},  // none counts as empty only for the first two
      {{6, 6}, u"w\u00F6rld!", false, false, false, false},  // past the end
      {{kNotFound, 1}, u"x", false, false, false, false},
      {{0, 5}, u"Hell", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.range.location << "+" << c.range.length);
    EXPECT_EQ(rangeIsEqualTo(text, c.range, c.other), c.exact);
    EXPECT_EQ(rangeIsEqualToNoCase(text, c.range, c.other), c.noCase);
    EXPECT_EQ(rangeIsAsciiEqualToNoCase(text, c.range, c.other), c.ascii);
    EXPECT_EQ(rangeIsNonUmlautedEqualToNoCase(text, c.range, c.other), c.nonUmlauted);
  }
}

TEST(InsensitiveComparison, ThroughATable) {
  const char16_t* upper = upperCharsTable();
  // Two sides without units are equal, whether absent or empty. A null table means that units are
  // compared as they stand, so abc and ABC differ below.
  EXPECT_TRUE(equalStringsUsingConversionTable(std::nullopt, u"", upper));
  EXPECT_TRUE(equalStringsUsingConversionTable(std::nullopt, std::nullopt, nullptr));
  EXPECT_TRUE(equalStringsUsingConversionTable(u"abc", u"ABC", upper));
  EXPECT_FALSE(equalStringsUsingConversionTable(u"abc", u"ABC", nullptr));
  EXPECT_TRUE(equalStringsUsingConversionTable(u"abc", u"abc", nullptr));
  EXPECT_FALSE(equalStringsUsingConversionTable(u"abc", u"ABCD", upper));
  EXPECT_TRUE(equalStringsUsingConversionTable(u"\u00E9", u"E", upperUmlautsCharsTable()));
}

TEST(InsensitiveComparison, MembersOfASet) {
  // Units outside the set are skipped on both sides: "Hi, You" and "Hi-You!" both reduce to HiYou,
  // and "a-bc" reduces to abc, which starts with ab.
  const std::uint8_t* alphaNum = alphaNumCharacterSetRep();
  struct Case {
    Optional a, b;
    bool equal, equalNoCase, prefix, prefixNoCase;
  } cases[] = {
      {u"Hi, You", u"hiyou", false, true, false, true},
      {u"Hi, You", u"Hi-You!", true, true, true, true},
      {u"a-bc", u"ab", false, false, true, true},  // b's members lead a's
      {u"ab", u"a-bc", false, false, false, false},
      {std::nullopt, std::nullopt, true, true, true, true},
      {u"--", std::nullopt, true, true, true, true},  // no members on either side
      {std::nullopt, u"x", false, false, false, false},
      {u"x", std::nullopt, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.a ? utf8FromUtf16(*c.a) : "none") << " / "
                                      << (c.b ? utf8FromUtf16(*c.b) : "none"));
    EXPECT_EQ(equalStringsUsingCharacterSetRep(c.a, c.b, alphaNum), c.equal);
    EXPECT_EQ(equalStringsNoCaseUsingCharacterSetRep(c.a, c.b, alphaNum), c.equalNoCase);
    // An absent prefix is accepted here: x against none gives true, where hasPrefixNoCase gives
    // false.
    EXPECT_EQ(hasPrefixUsingCharacterSetRep(c.a, c.b, alphaNum), c.prefix);
    EXPECT_EQ(hasPrefixNoCaseUsingCharacterSetRep(c.a, c.b, alphaNum), c.prefixNoCase);
  }
  const std::u16string_view a = u"x-Y", b = u"xy";
  EXPECT_TRUE(equalCharsNoCaseOfCharacterSetRep(a.data(), a.size(), b.data(), b.size(), alphaNum));
  EXPECT_FALSE(equalCharsOfCharacterSetRep(a.data(), a.size(), b.data(), b.size(), alphaNum));
  // The length argument sets how much of b is the prefix: 1 takes x, which matches as it stands,
  // while 2 takes xy, which needs case folding to match the Y.
  EXPECT_TRUE(hasPrefixCharsOfCharacterSetRep(a.data(), a.size(), b.data(), 1, alphaNum));
  EXPECT_TRUE(hasPrefixCharsNoCaseOfCharacterSetRep(a.data(), a.size(), b.data(), 2, alphaNum));
}

TEST(InsensitiveComparison, OrderingIsADifference) {
  auto units = [](std::u16string_view a, std::u16string_view b) {
    return fastCompareUnichars(a.data(), a.size(), b.data(), b.size());
  };
  auto unitsNoCase = [](std::u16string_view a, std::u16string_view b) {
    return fastCaseInsensitiveCompareUnichars(a.data(), a.size(), b.data(), b.size());
  };
  // The first differing unit decides, by subtraction; if the shared part is equal, the lengths are
  // subtracted, here 2 - 3. Callers can use the sign but must not expect just -1, 0 and 1.
  EXPECT_EQ(units(u"ab", u"abc"), -1);  // the length difference
  EXPECT_EQ(units(u"ac", u"ab"), 1);    // 'c' - 'b'
  EXPECT_EQ(units(u"a", u"c"), -2);     // not clamped
  EXPECT_EQ(units(u"", u""), 0);
  EXPECT_EQ(unitsNoCase(u"a", u"A"), 0);
  EXPECT_EQ(unitsNoCase(u"abcd", u"AB"), 2);
  EXPECT_EQ(unitsNoCase(u"a", u"b"), 'A' - 'B');
  EXPECT_EQ(compareCharacters(u"b", 1, u"a", 1), 1);
  EXPECT_EQ(caseInsensitiveCompareCharacters(u"B", 1, u"b", 1), 0);

  // Byte runs: sign extension makes 0xE9 the unit U+FFE9.
  EXPECT_EQ(fastCompareUnicharsWithChars(u"a", 1, "b", 1), -1);
  EXPECT_EQ(fastCompareUnicharsWithChars(u"\uFFE9", 1, "\xE9", 1), 0);
  EXPECT_EQ(compareCharacters(u"abc", 3, "ab", 2), 1);
  EXPECT_EQ(fastCaseInsensitiveCompareUnicharsWithChars(u"ABC", 3, "abd", 3), 'C' - 'D');
  EXPECT_EQ(caseInsensitiveCompareCharacters(u"x", 1, "X", 1), 0);
  // As a signed byte 0x80 is -128, so the result is -128 - 97 = -225, and bytes beyond ASCII sort
  // before the ASCII ones.
  EXPECT_EQ(fastCompareChars("\x80", 1, "a", 1), -128 - 'a');  // signed bytes
  EXPECT_EQ(fastCompareChars("ab", 2, "ab", 2), 0);
  EXPECT_EQ(fastCaseInsensitiveCompareChars("abc", 3, "ABD", 3), 'C' - 'D');

  const char16_t* umlauts = umlautsCharsTable();
  EXPECT_EQ(fastCompareUnicharsUsingConversionTable(u"\u00E9", 1, u"e", 1, umlauts), 0);
  // Without a table the accented unit keeps its value: 0xE9 - 0x65 = 132.
  EXPECT_EQ(fastCompareUnicharsUsingConversionTable(u"\u00E9", 1, u"e", 1, nullptr), 0xE9 - 'e');
}

TEST(InsensitiveComparison, Containment) {
  auto contains = [](std::u16string_view hay, std::u16string_view needle, bool noCase) {
    return noCase ? fastCaseInsensitiveContainsUnichars(hay.data(), hay.size(), needle.data(), needle.size())
                  : fastContainsUnichars(hay.data(), hay.size(), needle.data(), needle.size());
  };
  // An empty needle is not found, not even at index 0.
  EXPECT_EQ(contains(u"abc", u"", false), kNotFound);
  EXPECT_EQ(contains(u"abc", u"abc", false), 0u);
  EXPECT_EQ(contains(u"abc", u"abcd", false), kNotFound);
  EXPECT_EQ(contains(u"hello world", u"WORLD", true), 6u);
  EXPECT_EQ(contains(u"hello world", u"WORLD", false), kNotFound);
  // The try at index 1 matches three units and fails on the fourth. The real hit at 3 starts
  // inside those matched units, so a search that jumped past them would miss it.
  EXPECT_EQ(contains(u"aXaXaXb", u"xaxb", true), 3u);

  const std::u16string_view hay = u"Hello World";
  EXPECT_EQ(fastUnicharsContainChars(hay.data(), hay.size(), "World", 5), 6u);
  EXPECT_EQ(fastCaseInsensitiveUnicharsContainChars(hay.data(), hay.size(), "WORLD", 5), 6u);
  EXPECT_EQ(fastUnicharsContainChars(hay.data(), hay.size(), "", 0), kNotFound);
  // The needle comes first in this function and the text second. The last argument asks for exact
  // case when true, so LD is found at 9 only with false.
  EXPECT_EQ(positionOfCharacters("LD", 2, hay.data(), hay.size(), false), 9u);
  EXPECT_EQ(positionOfCharacters("LD", 2, hay.data(), hay.size(), true), kNotFound);
  EXPECT_EQ(positionOfCharacters("ld", 2, hay.data(), hay.size(), true), 9u);

  // "a…ab" in "a…a": found (or not) in one pass, not in n·m steps.
  const std::u16string as(300000, u'a');
  const std::u16string needle = std::u16string(3000, u'a') + u"b";
  // A plain nested loop would match 3,000 units at each of 297,000 starts before failing on the b,
  // nearly 900 million comparisons.
  EXPECT_EQ(contains(as, needle, false), kNotFound);
  EXPECT_EQ(contains(as, needle, true), kNotFound);
  const std::string bytes = std::string(3000, 'A') + "b";
  EXPECT_EQ(fastCaseInsensitiveUnicharsContainChars(as.data(), as.size(), bytes.data(), bytes.size()), kNotFound);
}

TEST(InsensitiveComparison, OnlyWhiteCharacters) {
  struct Case {
    std::u16string_view units;
    // Empty text counts as white, and so does U+FEFF.
    bool white;
  } cases[] = {{u"", true}, {u" \uFEFF\n", true}, {u" a", false}, {u"\u0085\u000B\u3000", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.units));
    EXPECT_EQ(onlyWhiteCharacters(c.units.data(), c.units.size()), c.white);
  }
}

// Byte needles are widened onto the stack up to 256 units and onto the heap
// beyond: every length around the switch finds what the unit form finds.
TEST(ByteNeedles, LengthsAcrossTheStackBufferFindAsTheUnitForm) {
  for (std::size_t n = 240; n <= 272; ++n) {
    SCOPED_TRACE(n);
    std::string needle;
    for (std::size_t i = 0; i < n; ++i) needle += static_cast<char>('a' + i % 26);
    const std::u16string units(needle.begin(), needle.end());
    const std::u16string hay = u"xyz " + units + u" tail";
    std::u16string upper = hay;
    // Only the text is raised to upper case, so the folding search must still find the lower-case
    // needle at 4 while the exact one must not.
    for (char16_t& c : upper) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    EXPECT_EQ(fastUnicharsContainChars(hay.data(), hay.size(), needle.data(), n), 4u);
    EXPECT_EQ(fastUnicharsContainChars(hay.data(), hay.size(), needle.data(), n),
              fastContainsUnichars(hay.data(), hay.size(), units.data(), n));
    EXPECT_EQ(fastCaseInsensitiveUnicharsContainChars(upper.data(), upper.size(), needle.data(), n), 4u);
    EXPECT_EQ(positionOfCharacters(needle.data(), n, upper.data(), upper.size(), true), kNotFound);
    // One byte off at the end is no match, whichever buffer holds the needle.
    needle.back() = '#';
    // The needle is changed only after the checks above, which need it intact. Its first n - 1
    // bytes still match at index 4, so the last byte alone decides the result.
    EXPECT_EQ(fastUnicharsContainChars(hay.data(), hay.size(), needle.data(), n), kNotFound);
  }
}

}  // namespace
}  // namespace quillora
