// SPDX-License-Identifier: Apache-2.0
// Searching plain text for marker characters, substrings and list members.
//
//   containsCharacters(u"a.b@c", kMarkFullStop | kMarkAt);                 // true
//   countSubstring(u"abab", u"ab");                                       // 2
//   containsSubstring(u"Hello", u"hELLO", /*caseSensitive=*/false);       // true
//   findString(u"abcb", u"b", {1, 1}, true, /*forward=*/true, false);     // {3, 1}
//   indexOfStringEqualToNoCase(list, u"ABC");                             // index or kNotFound
//
// Substrings are compared unit by unit; ignoring case, two units are equal
// when their upperCharsTable entries are, as findCharacter has it
// (text/character_search.h for one unit). An empty target occurs nowhere.
// Every search is linear in the text searched (strings/substring_searcher.h).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ranges>
#include <span>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/range.h"

namespace quillora {

// The marker bits of containsCharacters.
enum : std::uint32_t {
  kMarkFullStop = 1,       // U+002E
  kMarkAt = 2,             // U+0040
  kMarkSolidus = 4,        // U+002F
  kMarkQuestionMark = 8,   // U+003F
  kMarkSemicolon = 16,     // U+003B
  kMarkLowLine = 32,       // U+005F
  kMarkAsterisk = 64,      // U+002A
  kMarkDollarSign = 128,   // U+0024
};

// Whether every character named in `marks` occurs in the text; false for
// marks 0, for a bit that names no marker, and for an empty text. Stops
// where the last one is met.
[[nodiscard]] QUILLORA_API bool containsCharacters(std::u16string_view text, std::uint32_t marks);

// The numbers of U+003C and of U+003E, stored where given; true when both
// are equal and not 0.
QUILLORA_API bool countLTGT(std::u16string_view text, std::size_t* lessThan, std::size_t* greaterThan);

// The first occurrence of `target` inside `within` (clipped to the text), or
// the last with `backwards`; {kNotFound, 0} when there is none. The building
// block of the searches below.
[[nodiscard]] QUILLORA_API Range rangeOfString(std::u16string_view text, std::u16string_view target, Range within,
                                  bool caseSensitive = true, bool backwards = false);

// The next occurrence for a find panel, from the current selection `range`:
// forward from its end to the end of the text, then with `wrap` from the
// start to its location; backward the last one before its location, then
// with `wrap` the last one after its end. The selection itself is never
// searched. No range for an absent target or a selection not inside the text.
[[nodiscard]] QUILLORA_API Range findString(std::u16string_view text, std::optional<std::u16string_view> target, Range range,
                               bool caseSensitive, bool forward, bool wrap);

// Whether `target` occurs; false for an absent or empty target or an empty text.
[[nodiscard]] QUILLORA_API bool containsSubstring(std::u16string_view text, std::optional<std::u16string_view> target,
                                     bool caseSensitive = true);

// The number of occurrences that do not overlap, counted from the start
// ("aaa" holds "aa" once); 0 for an absent or empty target.
[[nodiscard]] QUILLORA_API std::size_t countSubstring(std::u16string_view text, std::optional<std::u16string_view> target,
                                         bool caseSensitive = true);

// Whether any of `targets` occurs; tries them in order and stops at the first.
[[nodiscard]] QUILLORA_API bool containsSubstrings(std::u16string_view text, std::span<const std::u16string_view> targets,
                                      bool caseSensitive = true);
[[nodiscard]] inline bool containsSubstrings(std::u16string_view text,
                                             std::initializer_list<std::u16string_view> targets,
                                             bool caseSensitive = true) {
  return containsSubstrings(text, std::span<const std::u16string_view>(targets.begin(), targets.size()),
                            caseSensitive);
}

// The same for 8-bit strings, read as UTF-8 (a string that is not valid
// UTF-8 occurs nowhere). Ignoring case, both sides are compared through
// lowerCharsTable.
[[nodiscard]] QUILLORA_API bool containsSubCStrings(std::u16string_view text, std::span<const std::string_view> targets,
                                       bool caseSensitive = true);
[[nodiscard]] inline bool containsSubCStrings(std::u16string_view text,
                                              std::initializer_list<std::string_view> targets,
                                              bool caseSensitive = true) {
  return containsSubCStrings(text, std::span<const std::string_view>(targets.begin(), targets.size()),
                             caseSensitive);
}

// Equality of two texts for the list look-ups: the lengths first, then the
// units, exactly or through upperCharsTable.
[[nodiscard]] QUILLORA_API bool isEqualToString(std::u16string_view a, std::u16string_view b, bool caseSensitive = true);

template <class List>
concept StringRange = std::ranges::input_range<List> &&
                   std::convertible_to<std::ranges::range_reference_t<List>, std::u16string_view>;

// The index of the first element equal to `text`; kNotFound for an absent or
// empty text or when none is equal.
template <StringRange List>
[[nodiscard]] std::size_t indexOfStringEqualTo(const List& list, std::optional<std::u16string_view> text,
                                               bool caseSensitive = true) {
  if (!text || text->empty()) return kNotFound;
  std::size_t index = 0;
  for (auto&& element : list) {
    if (isEqualToString(element, *text, caseSensitive)) return index;
    ++index;
  }
  return kNotFound;
}
template <StringRange List>
[[nodiscard]] std::size_t indexOfStringEqualToNoCase(const List& list, std::optional<std::u16string_view> text) {
  return indexOfStringEqualTo(list, text, false);
}
template <StringRange List>
[[nodiscard]] bool containsString(const List& list, std::optional<std::u16string_view> text) {
  return indexOfStringEqualTo(list, text) != kNotFound;
}
template <StringRange List>
[[nodiscard]] bool containsStringNoCase(const List& list, std::optional<std::u16string_view> text) {
  return indexOfStringEqualTo(list, text, false) != kNotFound;
}

}  // namespace quillora
