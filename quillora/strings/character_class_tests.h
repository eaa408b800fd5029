// SPDX-License-Identifier: Apache-2.0
// Tests and counts of the character classes a plain text holds.
//
//   containsDigitCharacter(u"a\u0661")      // true: the Arabic-Indic one is a digit
//   countNumbers(u"a1b22c333")              // 3: only ASCII digits make numbers
//   isWhiteString(u" \n")                   // true; isSpaceString(u" \n") is false
//   containsNumber(u"x12 3", u"12")         // true: 12 stands alone
//   isMashedWord(u"PageName")               // true: written like a wiki page name
//
// The sets are the bitmaps of text/character_classes.h, looked up one code
// unit at a time (a surrogate is classified on its own). Every operation reads
// the text in place, in one pass, and allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// Workers over any set bitmap (8,192 bytes); a null bitmap counts as no set.
// Whether at least one unit is a member; false for empty text.
[[nodiscard]] QUILLORA_API bool characterPartOfSet(std::u16string_view text, const std::uint8_t* set);
// The number of member units; 0 for empty text.
[[nodiscard]] QUILLORA_API std::size_t countCharactersPartOfSet(std::u16string_view text, const std::uint8_t* set);
// Whether every unit is a member; `whenEmpty` for empty text, false for a
// null bitmap and non-empty text.
[[nodiscard]] QUILLORA_API bool charactersPartOfSet(std::u16string_view text, const std::uint8_t* set, bool whenEmpty);

// The platform's names of characterPartOfSet and countCharactersPartOfSet.
[[nodiscard]] inline bool containsCharacterPartOfCharacterSetRep(std::u16string_view text,
                                                                 const std::uint8_t* set) {
  return characterPartOfSet(text, set);
}
[[nodiscard]] inline std::size_t countCharactersPartOfCharacterSetRep(std::u16string_view text,
                                                                      const std::uint8_t* set) {
  return countCharactersPartOfSet(text, set);
}

// Membership in the named sets of text/character_classes.h.
[[nodiscard]] QUILLORA_API bool containsAlphaNumCharacter(std::u16string_view text);
[[nodiscard]] QUILLORA_API bool containsAlphaCharacter(std::u16string_view text);
[[nodiscard]] QUILLORA_API bool containsWhiteCharacter(std::u16string_view text);
[[nodiscard]] QUILLORA_API bool containsDigitCharacter(std::u16string_view text);  // any Nd, not only ASCII
[[nodiscard]] QUILLORA_API std::size_t countAlphaNumCharacters(std::u16string_view text);
[[nodiscard]] QUILLORA_API std::size_t countAlphaCharacters(std::u16string_view text);
[[nodiscard]] QUILLORA_API std::size_t countWhiteCharacters(std::u16string_view text);
[[nodiscard]] QUILLORA_API std::size_t countDigitCharacters(std::u16string_view text);

// Every unit in the space set (blanks, TAB, NUL) or the white set (those and
// every feed): true for empty text.
[[nodiscard]] QUILLORA_API bool isSpaceString(std::u16string_view text);
[[nodiscard]] QUILLORA_API bool isWhiteString(std::u16string_view text);
// Every unit a digit, a letter, a letter or digit: false for empty text.
[[nodiscard]] QUILLORA_API bool isDigitString(std::u16string_view text);
[[nodiscard]] QUILLORA_API bool isAlphaString(std::u16string_view text);
[[nodiscard]] QUILLORA_API bool isAlphaNumString(std::u16string_view text);

// Every unit below U+0080; true for empty text.
[[nodiscard]] QUILLORA_API bool isAsciiString(std::u16string_view text);
// Some unit carries a diacritic that umlautsCharsTable removes in one unit
// (U+00E9 yes; e with a combining U+0301 no); false for empty text.
[[nodiscard]] QUILLORA_API bool isUmlautedString(std::u16string_view text);
// No unit changes in lowerCharsTable (no upper or title case letter with a
// one-unit lower case); true for empty text.
[[nodiscard]] QUILLORA_API bool isLowerCaseString(std::u16string_view text);
// No unit changes in upperCharsTable; U+00DF stays (its upper case is two
// units). True for empty text.
[[nodiscard]] QUILLORA_API bool isUpperCaseString(std::u16string_view text);

// Mashed words are written like wiki page names: an upper-case letter, one
// or more lower-case letters, an upper-case letter, a lower-case letter, then
// anything (PageName, McDonald, AbCd; not Abc, AbC, ABcd, abCd). Fewer than
// 3 units are never one, so the shortest has 4.
[[nodiscard]] QUILLORA_API bool isMashedWordCharacters(const char16_t* units, std::size_t count);
[[nodiscard]] inline bool isMashedWordString(std::u16string_view text) {
  return isMashedWordCharacters(text.data(), text.size());
}
[[nodiscard]] inline bool isMashedWord(std::u16string_view text) { return isMashedWordString(text); }

// Numbers are maximal runs of ASCII digits (U+0030 to U+0039) only.
// The number of such runs; 0 for empty text.
[[nodiscard]] QUILLORA_API std::size_t countNumbers(std::u16string_view text);
// Whether `digits` occurs as a whole number: neither directly after nor
// directly before an ASCII digit. Hits are searched left to right without
// overlap. False for absent or empty `digits` or one longer than the text.
[[nodiscard]] QUILLORA_API bool containsNumber(std::u16string_view text, std::optional<std::u16string_view> digits);
// Whether a run of at least `n` consecutive ASCII digits occurs; false for n
// below 1 or above the length of the text.
[[nodiscard]] QUILLORA_API bool containsNumberWithNDigits(std::u16string_view text, std::int64_t n);

// Stores the low eight bits of each unit, in order and without terminator,
// into `buffer`; stops at the end of the shorter of the two.
QUILLORA_API void getChars(std::u16string_view text, std::span<char> buffer);

}  // namespace quillora
