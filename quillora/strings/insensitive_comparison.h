// SPDX-License-Identifier: Apache-2.0
// Comparing texts and runs of code units exactly, ignoring case, without
// diacritics, folded to ASCII, through a conversion table, or by the members
// of a character set alone.
//
//   isEqualToStringNoCase(u"Stra\u00DFe", u"STRA\u00DFE");          // true
//   isAsciiEqualToStringNoCase(u"\u00C9t\u00E9", u"ETE");           // true
//   equalStringsNoCaseUsingCharacterSetRep(u"Hi, You", u"hiyou",
//                                          alphaNumCharacterSetRep()); // true
//   fastCompareUnichars(u"ab", 2, u"abc", 3);                       // -1: length difference
//   fastCaseInsensitiveContainsUnichars(hay, n, u"NEEDLE", 6);       // first position, or kNotFound
//
// Ignoring case comes in two strengths. The text tests named NoCase without
// a table (isEqualToStringNoCase, hasPrefixNoCase, hasSuffixNoCase,
// rangeIsEqualToNoCase) use full Unicode case folding, as the platform's
// case-insensitive comparison does ("\u017F" equals "s", U+212A KELVIN SIGN
// equals "k"), after the lengths in units have been found equal. The others
// compare unit by unit through the one-unit tables of character_classes.h:
// case-insensitive means equal entries in upperCharsTable, without
// diacritics equal entries in upperUmlautsCharsTable, and ASCII means
// F(u) = the ASCII upper case of umlautsCharsTable[u] when that is ASCII,
// else U+0020.
//
// Byte runs (const char*) stand for the units their bytes give by sign
// extension: 0x00..0x7F are U+0000..U+007F, a byte above 0x7F the unit
// U+FF80..U+FFFF. Orderings answer the difference of the first differing
// (mapped) units, or of the lengths when one run is a prefix of the other:
// negative, zero or positive, not clamped to -1 and +1.
//
// Every search is linear in the haystack (two-way, separation/unit_search.h),
// whatever the needle. Nothing here allocates except a byte needle of more
// than 256 units, which is widened into a buffer of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/range.h"

