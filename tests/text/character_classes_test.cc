// SPDX-License-Identifier: Apache-2.0
#include "quillora/text/character_classes.h"

#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace quillora {
namespace {

// Reference classification straight from ICU, independent of the platform
// layer the bitmaps are built through.
std::uint32_t categoryMask(char16_t c) { return U_MASK(u_charType(c)); }

// ICU gives each code unit one general category, which categoryMask turns into a single bit, so
// one AND tests for several categories at once.
bool inAnyCategory(char16_t c, std::uint32_t mask) { return (categoryMask(c) & mask) != 0; }

// Line feed and the other line ends are control characters or separators outside Zs, so they are
// white but not space.
bool refSpace(char16_t c) { return inAnyCategory(c, U_GC_ZS_MASK) || c == 0x0009 || c == 0x0000; }

bool refWhite(char16_t c) {
  if (inAnyCategory(c, U_GC_ZS_MASK | U_GC_ZL_MASK | U_GC_ZP_MASK)) return true;
  if ((c >= 0x0009 && c <= 0x000D) || c == 0x0085) return true;
  // The list comes from the header under test, so this part of the reference is not independent.
  // U+0000, U+0003, U+FEFF and U+FFFC pass neither test above and count as white only through it.
  return std::find(kWhiteAddedCharacters.begin(), kWhiteAddedCharacters.end(), c) != kWhiteAddedCharacters.end();
}

// Returns the full mapping, which may be longer than one unit: U+0130 becomes "i" plus U+0307. The
// empty locale selects ICU's root rules, so the machine's language doesn't matter. A failed call
// gives the character back unchanged.
std::u16string icuLower(char16_t c) {
  char16_t out[8];
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = u_strToLower(out, 8, &c, 1, "", &status);
  return U_SUCCESS(status) ? std::u16string(out, n) : std::u16string(1, c);
}

std::u16string icuUpper(char16_t c) {
  char16_t out[8];
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = u_strToUpper(out, 8, &c, 1, "", &status);
  return U_SUCCESS(status) ? std::u16string(out, n) : std::u16string(1, c);
}

// NFD with the non-spacing marks removed.
std::u16string icuStripDiacritics(char16_t c) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString d = icu::Normalizer2::getNFDInstance(status)->normalize(icu::UnicodeString(c), status);
  std::u16string out;
  // Moves by code point, since a decomposition may hold surrogate pairs; the inner loop copies one
  // or two units to match. For U+00E9 the result is "e", with U+0301 skipped.
  for (int32_t i = 0; i < d.length(); i = d.moveIndex32(i, 1)) {
    UChar32 cp = d.char32At(i);
    if (u_charType(cp) == U_NON_SPACING_MARK) continue;
    for (int32_t k = 0; k < U16_LENGTH(cp); ++k) out.push_back(d.charAt(i + k));
  }
  return out;
}

// A table entry holds one unit, so a mapping to none or to several falls back to the character
// itself: sharp s (upper case "SS") and U+0301 (stripped to nothing) both stay.
char16_t oneUnitOr(const std::u16string& mapped, char16_t c) { return mapped.size() == 1 ? mapped[0] : c; }

// Checks all 65536 code units but prints at most five mismatches; the closing check still reports
// the full count.
template <class Pred>
void expectBitmapMatches(const char* name, const std::uint8_t* bitmap, Pred ref) {
  int mismatches = 0;
  // The counter is 32 bits wide because a char16_t would wrap from 0xFFFF to 0 and never leave the
  // loop.
  for (std::uint32_t i = 0; i <= 0xFFFF; ++i) {
    const auto c = static_cast<char16_t>(i);
    const bool got = isMember(bitmap, c);
    if (got != ref(c) && ++mismatches <= 5) ADD_FAILURE() << name << " U+" << std::hex << i << " got " << got;
  }
  EXPECT_EQ(mismatches, 0) << name;
}

TEST(CharacterSetRep, EveryBitmapMatchesIcuOverAllCodeUnits) {
  expectBitmapMatches("empty", emptyCharacterSetRep(), [](char16_t) { return false; });
  expectBitmapMatches("space", spaceCharacterSetRep(), refSpace);
  expectBitmapMatches("white", whiteCharacterSetRep(), refWhite);
  expectBitmapMatches("alpha", alphaCharacterSetRep(),
                      [](char16_t c) { return inAnyCategory(c, U_GC_L_MASK | U_GC_M_MASK); });
  // Takes every number category, while digit takes decimal digits only: the Roman numeral U+2160
  // is in alphaNum but not in digit.
  expectBitmapMatches("alphaNum", alphaNumCharacterSetRep(),
                      [](char16_t c) { return inAnyCategory(c, U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK); });
  expectBitmapMatches("digit", digitCharacterSetRep(), [](char16_t c) { return inAnyCategory(c, U_GC_ND_MASK); });
  expectBitmapMatches("lower", lowerCharacterSetRep(), [](char16_t c) { return inAnyCategory(c, U_GC_LL_MASK); });
  // Title case letters such as U+01C5 count as upper.
  expectBitmapMatches("upper", upperCharacterSetRep(),
                      [](char16_t c) { return inAnyCategory(c, U_GC_LU_MASK | U_GC_LT_MASK); });
}

