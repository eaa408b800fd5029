// SPDX-License-Identifier: Apache-2.0
// Per-code-unit classification: character-set bitmaps, the feed tests and the
// one-unit conversion tables.
//
//   const std::uint8_t* white = whiteCharacterSetRep();
//   if (isMember(white, c)) ...                  // one load, one shift, one mask
//   if (isFeedCharacter(c)) ...                  // line terminator of plain text
//   char16_t u = toUpper(c);                     // upperCharsTable()[c]
//
// Every bitmap and table is built from ICU's data on its first request, kept
// for the life of the process and handed out as a read-only pointer; two
// calls give the same pointer. Nothing is ever freed or rebuilt. The lazy
// creation is not locked: the text operations run on one thread.
//
// Code units are classified one by one: a surrogate is looked up on its own,
// never combined with its partner.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "quillora/platform/base/export.h"

namespace quillora {

// Bitmaps: 8,192 bytes, the bit of code unit c is bit (c & 7) of byte (c >> 3).
inline constexpr std::size_t kCharacterSetRepSize = 8192;

// Whether the bit of `c` is set in `bitmap` (kCharacterSetRepSize bytes).
[[nodiscard]] inline bool isMember(const std::uint8_t* bitmap, char16_t c) {
  return (bitmap[c >> 3] >> (c & 7)) & 1;
}

// All bits clear.
[[nodiscard]] QUILLORA_API const std::uint8_t* emptyCharacterSetRep();
// Zs, U+0009 and U+0000. Holds no line terminator.
[[nodiscard]] QUILLORA_API const std::uint8_t* spaceCharacterSetRep();
// The platform's whitespace-and-newline set (Zs, Zl, Zp, U+0009 to U+000D,
// U+0085) plus kWhiteAddedCharacters: every space and every feed character.
[[nodiscard]] QUILLORA_API const std::uint8_t* whiteCharacterSetRep();
// L and M.
[[nodiscard]] QUILLORA_API const std::uint8_t* alphaCharacterSetRep();
// L, M and N.
[[nodiscard]] QUILLORA_API const std::uint8_t* alphaNumCharacterSetRep();
// Nd.
[[nodiscard]] QUILLORA_API const std::uint8_t* digitCharacterSetRep();
// Ll.
[[nodiscard]] QUILLORA_API const std::uint8_t* lowerCharacterSetRep();
// Lu and Lt.
[[nodiscard]] QUILLORA_API const std::uint8_t* upperCharacterSetRep();

// The units the white set adds to the platform set, in the order they are set.
inline constexpr std::array<char16_t, 11> kWhiteAddedCharacters = {
    u'\u0000', u'\u000C', u'\u000A', u'\u000D', u'\u2028', u'\u2029',
    u'\u0003', u'\uFFFC', u'\u0009', u'\uFEFF', u'\u00A0'};

// Line terminators of plain text: U+0003, U+000A, U+000C, U+000D, U+2028,
// U+2029, U+FEFF and U+FFFC. Not U+000B, not U+0085.
//
// Almost every unit of real text lies in [0x20, 0x2028), so that range is
// decided by the first compare; the control range is a 32-bit mask.
[[nodiscard]] constexpr bool isFeedCharacter(char16_t c) {
  if (c < 0x2028) return c < 0x20 && ((0x3408u >> c) & 1u);  // bits 3, 10, 12, 13
  return c <= 0x2029 || c == 0xFEFF || c == 0xFFFC;
}

// Line terminators of attributed text: the same without U+FFFC, so that an
// attachment stays inside its line.
[[nodiscard]] constexpr bool isAttributedFeedCharacter(char16_t c) {
  if (c < 0x2028) return c < 0x20 && ((0x3408u >> c) & 1u);
  return c <= 0x2029 || c == 0xFEFF;
}

// Conversion tables, 65,536 entries each, indexed by code unit.
//   lower:       lower case of an upper or title case letter when that is one unit, else c
//   upper:       upper case of a lower case letter when that is one unit, else c
//   umlauts:     a letter or mark without diacritics when that is one unit, else c
//   lowerUmlauts lower[umlauts[c]];  upperUmlauts: upper[umlauts[c]]
[[nodiscard]] QUILLORA_API const char16_t* initLowerCharsTable();
[[nodiscard]] QUILLORA_API const char16_t* initUpperCharsTable();
[[nodiscard]] QUILLORA_API const char16_t* initUmlautsCharsTable();
[[nodiscard]] QUILLORA_API const char16_t* initLowerUmlautsCharsTable();
[[nodiscard]] QUILLORA_API const char16_t* initUpperUmlautsCharsTable();

namespace character_classes_internal {
// Set once by the init functions; read by the inline accessors so that a
// conversion in a loop costs a load and a test, not a call.
extern QUILLORA_API const char16_t* lowerTable;
extern QUILLORA_API const char16_t* upperTable;
extern QUILLORA_API const char16_t* umlautsTable;
extern QUILLORA_API const char16_t* lowerUmlautsTable;
extern QUILLORA_API const char16_t* upperUmlautsTable;
}  // namespace character_classes_internal

// Class-level accessors: the same pointers as the init functions.
[[nodiscard]] inline const char16_t* lowerCharsTable() {
  const char16_t* t = character_classes_internal::lowerTable;
  return t ? t : initLowerCharsTable();
}
[[nodiscard]] inline const char16_t* upperCharsTable() {
  const char16_t* t = character_classes_internal::upperTable;
  return t ? t : initUpperCharsTable();
}
[[nodiscard]] inline const char16_t* umlautsCharsTable() {
  const char16_t* t = character_classes_internal::umlautsTable;
  return t ? t : initUmlautsCharsTable();
}
[[nodiscard]] inline const char16_t* lowerUmlautsCharsTable() {
  const char16_t* t = character_classes_internal::lowerUmlautsTable;
  return t ? t : initLowerUmlautsCharsTable();
}
[[nodiscard]] inline const char16_t* upperUmlautsCharsTable() {
  const char16_t* t = character_classes_internal::upperUmlautsTable;
  return t ? t : initUpperUmlautsCharsTable();
}

// One-unit conversions.
[[nodiscard]] inline char16_t toLower(char16_t c) { return lowerCharsTable()[c]; }
[[nodiscard]] inline char16_t toUpper(char16_t c) { return upperCharsTable()[c]; }
[[nodiscard]] inline char16_t umlautsToAscii(char16_t c) { return umlautsCharsTable()[c]; }
[[nodiscard]] inline char16_t umlautsToLowerAscii(char16_t c) { return lowerUmlautsCharsTable()[c]; }
[[nodiscard]] inline char16_t umlautsToUpperAscii(char16_t c) { return upperUmlautsCharsTable()[c]; }
// The diacritic-free form when it is ASCII, else U+0020.
[[nodiscard]] inline char16_t toAscii(char16_t c) {
  const char16_t u = umlautsCharsTable()[c];
  return u < 128 ? u : u' ';
}
[[nodiscard]] inline char16_t toLowerAscii(char16_t c) {
  const char16_t u = umlautsCharsTable()[c];
  if (u > 127) return u' ';
  return (u >= u'A' && u <= u'Z') ? static_cast<char16_t>(u + 32) : u;
}
[[nodiscard]] inline char16_t toUpperAscii(char16_t c) {
  const char16_t u = umlautsCharsTable()[c];
  if (u > 127) return u' ';
  return (u >= u'a' && u <= u'z') ? static_cast<char16_t>(u - 32) : u;
}

// Lowest and highest member of the alpha set; 0 when the set is empty.
[[nodiscard]] QUILLORA_API char16_t firstAlphaCharacter();
[[nodiscard]] QUILLORA_API char16_t lastAlphaCharacter();

}  // namespace quillora