namespace quillora {

// ---- Equality and affixes of texts (an absent `other` is nullopt) ----------

// Same length in units, and equal under full case folding. Two empty texts
// are equal; a text and none are not.
[[nodiscard]] QUILLORA_API bool isEqualToStringNoCase(std::u16string_view text, std::optional<std::u16string_view> other);
// Same length, every pair of units equal under F (see above).
[[nodiscard]] QUILLORA_API bool isAsciiEqualToStringNoCase(std::u16string_view text, std::optional<std::u16string_view> other);
// Same length, every pair equal through upperUmlautsCharsTable.
[[nodiscard]] QUILLORA_API bool isNonUmlautedEqualToStringNoCase(std::u16string_view text,
                                                    std::optional<std::u16string_view> other);
// `other` is not empty, not longer, and the text's first (last) other.size()
// units equal it under full case folding.
[[nodiscard]] QUILLORA_API bool hasPrefixNoCase(std::u16string_view text, std::optional<std::u16string_view> other);
[[nodiscard]] QUILLORA_API bool hasSuffixNoCase(std::u16string_view text, std::optional<std::u16string_view> other);

// text[range] against `other`. A range that does not lie inside the text
// gives false. Exactly, and under full case folding: an absent `other`
// counts as empty, so an empty range equals it.
[[nodiscard]] QUILLORA_API bool rangeIsEqualTo(std::u16string_view text, Range range, std::optional<std::u16string_view> other);
[[nodiscard]] QUILLORA_API bool rangeIsEqualToNoCase(std::u16string_view text, Range range,
                                        std::optional<std::u16string_view> other);
// Unit by unit under F, or through upperUmlautsCharsTable; an absent `other`
// gives false.
[[nodiscard]] QUILLORA_API bool rangeIsAsciiEqualToNoCase(std::u16string_view text, Range range,
                                             std::optional<std::u16string_view> other);
[[nodiscard]] QUILLORA_API bool rangeIsNonUmlautedEqualToNoCase(std::u16string_view text, Range range,
                                                   std::optional<std::u16string_view> other);

// Same length (absent counts as 0) and every pair equal through `table`;
// exactly when `table` is nullptr.
[[nodiscard]] QUILLORA_API bool equalStringsUsingConversionTable(std::optional<std::u16string_view> a,
                                                    std::optional<std::u16string_view> b, const char16_t* table);

// ---- Comparing only the members of a set (8,192-byte bitmap) ---------------------

// The two hold the same sequence of members, other units skipped; exactly,
// or through upperCharsTable. Absent texts count as empty.
[[nodiscard]] QUILLORA_API bool equalStringsUsingCharacterSetRep(std::optional<std::u16string_view> a,
                                                    std::optional<std::u16string_view> b, const std::uint8_t* set);
[[nodiscard]] QUILLORA_API bool equalStringsNoCaseUsingCharacterSetRep(std::optional<std::u16string_view> a,
                                                          std::optional<std::u16string_view> b,
                                                          const std::uint8_t* set);
// The members of b are a prefix of those of a.
[[nodiscard]] QUILLORA_API bool hasPrefixUsingCharacterSetRep(std::optional<std::u16string_view> a,
                                                 std::optional<std::u16string_view> b, const std::uint8_t* set);
[[nodiscard]] QUILLORA_API bool hasPrefixNoCaseUsingCharacterSetRep(std::optional<std::u16string_view> a,
                                                       std::optional<std::u16string_view> b,
                                                       const std::uint8_t* set);

// The same on buffer runs.
[[nodiscard]] QUILLORA_API bool equalCharsOfCharacterSetRep(const char16_t* a, std::size_t na, const char16_t* b,
                                               std::size_t nb, const std::uint8_t* set);
[[nodiscard]] QUILLORA_API bool equalCharsNoCaseOfCharacterSetRep(const char16_t* a, std::size_t na, const char16_t* b,
                                                     std::size_t nb, const std::uint8_t* set);
[[nodiscard]] QUILLORA_API bool hasPrefixCharsOfCharacterSetRep(const char16_t* a, std::size_t na, const char16_t* b,
                                                   std::size_t nb, const std::uint8_t* set);
[[nodiscard]] QUILLORA_API bool hasPrefixCharsNoCaseOfCharacterSetRep(const char16_t* a, std::size_t na, const char16_t* b,
                                                         std::size_t nb, const std::uint8_t* set);

namespace insensitive_comparison_internal {
// The walk the four rest on: a's members against b's in turn; when b runs
// out first the answer is `prefix`, when a does, whether b has no member left.
[[nodiscard]] QUILLORA_API bool equalCharsOfCharacterSetRep(const char16_t* a, std::size_t na, const char16_t* b,
                                               std::size_t nb, const std::uint8_t* set, bool caseInsensitive,
                                               bool prefix);
}  // namespace insensitive_comparison_internal

// ---- Ordering of runs ------------------------------------------------------------------

[[nodiscard]] QUILLORA_API std::int64_t fastCompareUnichars(const char16_t* a, std::size_t na, const char16_t* b,
                                               std::size_t nb);
[[nodiscard]] QUILLORA_API std::int64_t fastCaseInsensitiveCompareUnichars(const char16_t* a, std::size_t na, const char16_t* b,
                                                              std::size_t nb);
[[nodiscard]] QUILLORA_API std::int64_t fastCompareUnicharsWithChars(const char16_t* a, std::size_t na, const char* b,
                                                        std::size_t nb);
[[nodiscard]] QUILLORA_API std::int64_t fastCaseInsensitiveCompareUnicharsWithChars(const char16_t* a, std::size_t na,
                                                                       const char* b, std::size_t nb);
// Bytes exactly as signed values, or as units through upperCharsTable.
[[nodiscard]] QUILLORA_API std::int64_t fastCompareChars(const char* a, std::size_t na, const char* b, std::size_t nb);
[[nodiscard]] QUILLORA_API std::int64_t fastCaseInsensitiveCompareChars(const char* a, std::size_t na, const char* b,
                                                           std::size_t nb);
// Through `table`; exactly when it is nullptr.
[[nodiscard]] QUILLORA_API std::int64_t fastCompareUnicharsUsingConversionTable(const char16_t* a, std::size_t na,
                                                                   const char16_t* b, std::size_t nb,
                                                                   const char16_t* table);

// The class-level names of the same orderings.
[[nodiscard]] inline std::int64_t compareCharacters(const char16_t* a, std::size_t na, const char16_t* b,
                                                    std::size_t nb) {
  return fastCompareUnichars(a, na, b, nb);
}
[[nodiscard]] inline std::int64_t caseInsensitiveCompareCharacters(const char16_t* a, std::size_t na,
                                                                   const char16_t* b, std::size_t nb) {
  return fastCaseInsensitiveCompareUnichars(a, na, b, nb);
}
[[nodiscard]] inline std::int64_t compareCharacters(const char16_t* a, std::size_t na, const char* b,
                                                    std::size_t nb) {
  return fastCompareUnicharsWithChars(a, na, b, nb);
}
[[nodiscard]] inline std::int64_t caseInsensitiveCompareCharacters(const char16_t* a, std::size_t na,
                                                                   const char* b, std::size_t nb) {
  return fastCaseInsensitiveCompareUnicharsWithChars(a, na, b, nb);
}

// ---- Containment -------------------------------------------------------------------------

// The first position of the needle in the haystack; kNotFound when there is
// none, or the needle is empty or longer than the haystack.
[[nodiscard]] QUILLORA_API std::size_t fastContainsUnichars(const char16_t* hay, std::size_t nh, const char16_t* needle,
                                               std::size_t nn);
[[nodiscard]] QUILLORA_API std::size_t fastCaseInsensitiveContainsUnichars(const char16_t* hay, std::size_t nh,
                                                              const char16_t* needle, std::size_t nn);
[[nodiscard]] QUILLORA_API std::size_t fastUnicharsContainChars(const char16_t* hay, std::size_t nh, const char* needle,
                                                   std::size_t nn);
[[nodiscard]] QUILLORA_API std::size_t fastCaseInsensitiveUnicharsContainChars(const char16_t* hay, std::size_t nh,
                                                                  const char* needle, std::size_t nn);
// The byte needle in the haystack, exactly or through upperCharsTable.
[[nodiscard]] QUILLORA_API std::size_t positionOfCharacters(const char* needle, std::size_t nn, const char16_t* hay,
                                               std::size_t nh, bool caseSensitive);

// Every unit is white (whiteCharacterSetRep); true for an empty run.
[[nodiscard]] QUILLORA_API bool onlyWhiteCharacters(const char16_t* units, std::size_t length);

}  // namespace quillora
