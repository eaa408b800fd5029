// SPDX-License-Identifier: Apache-2.0
// Replacing code units and substrings of plain text.
//
//   stringByReplacingCharacter(u"a-b-c", u'-', u'+');              // u"a+b+c"
//   stringByReplacingCharacter(u"aAb", u'a', u'x', false);         // u"xxb": ignoring case
//   std::u16string s = u"abcd abcd";
//   replaceString(s, u"ABCD", u"x", /*caseSensitive=*/false);      // 2; s == u"x x"
//   stringByReplacingString(u"a.b", u".", u"::");                  // u"a::b"
//
// Matching follows the searches: a unit matches `from` when it equals it,
// and ignoring case a cased `from` also matches its case variants
// (text/character_search.h); a substring matches unit by unit through
// upperCharsTable (strings/searching.h). An empty target matches nowhere.
//
// Replace-all walks the text once: it appends the piece before each
// occurrence and the replacement to a new text and goes on after the
// occurrence, so nothing it puts in is searched again and the cost is linear
// in the text and the result (bench/searching_bench.cc).
//
// The copying forms answer a text equal to the receiver when nothing
// changes.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/format.h"

namespace quillora {

// A copy with every unit matching `from` replaced by `to`; the text as it is
// when it is empty or `from` equals `to`.
[[nodiscard]] QUILLORA_API std::u16string stringByReplacingCharacter(std::u16string_view text, char16_t from, char16_t to,
                                                        bool caseSensitive = true);

// Replaces every unit matching `from` by `to` in place; the number of units
// that matched (also when `from` equals `to`, which changes nothing).
QUILLORA_API std::size_t replaceCharacter(std::u16string& text, char16_t from, char16_t to, bool caseSensitive = true);

// Replaces every occurrence of `target` that does not overlap an earlier one,
// from the start; an absent replacement is the empty text. The number of
// replacements, or none (and the text untouched) when `target` is absent.
QUILLORA_API std::optional<std::size_t> replaceString(std::u16string& text, std::optional<std::u16string_view> target,
                                         std::optional<std::u16string_view> replacement,
                                         bool caseSensitive = true);

// replaceString with formatString(format, args) as the replacement; 0 when
// `target` or `format` is absent.
QUILLORA_API std::size_t replaceStringWithFormat(std::u16string& text, std::optional<std::u16string_view> target,
                                    std::optional<std::u16string_view> format,
                                    std::initializer_list<FormatArgument> args);

// A copy after replaceString; the text as it is when `replacement` is absent
// or `target` does not occur.
[[nodiscard]] QUILLORA_API std::u16string stringByReplacingString(std::u16string_view text,
                                                     std::optional<std::u16string_view> target,
                                                     std::optional<std::u16string_view> replacement,
                                                     bool caseSensitive = true);

// A copy without the unit `c`, or without every unit of `units` (none
// removed for absent or empty units); see removeCharacters (text/collapsing.h).
[[nodiscard]] QUILLORA_API std::u16string stringByRemovingCharacters(std::u16string_view text, char16_t c);
[[nodiscard]] QUILLORA_API std::u16string stringByRemovingCharactersOfString(std::u16string_view text,
                                                                std::optional<std::u16string_view> units);

}  // namespace quillora