TEST(CharacterSetRep, SameBitmapOnEveryCall) {
  using Rep = const std::uint8_t* (*)();
  for (Rep rep : {emptyCharacterSetRep, spaceCharacterSetRep, whiteCharacterSetRep, alphaCharacterSetRep,
                  alphaNumCharacterSetRep, digitCharacterSetRep, lowerCharacterSetRep, upperCharacterSetRep}) {
    // Compares addresses, not contents: a second call must hand out the same bitmap.
    EXPECT_EQ(rep(), rep());
  }
}

// The classes the line model and the trimmers depend on, spelled out.
TEST(CharacterSetRep, SpaceWhiteAndFeedMembership) {
  // The two feed columns part only at U+FFFC, the attachment character, which ends no line in
  // attributed text. U+000B is white without being a feed, and a lone surrogate belongs to no
  // class here.
  struct Case {
    char16_t c;
    bool space, white, feed, attributedFeed;
  } cases[] = {
      {0x0000, true, true, false, false},  {0x0009, true, true, false, false},
      {0x0020, true, true, false, false},  {0x00A0, true, true, false, false},
      {0x3000, true, true, false, false},  {0x000B, false, true, false, false},
      {0x0085, false, true, false, false}, {0x000C, false, true, true, true},
      {0x000A, false, true, true, true},   {0x000D, false, true, true, true},
      {0x2028, false, true, true, true},   {0x2029, false, true, true, true},
      {0x0003, false, true, true, true},   {0xFEFF, false, true, true, true},
      {0xFFFC, false, true, true, false},  {u'a', false, false, false, false},
      {0x200B, false, false, false, false}, {0xD800, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<int>(c.c));
    EXPECT_EQ(isMember(spaceCharacterSetRep(), c.c), c.space);
    EXPECT_EQ(isMember(whiteCharacterSetRep(), c.c), c.white);
    EXPECT_EQ(isFeedCharacter(c.c), c.feed);
    EXPECT_EQ(isAttributedFeedCharacter(c.c), c.attributedFeed);
  }
}

TEST(FeedCharacter, ExactlyTheEightTerminatorsOverAllCodeUnits) {
  const std::u16string feeds = u"\u0003\u000A\u000C\u000D\u2028\u2029\uFEFF\uFFFC";
  for (std::uint32_t i = 0; i <= 0xFFFF; ++i) {
    const auto c = static_cast<char16_t>(i);
    const bool feed = feeds.find(c) != std::u16string::npos;
    // Stops at the first wrong unit, unlike the bitmap comparison, which goes on counting.
    ASSERT_EQ(isFeedCharacter(c), feed) << std::hex << i;
    ASSERT_EQ(isAttributedFeedCharacter(c), feed && c != 0xFFFC) << std::hex << i;
    // Every feed is white and none is a space.
    if (feed) {
      ASSERT_TRUE(isMember(whiteCharacterSetRep(), c)) << std::hex << i;
      ASSERT_FALSE(isMember(spaceCharacterSetRep(), c)) << std::hex << i;
    }
  }
}

// Both functions must stay usable in constant expressions, or this file no longer compiles.
static_assert(isFeedCharacter(u'\n') && !isFeedCharacter(u'\v') && isAttributedFeedCharacter(u'\r') &&
              !isAttributedFeedCharacter(u'\uFFFC'));

