// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/character_set.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

// Checks the whitespace and letter sets through their bitmap and membership calls, then the
// functions that map one UTF-16 unit to a string. In the bitmap, code c is bit c & 7 of byte c >>
// 3, so it reaches no further than U+FFFF. Members above that are found through
// longCharacterIsMember, which takes a whole code point.
TEST(CharacterSet, BitmapIsBasicPlaneInLeastSignificantBitFirstOrder) {
  const std::vector<std::uint8_t> bits = whitespaceCharacterSet().bitmapRepresentation();
  ASSERT_EQ(bits.size(), kBMPBitmapSize);
  EXPECT_EQ(bits[0x20 >> 3], 0x01);  // U+0020 is bit 0 of byte 4; U+0021..U+0027 are not spaces
  EXPECT_EQ(bits[0x09 >> 3], 0x02);  // U+0009 is bit 1 of byte 1
  EXPECT_EQ(bits[0x3000 >> 3], 0x01);
  EXPECT_EQ(bits[0xFFFF >> 3], 0x00);
}

TEST(CharacterSet, MembersBeyondTheBasicPlaneAreKeptOutOfTheBitmap) {
  EXPECT_TRUE(letterCharacterSet().longCharacterIsMember(U'\U0001D400'));  // MATHEMATICAL BOLD CAPITAL A
  // U+1D400 is D835 DC00 in UTF-16; one half of the pair is not a letter.
  EXPECT_FALSE(letterCharacterSet().characterIsMember(u'\xD835'));        // its lead surrogate alone
}

TEST(CharacterSet, NewlineSetAddsLineBreaksToWhitespace) {
  for (char16_t c : std::u16string_view(u"\t\n\v\f\r\u0085\u2028\u2029 \u00A0")) {
    EXPECT_TRUE(whitespaceAndNewlineCharacterSet().characterIsMember(c)) << int(c);
  }
  // These break lines, so only the larger set holds them.
  for (char16_t c : std::u16string_view(u"\n\v\u0085\u2028")) {
    EXPECT_FALSE(whitespaceCharacterSet().characterIsMember(c)) << int(c);
  }
  // U+FEFF, the zero width no-break space, does not count as whitespace in spite of its name.
  EXPECT_FALSE(whitespaceAndNewlineCharacterSet().characterIsMember(u'\uFEFF'));
  EXPECT_FALSE(whitespaceAndNewlineCharacterSet().characterIsMember(u'\0'));
}

TEST(UnitMapping, FullMappingsMayChangeTheLength) {
  struct Case {
    const char* what;
    // A plain function pointer lets one table drive the upper, lower and fold mappings.
    UnitMapping (*map)(char16_t);
    char16_t in;
    std::u16string_view want;
  } cases[] = {
      {"upper a", uppercaseMappingOfUnit, u'a', u"A"},
      {"upper sharp s", uppercaseMappingOfUnit, u'\u00DF', u"SS"},
      {"upper iota with dialytika and tonos", uppercaseMappingOfUnit, u'\u0390', u"\u0399\u0308\u0301"},
      {"lower dotted capital I, root locale", lowercaseMappingOfUnit, u'\u0130', u"i\u0307"},
      {"lower capital I, root locale", lowercaseMappingOfUnit, u'I', u"i"},
      {"lower lone surrogate", lowercaseMappingOfUnit, u'\xD800', u"\xD800"},
      {"fold e acute", diacriticFoldMappingOfUnit, u'\u00E9', u"e"},
      {"fold s with dot below and dot above", diacriticFoldMappingOfUnit, u'\u1E69', u"s"},
      {"fold combining acute", diacriticFoldMappingOfUnit, u'\u0301', u""},
      {"fold Hangul syllable", diacriticFoldMappingOfUnit, u'\uAC00', u"\u1100\u1161"},
      {"fold o stroke (no decomposition)", diacriticFoldMappingOfUnit, u'\u00F8', u"\u00F8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The result can be longer than the one unit given, as with sharp s to "SS", or empty, as with
    // a lone combining acute.
    EXPECT_EQ(c.map(c.in).view(), c.want);
  }
}

}  // namespace
}  // namespace quillora
