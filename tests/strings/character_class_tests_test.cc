// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/character_class_tests.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "quillora/text/character_classes.h"

namespace quillora {
namespace {

// Pins down the character class functions: predicates on a whole text, membership and counts, a
// bitmap made by the caller, mashed words, digit runs and narrowing to bytes. The tests share no
// state, and the larger ones walk a table whose trace tells which row failed. Characters are
// classified by UTF-16 unit, which explains the results for surrogates.
TEST(CharacterClassTests, WholeTextPredicates) {
  using Predicate = bool (*)(std::u16string_view);
  struct Case {
    const char* name;
    // What empty text gives depends on the predicate: true for the space, white, ASCII and
    // lower-case tests, false for digits, letters and umlauts.
    Predicate test;
    // The NUL row passes its length of 2, since a view made from the bare literal would stop
    // before the NUL and test a single space.
    std::u16string_view text;
    bool want;
  };
  const Case cases[] = {
      {"isSpaceString of empty text", isSpaceString, u"", true},
      {"isWhiteString of empty text", isWhiteString, u"", true},
      {"isDigitString of empty text", isDigitString, u"", false},
      {"isAlphaString of empty text", isAlphaString, u"", false},
      {"isAlphaNumString of empty text", isAlphaNumString, u"", false},
      {"space and TAB are spaces", isSpaceString, u" \t", true},
      {"a line feed is no space", isSpaceString, u" \n", false},
      {"a line feed is white", isWhiteString, u" \n", true},
      {"NUL is a space", isSpaceString, std::u16string_view(u" \0", 2), true},
      {"Arabic-Indic digits are digits", isDigitString, u"\u0661\u0662", true},
      {"a letter among digits", isDigitString, u"12a", false},
      {"letters with a combining mark", isAlphaString, u"e\u0301t\u00E9", true},
      {"a digit is no letter", isAlphaString, u"ab1", false},
      {"letters and digits", isAlphaNumString, u"ab12", true},
      {"a full stop is neither", isAlphaNumString, u"ab.12", false},
      {"isAsciiString of empty text", isAsciiString, u"", true},
      {"ASCII up to DEL", isAsciiString, u"a\x7F", true},
      {"U+0080 is not ASCII", isAsciiString, u"abcdefghijklmnopqrstuvwxyz\u0080", false},
      {"isUmlautedString of empty text", isUmlautedString, u"", false},
      {"a precomposed e acute", isUmlautedString, u"\u00E9", true},
      {"a combining acute alone folds to nothing in one unit", isUmlautedString, u"e\u0301", false},
      {"isLowerCaseString of digits and a full stop", isLowerCaseString, u"a1.", true},
      {"an upper-case letter", isLowerCaseString, u"aB", false},
      {"isLowerCaseString of empty text", isLowerCaseString, u"", true},
      {"sharp s has no one-unit upper case", isUpperCaseString, u"\u00DF", true},
      {"a lower-case letter", isUpperCaseString, u"Ab", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.test(c.text), c.want);
  }
}

TEST(CharacterClassTests, MembershipAndCounts) {
  EXPECT_EQ(countWhiteCharacters(u"a \nb"), 2u);
  EXPECT_TRUE(containsDigitCharacter(u"a\u0661"));
  EXPECT_EQ(countNumbers(u"a\u0661"), 0u);  // only ASCII digits make numbers
  // Here U+0661 counts like the ASCII digits on either side of it, and each character counts
  // singly, not each run.
  EXPECT_EQ(countDigitCharacters(u"1\u06612"), 3u);
  EXPECT_EQ(countAlphaCharacters(u"a1\u00E9"), 2u);
  EXPECT_EQ(countAlphaNumCharacters(u"a1 -"), 2u);
  EXPECT_FALSE(containsAlphaCharacter(u"123 "));
  EXPECT_TRUE(containsAlphaNumCharacter(u"-+3"));
  EXPECT_FALSE(containsWhiteCharacter(u""));

  // A surrogate is classified on its own: U+1D400 MATHEMATICAL BOLD CAPITAL A
  // is a letter, but neither of its units is.
  EXPECT_FALSE(containsAlphaCharacter(u"\U0001D400"));
  EXPECT_EQ(countAlphaCharacters(u"\U0001D400"), 0u);
}

TEST(CharacterClassTests, AGivenBitmapOrNone) {
  std::array<std::uint8_t, kCharacterSetRepSize> vowels{};
  // The bitmap holds one bit per UTF-16 unit: the unit divided by 8 picks the byte and its low
  // three bits pick the bit. For 'a', which is 97, that is byte 12, bit 1.
  for (char16_t c : std::u16string_view(u"aeiou")) vowels[c >> 3] |= static_cast<std::uint8_t>(1u << (c & 7));
  EXPECT_TRUE(containsCharacterPartOfCharacterSetRep(u"xyz e", vowels.data()));
  EXPECT_EQ(countCharactersPartOfCharacterSetRep(u"education", vowels.data()), 5u);
  EXPECT_FALSE(containsCharacterPartOfCharacterSetRep(u"", vowels.data()));

  // Without a bitmap no character is a member, so nothing is found or counted, and
  // charactersPartOfSet fails for abc but holds for empty text.
  EXPECT_FALSE(containsCharacterPartOfCharacterSetRep(u"abc", nullptr));
  EXPECT_EQ(countCharactersPartOfCharacterSetRep(u"abc", nullptr), 0u);
  EXPECT_FALSE(charactersPartOfSet(u"abc", nullptr, true));
  EXPECT_TRUE(charactersPartOfSet(u"", nullptr, true));
}

TEST(CharacterClassTests, MashedWords) {
  // The rows that pass start with an upper-case letter and a lower-case one and have a second such
  // pair later. AbC lacks the last lower-case letter, ABcd the first one, and a digit as in Ab1d
  // rules the word out.
  struct Case {
    std::u16string_view text;
    bool want;
  };
  const Case cases[] = {
      {u"PageName", true}, {u"McDonald", true}, {u"AbCd", true}, {u"AbCd's", true},
      {u"Abc", false},     {u"AbC", false},     {u"ABcd", false}, {u"abCd", false},
      {u"Ab", false},      {u"", false},        {u"\u00C9t\u00C9t", true},  // letters beyond ASCII count
      {u"Ab1d", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(isMashedWord(c.text), c.want);
    EXPECT_EQ(isMashedWordCharacters(c.text.data(), c.text.size()), c.want);
  }
  // A null pointer gives false even with a length of 4, so the pointer has to be tested before a
  // unit is read.
  EXPECT_FALSE(isMashedWordCharacters(nullptr, 4));
}

TEST(CharacterClassTests, Numbers) {
  struct Case {
    const char* name;
    std::u16string_view text;
    // Absent digits and empty digits are separate cases, and both give false.
    std::optional<std::u16string_view> digits;
    bool want;
  };
  const Case cases[] = {
      {"part of a longer number", u"x123", u"12", false},
      {"stands alone before a space", u"x12 3", u"12", true},
      {"the second hit stands alone", u"112 12", u"12", true},
      {"at the very end", u"ab12", u"12", true},
      {"the whole text", u"12", u"12", true},
      {"hits do not overlap", u"1212", u"12", false},
      {"absent", u"12", std::nullopt, false},
      {"empty", u"12", u"", false},
      {"longer than the text", u"12", u"123", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A hit counts only if no digit touches it. In "112 12" the hit at index 1 follows a 1, so the
    // search must go on to index 4; in "1212" both hits touch another digit.
    EXPECT_EQ(containsNumber(c.text, c.digits), c.want);
  }

  // An unbroken run of ASCII digits is one number: 1, 22 and 333 make three.
  EXPECT_EQ(countNumbers(u"a1b22c333"), 3u);
  EXPECT_EQ(countNumbers(u""), 0u);
  EXPECT_EQ(countNumbers(u"12"), 1u);

  // N is a minimum, not an exact length: the runs have 2 and 4 digits, so 3456 satisfies 3 and
  // neither run satisfies 5. Zero and negative N give false.
  EXPECT_TRUE(containsNumberWithNDigits(u"a12b3456", 3));
  EXPECT_FALSE(containsNumberWithNDigits(u"a12b3456", 5));
  EXPECT_TRUE(containsNumberWithNDigits(u"3456", 4));
  EXPECT_FALSE(containsNumberWithNDigits(u"3456", 0));
  EXPECT_FALSE(containsNumberWithNDigits(u"3456", -2));
  EXPECT_FALSE(containsNumberWithNDigits(u"3456", 5));
}

TEST(CharacterClassTests, GetCharsKeepsTheLowByte) {
  char buffer[4] = {'#', '#', '#', '#'};
  getChars(u"A\u00E9\u0142", buffer);
  EXPECT_EQ(buffer[0], 'A');
  EXPECT_EQ(static_cast<unsigned char>(buffer[1]), 0xE9);
  // U+0142 loses its high byte and arrives as 0x42, the letter B, so units above U+00FF cannot be
  // recovered from the buffer.
  EXPECT_EQ(static_cast<unsigned char>(buffer[2]), 0x42);
  EXPECT_EQ(buffer[3], '#');  // no terminator

  char two[2] = {};
  getChars(u"xyz", two);  // never past the buffer
  EXPECT_EQ(std::string_view(two, 2), "xy");
}

}  // namespace
}  // namespace quillora