TEST(CharsTable, CaseAndFoldTablesMatchIcuOverAllCodeUnits) {
  const char16_t* lower = initLowerCharsTable();
  const char16_t* upper = initUpperCharsTable();
  const char16_t* umlauts = initUmlautsCharsTable();
  int mismatches = 0;
  for (std::uint32_t i = 0; i <= 0xFFFF; ++i) {
    const auto c = static_cast<char16_t>(i);
    const std::uint32_t cat = categoryMask(c);
    // The category decides before the mapping does. ICU has a lower case for U+2160, but as a
    // letter number it must stay as it is.
    const char16_t wantLower = (cat & (U_GC_LU_MASK | U_GC_LT_MASK)) ? oneUnitOr(icuLower(c), c) : c;
    // Only Ll is mapped, so title case U+01C5 keeps its form here although it has an upper case.
    const char16_t wantUpper = (cat & U_GC_LL_MASK) ? oneUnitOr(icuUpper(c), c) : c;
    // Only letters and marks are folded: U+2260 would strip to "=", but as a symbol it stays.
    const char16_t wantUmlauts = (cat & (U_GC_L_MASK | U_GC_M_MASK)) ? oneUnitOr(icuStripDiacritics(c), c) : c;
    // The increment runs only when one of the three tables differs, so a unit wrong in several
    // tables counts once.
    if ((lower[i] != wantLower || upper[i] != wantUpper || umlauts[i] != wantUmlauts) && ++mismatches <= 5) {
      ADD_FAILURE() << "U+" << std::hex << i << " lower " << int(lower[i]) << " upper " << int(upper[i])
                    << " umlauts " << int(umlauts[i]);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(CharsTable, ComposedTablesAndAccessors) {
  EXPECT_EQ(lowerCharsTable(), initLowerCharsTable());
  EXPECT_EQ(upperCharsTable(), initUpperCharsTable());
  EXPECT_EQ(umlautsCharsTable(), initUmlautsCharsTable());
  EXPECT_EQ(lowerUmlautsCharsTable(), initLowerUmlautsCharsTable());
  EXPECT_EQ(upperUmlautsCharsTable(), initUpperUmlautsCharsTable());
  for (std::uint32_t i = 0; i <= 0xFFFF; ++i) {
    // Folding comes first and case second, and the order matters: U+0130 folds to "I" and then
    // gives "i", whereas lowering first would leave it alone and end at "I".
    ASSERT_EQ(lowerUmlautsCharsTable()[i], lowerCharsTable()[umlautsCharsTable()[i]]) << std::hex << i;
    ASSERT_EQ(upperUmlautsCharsTable()[i], upperCharsTable()[umlautsCharsTable()[i]]) << std::hex << i;
  }
}

// The Ascii conversions give a space when the folded result is not ASCII, while those starting
// with umlauts keep it: U+1E9B stays visible as U+017F.
TEST(OneUnitConversion, KnownUnits) {
  struct Case {
    const char* what;
    char16_t (*f)(char16_t);
    char16_t in, want;
  } cases[] = {
      {"toLower A", toLower, u'A', u'a'},
      {"toLower a", toLower, u'a', u'a'},
      {"toUpper a", toUpper, u'a', u'A'},
      {"toUpper sharp s stays (two units)", toUpper, u'\u00DF', u'\u00DF'},
      {"toLower sharp s", toLower, u'\u00DF', u'\u00DF'},
      {"toLower dotted I stays (two units)", toLower, u'\u0130', u'\u0130'},
      {"toLower title case dz", toLower, u'\u01C5', u'\u01C6'},
      {"toLower FFFF", toLower, u'\uFFFF', u'\uFFFF'},
      {"toUpper FFFF", toUpper, u'\uFFFF', u'\uFFFF'},
      {"toUpper digit", toUpper, u'7', u'7'},
      {"toAscii e acute", toAscii, u'\u00E9', u'e'},
      {"toAscii CJK", toAscii, u'\u4E00', u' '},
      {"toAscii o stroke has no decomposition", toAscii, u'\u00F8', u' '},
      {"toAscii ASCII punctuation", toAscii, u'#', u'#'},
      {"toLowerAscii A grave", toLowerAscii, u'\u00C0', u'a'},
      {"toUpperAscii e acute", toUpperAscii, u'\u00E9', u'E'},
      {"toUpperAscii CJK", toUpperAscii, u'\u4E00', u' '},
      {"umlautsToAscii keeps non-ASCII fold", umlautsToAscii, u'\u1E9B', u'\u017F'},
      {"umlautsToLowerAscii U umlaut", umlautsToLowerAscii, u'\u00DC', u'u'},
      {"umlautsToUpperAscii u umlaut", umlautsToUpperAscii, u'\u00FC', u'U'},
      {"combining mark folds to nothing, stays", umlautsToAscii, u'\u0301', u'\u0301'},
      {"Hangul syllable decomposes to several, stays", umlautsToAscii, u'\uAC00', u'\uAC00'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The casts make a failure print code numbers.
    EXPECT_EQ(static_cast<int>(c.f(c.in)), static_cast<int>(c.want));
  }
}

TEST(AlphaCharacter, FirstAndLastMembersOfAlphaSet) {
  char16_t first = 0, last = 0;
  for (std::uint32_t i = 0; i <= 0xFFFF; ++i) {
    if (!isMember(alphaCharacterSetRep(), static_cast<char16_t>(i))) continue;
    // Zero can mean "none found yet" because U+0000 is a control character and not in the alpha
    // set.
    if (first == 0) first = static_cast<char16_t>(i);
    last = static_cast<char16_t>(i);
  }
  EXPECT_EQ(firstAlphaCharacter(), u'A');
  EXPECT_EQ(firstAlphaCharacter(), first);
  EXPECT_EQ(lastAlphaCharacter(), last);
  EXPECT_EQ(lastAlphaCharacter(), last);  // cached value
}

}  // namespace
}  // namespace quillora
