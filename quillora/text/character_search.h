// SPDX-License-Identifier: Apache-2.0
// Searching plain text for one code unit, or for any of a few.
//
//   findCharacter(u"axx", u'x', 2)              // 2
//   findCharacter(u"ba", u'A', true)            // 1: equal ignoring case
//   findCharacter(u"ab", u'z') == kNotFound
//   findLastCharacter(u"xax", u'x')             // 2
//   countCharacter(u"AaB", u'a', true)          // 2
//   findOneOf(u"ab.,", u",.")                   // 2
//
// A unit u matches c when u equals c. Ignoring case, a cased c (one whose
// lower and upper table entries differ) also matches every u with the same
// upperCharsTable entry; an uncased c still matches only itself. A
// case-sensitive search finds exactly the unit asked for.
//
// Every form has the shapes (c), (c, caseInsensitive), (c, start) and
// (c, start, caseInsensitive); start counts from 0, and a start at or past
// the end finds nothing. The scans compare sixteen units a step, against the
// unit and its case variants at once (text/unit_scan.h), so ignoring case
// costs about what an exact search does (bench/searching_bench.cc).
#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/range.h"
#include "quillora/text/unit_scan.h"

namespace quillora {

// The first position at or after `start` whose unit matches `c`; kNotFound
// when there is none, the text is empty or `start` is not below its length.
[[nodiscard]] QUILLORA_API std::size_t findCharacter(std::u16string_view text, char16_t c, std::size_t start = 0,
                                        bool caseInsensitive = false);

// The last position at or after `start` whose unit matches `c`, or kNotFound.
[[nodiscard]] QUILLORA_API std::size_t findLastCharacter(std::u16string_view text, char16_t c, std::size_t start = 0,
                                            bool caseInsensitive = false);

// Whether findCharacter finds a position.
[[nodiscard]] inline bool containsCharacter(std::u16string_view text, char16_t c, std::size_t start = 0,
                                            bool caseInsensitive = false) {
  return findCharacter(text, c, start, caseInsensitive) != kNotFound;
}

// How many positions at or after `start` match `c`; 0 for an empty text or a
// start at or past the end.
[[nodiscard]] QUILLORA_API std::size_t countCharacter(std::u16string_view text, char16_t c, std::size_t start = 0,
                                         bool caseInsensitive = false);

// The first position at or after `start` whose unit matches any unit of
// `set`; kNotFound when `set` is absent or empty, the text is empty or
// `start` is not below its length. Linear in the text whatever the size of
// the set.
[[nodiscard]] QUILLORA_API std::size_t findOneOf(std::u16string_view text, std::optional<std::u16string_view> set,
                                    std::size_t start = 0, bool caseInsensitive = false);

// The (c, caseInsensitive) shapes. The flag must be a bool: an integer stays
// a start position, so findCharacter(t, c, 2) is not read as "ignore case".
template <std::same_as<bool> Flag>
[[nodiscard]] std::size_t findCharacter(std::u16string_view text, char16_t c, Flag caseInsensitive) {
  return findCharacter(text, c, 0, caseInsensitive);
}
template <std::same_as<bool> Flag>
[[nodiscard]] std::size_t findLastCharacter(std::u16string_view text, char16_t c, Flag caseInsensitive) {
  return findLastCharacter(text, c, 0, caseInsensitive);
}
template <std::same_as<bool> Flag>
[[nodiscard]] bool containsCharacter(std::u16string_view text, char16_t c, Flag caseInsensitive) {
  return containsCharacter(text, c, 0, caseInsensitive);
}
template <std::same_as<bool> Flag>
[[nodiscard]] std::size_t countCharacter(std::u16string_view text, char16_t c, Flag caseInsensitive) {
  return countCharacter(text, c, 0, caseInsensitive);
}
template <std::same_as<bool> Flag>
[[nodiscard]] std::size_t findOneOf(std::u16string_view text, std::optional<std::u16string_view> set,
                                    Flag caseInsensitive) {
  return findOneOf(text, set, 0, caseInsensitive);
}

// Every unit u with table[u] == value, into `out` (in ascending order). False,
// with `out` holding the first few, when there are more than a UnitChoice
// holds. `table` is one of the conversion tables of character_classes.h; its
// inverse is built on first use and kept.
QUILLORA_API bool unitsMappingTo(const char16_t* table, char16_t value, UnitChoice& out);

// The units that match `c` under the rule above: `c` alone, or with
// caseInsensitive and a cased `c` its case variants. False when those do not
// fit a UnitChoice (callers then compare through upperCharsTable).
QUILLORA_API bool matchingUnits(char16_t c, bool caseInsensitive, UnitChoice& out);

}  // namespace quillora
