// SPDX-License-Identifier: Apache-2.0
// The separator sets that cut text into words, components, sentences and
// lines, and the number rule every splitter applies on top of them.
//
//   const std::uint8_t* words = defaultWordSeparators();
//   if (isSeparatorAt(text.data(), text.size(), i, words)) ...   // "3.14" stays whole
//   const std::uint8_t* patterns = defaultWildcardSeparators();  // keeps "*.t?t" one word
//
// A separator set is a character-set bitmap (character_classes.h: 8,192
// bytes, bit c & 7 of byte c >> 3). Each default set is built on its first
// request, then kept unchanged for the life of the process and handed out as
// the same read-only pointer; nothing is locked (one thread). Operations that
// take a set accept nullptr and then use the default named with them.
//
// The word separators are what lies between words in any script: white
// space, punctuation, symbols, controls and format characters, unassigned
// code points, every surrogate unit but U+DFFF (so a character outside the
// Basic Multilingual Plane splits words), the upper private-use area
// U+F400..U+F8FE, and the fixed table kDefaultWordSeparatorCharacters.
// Letters, marks and digits are never separators.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "quillora/platform/base/export.h"
#include "quillora/text/character_classes.h"

namespace quillora {

// The units the word separators take beside the platform's sets, in the
// order they are set.
inline constexpr std::array<char16_t, 73> kDefaultWordSeparatorCharacters = {
    u'\u0020', u'\u002C', u'\u002E', u'\u003B', u'\u003A', u'\u0027', u'\u0022', u'\u0021', u'\u003F', u'\u0028',
    u'\u0029', u'\u003D', u'\u002F', u'\u005C', u'\u002A', u'\u002B', u'\u002D', u'\u005F', u'\u0025', u'\u2030',
    u'\u0026', u'\u007B', u'\u007D', u'\u005B', u'\u005D', u'\u007C', u'\u003C', u'\u003E', u'\u0023', u'\u0040',
    u'\u005E', u'\u00B4', u'\u0060', u'\u2018', u'\u2019', u'\u201A', u'\u201C', u'\u201D', u'\u00A8', u'\u201E',
    u'\u00A7', u'\u00AB', u'\u00BB', u'\u00A9', u'\u00AE', u'\u2039', u'\u203A', u'\u00B1', u'\u2014', u'\u02C6',
    u'\u2122', u'\u00BD', u'\u00BC', u'\u00B9', u'\u00B2', u'\u00B3', u'\u00B0', u'\u00A6', u'\u007E', u'\uFFFD',
    u'\u00A4', u'\u000C', u'\u00A0', u'\u000A', u'\u000D', u'\u2028', u'\u2029', u'\u0003', u'\uFFFC', u'\u0009',
    u'\uFEFF', u'\u2013', u'\u0000'};

// The component separators, exactly these units in this order.
inline constexpr std::array<char16_t, 14> kDefaultComponentSeparatorCharacters = {
    u'.', u',', u':', u';', u'!', u'?', u'\n', u'\r', u'\f', u'\uFFFC', u'\uFEFF', u'\u2029', u'\u2028', u'\u0003'};

// The line separators, exactly these units.
inline constexpr std::array<char16_t, 7> kDefaultLineSeparatorCharacters = {
    u'\r', u'\n', u'\f', u'\u2029', u'\u2028', u'\u0003', u'\uFFFC'};

// Word separators: the platform's white-space-and-newline set, the 73 units
// above, U+D800..U+DFFE, U+F400..U+F8FE, and among U+0000..U+FFFE every
// punctuation (P), unassigned (Cn), control or format (Cc, Cf) and symbol (S)
// character.
[[nodiscard]] QUILLORA_API const std::uint8_t* defaultWordSeparators();
// Component separators: . , : ; ! ? LF CR FF U+FFFC U+FEFF U+2029 U+2028 U+0003.
[[nodiscard]] QUILLORA_API const std::uint8_t* defaultComponentSeparators();
// Sentence separators: the component separators without ',' and ';'.
[[nodiscard]] QUILLORA_API const std::uint8_t* defaultSentenceSeparators();
// Line separators: CR LF FF U+2029 U+2028 U+0003 U+FFFC.
[[nodiscard]] QUILLORA_API const std::uint8_t* defaultLineSeparators();
// Wildcard separators: the word separators without '*', '?', '[' and ']', so
// that a wildcard pattern stays one word.
[[nodiscard]] QUILLORA_API const std::uint8_t* defaultWildcardSeparators();

// Build the word, component and line separators now; the wildcard separators.
QUILLORA_API void initSeparators();
QUILLORA_API void initWildcardSeparators();

// Whether `c` is one of the ASCII digits 0 to 9.
[[nodiscard]] constexpr bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Whether units[i] (i < n) separates, by `separators` (never nullptr here)
// and the number rule: a ',' or '.' with an ASCII digit on both sides is no
// separator, so "3.14" and "1,000" stay whole. The neighbours are looked for
// inside [0, n) only.
[[nodiscard]] inline bool isSeparatorAt(const char16_t* units, std::size_t n, std::size_t i,
                                        const std::uint8_t* separators) {
  const char16_t c = units[i];
  if (!isMember(separators, c)) return false;
  if (c != u',' && c != u'.') return true;
  return i == 0 || i + 1 >= n || !isAsciiDigit(units[i - 1]) || !isAsciiDigit(units[i + 1]);
}

}  // namespace quillora
