// SPDX-License-Identifier: Apache-2.0
#include "quillora/separation/separator_sets.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <span>

#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

// The sets as their definition reads, straight from ICU's categories and
// independent of the platform layer the bitmaps are built through.
bool inCategories(char16_t c, std::uint32_t mask) { return (U_MASK(u_charType(c)) & mask) != 0; }

bool in(std::span<const char16_t> units, char16_t c) { return std::find(units.begin(), units.end(), c) != units.end(); }

// The first test that holds decides, so the order matters for U+FFFF: only the last line leaves it
// out, and the lines before it must not take it in.
bool refWord(char16_t c) {
  if (inCategories(c, U_GC_ZS_MASK | U_GC_ZL_MASK | U_GC_ZP_MASK)) return true;
  // These controls are in U_GC_CC_MASK as well, so the last line would also accept them.
  if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
  // The table adds units that no mask here covers: U+00B2 is a digit-like number (No) and U+02C6 a
  // modifier letter (Lm), yet both separate.
  if (in(kDefaultWordSeparatorCharacters, c)) return true;
  // Surrogates (Cs) and private use (Co) are in none of the masks, so their ranges are spelled
  // out. Both stop one unit early: U+DFFF and U+F8FF do not separate.
  if ((c >= 0xD800 && c <= 0xDFFE) || (c >= 0xF400 && c <= 0xF8FE)) return true;
  // ICU counts U+FFFF as unassigned (Cn), so without the first condition it would come out as a
  // separator.
  return c != 0xFFFF && inCategories(c, U_GC_P_MASK | U_GC_CN_MASK | U_GC_CC_MASK | U_GC_CF_MASK | U_GC_S_MASK);
}

// Compares a bitmap with its rule unit by unit. Only the first five mismatches are printed, so a
// wholly wrong set does not flood the log; the final check still reports the full count.
template <class Ref>
void expectSet(const char* name, const std::uint8_t* set, Ref ref) {
  int mismatches = 0;
  // The counter is wider than char16_t, which would wrap from 0xFFFF to 0 and never end the loop.
  for (std::uint32_t i = 0; i <= 0xFFFF; ++i) {
    const auto c = static_cast<char16_t>(i);
    if (isMember(set, c) != ref(c) && ++mismatches <= 5) {
      ADD_FAILURE() << name << " U+" << std::hex << i << " is member: " << isMember(set, c);
    }
  }
  EXPECT_EQ(mismatches, 0) << name;
}

TEST(SeparatorSets, EverySetMatchesItsDefinitionOverAllCodeUnits) {
  expectSet("word", defaultWordSeparators(), refWord);
  expectSet("component", defaultComponentSeparators(),
            [](char16_t c) { return in(kDefaultComponentSeparatorCharacters, c); });
  // Sentences use the component table without ',' and ';', which divide parts of a sentence but do
  // not end it.
  expectSet("sentence", defaultSentenceSeparators(),
            [](char16_t c) { return c != u',' && c != u';' && in(kDefaultComponentSeparatorCharacters, c); });
  expectSet("line", defaultLineSeparators(), [](char16_t c) { return in(kDefaultLineSeparatorCharacters, c); });
  // The four units with a meaning in patterns must not separate here, or a pattern would be cut at
  // its own wildcards. '^', '-' and '|' stay separators.
  expectSet("wildcard", defaultWildcardSeparators(), [](char16_t c) {
    return c != u'*' && c != u'?' && c != u'[' && c != u']' && refWord(c);
  });
}

TEST(SeparatorSets, WordSeparatorsAtTheirEdges) {
  const std::uint8_t* words = defaultWordSeparators();
  struct Case {
    char16_t c;
    bool separates;
    const char* why;
  } cases[] = {
      {u'a', false, "letter"},
      {u'7', false, "digit"},
      {u'\u00E9', false, "letter outside ASCII"},
      {u'\u0301', false, "combining mark"},
      {u'\u02C6', true, "a modifier letter, but in the fixed table"},
      {u'\u00B2', true, "a superscript digit, but in the fixed table"},
      {char16_t{0xD800}, true, "lead surrogate"},
      {char16_t{0xDFFE}, true, "trail surrogate"},
      {char16_t{0xDFFF}, false, "the one surrogate left out"},
      {u'\uF400', true, "upper private use"},
      {u'\uF8FE', true, "upper private use"},
      {u'\uF8FF', false, "last private-use unit, left out"},
      {u'\uE000', false, "lower private use"},
      {u'\uFFFE', true, "noncharacter"},
      {u'\uFFFF', false, "outside the range the platform sets are taken over"},
      {u'\u0378', true, "unassigned"},
      {u'\u200B', true, "format character"},
      {u'\u20AC', true, "currency symbol"},
      {u'\u0000', true, "NUL, from the table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The unit is cast to int so that a failure prints its hexadecimal value.
    EXPECT_EQ(isMember(words, c.c), c.separates) << std::hex << int(c.c);
  }
}

TEST(SeparatorSets, TheTablesHoldTheirUnitsOnce) {
  // Each unit finds at least itself, so a count other than 1 means a repeated entry.
  auto distinct = [](std::span<const char16_t> units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
      if (std::count(units.begin(), units.end(), units[i]) != 1) return false;
    }
    return true;
  };
  EXPECT_TRUE(distinct(kDefaultWordSeparatorCharacters));
  EXPECT_TRUE(distinct(kDefaultComponentSeparatorCharacters));
  EXPECT_TRUE(distinct(kDefaultLineSeparatorCharacters));
}

// These compare addresses, not contents: equal pointers show that a second call returns the same
// storage, unequal ones that two sets do not share it.
TEST(SeparatorSets, EachIsBuiltOnceAndKept) {
  initSeparators();
  initWildcardSeparators();
  EXPECT_EQ(defaultWordSeparators(), defaultWordSeparators());
  EXPECT_EQ(defaultWildcardSeparators(), defaultWildcardSeparators());
  EXPECT_NE(defaultWordSeparators(), defaultWildcardSeparators());
  EXPECT_NE(defaultComponentSeparators(), defaultSentenceSeparators());
}

// "3." and ".5" put the separator at the end and the start of the text, where one neighbour is
// absent. "3;4" shows that digits on both sides do not help every separator.
TEST(IsSeparatorAt, NumberRuleNeedsADigitOnBothSides) {
  const std::uint8_t* words = defaultWordSeparators();
  struct Case {
    std::u16string_view text;
    std::size_t at;
    bool separates;
  } cases[] = {
      {u"3.14", 1, false}, {u"1,000", 1, false}, {u"3.", 1, true},  {u".5", 0, true},
      {u"a.5", 1, true},   {u"5.a", 1, true},    {u"3;4", 1, true}, {u"\uFF13.\uFF14", 1, true},  // fullwidth digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.text));
    EXPECT_EQ(isSeparatorAt(c.text.data(), c.text.size(), c.at, words), c.separates);
  }
}

}  // namespace
}  // namespace quillora
