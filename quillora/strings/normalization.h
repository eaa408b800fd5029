// SPDX-License-Identifier: Apache-2.0
// Canonical forms of text: Unicode normalisation, repair of units that cannot
// stand in stored text, Latin ligatures spelled out, and transliteration
// through the one-unit conversion tables.
//
//   normalizedString(u"e\u0301");                        // u"\u00E9" (form C)
//   normalizedString(u"\u00E9", NormalizationForm::D);   // u"e\u0301"
//   fixedAndNormalizedString(u"a\u0000b");               // u"a b"
//   nonUmlautedNormalizedString(u"Cafe\u0301");          // u"Cafe"
//   asciiString(u"Stra\u00DFe");                         // u"Stra e": U+00DF has no ASCII form
//
// Normalisation is ICU's (Normalizer2), in the forms D, KD, C and KC under
// the platform's numbering 0 to 3; form C is the default. Text already in
// the asked form is recognised without normalising: a vector scan passes
// over the units below the form's first unit that can change (U+0300 for C,
// U+00C0 for D, U+00A0 for KC and KD), a bitmap over the other units that
// stand in their form alone (most letters of most scripts), ICU's quick
// check over the stretches around the rest, and only the tail from the
// first unit that does change is normalised. The in-place forms, and
// normalizedString of a text handed over, leave such text untouched and
// copy nothing (bench/normalization_bench.cc).
//
// The tables are those of character_classes.h: one unit in, one unit out,
// so transliteration never changes the length, and a letter with a separate
// combining mark keeps the mark unless the text is composed first (the
// ...NormalizedString and ...AsciiString forms do that).
#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/attributed_text.h"

namespace quillora {

// The four Unicode normalization forms, numbered as the platform numbers them.
enum class NormalizationForm : int { D = 0, KD = 1, C = 2, KC = 3 };

// ---- In place ----------------------------------------------------------------

// Normalises to `form`; nothing is written when the text is in it already.
QUILLORA_API void normalizeString(std::u16string& text, NormalizationForm form = NormalizationForm::C);
// The characters of styled text: each stretch that changes is replaced on
// its own and takes the attributes of its first unit; the rest keeps its
// attributes.
QUILLORA_API void normalizeString(AttributedText& text, NormalizationForm form = NormalizationForm::C);
// Form C, then lower case (full mappings, no locale: the length may change).
QUILLORA_API void normalizeLowercaseString(std::u16string& text);
// Form C, then upper case (full mappings, no locale: U+00DF becomes "SS").
QUILLORA_API void normalizeUppercaseString(std::u16string& text);
// Every U+0000, every surrogate unit (paired or not) and every unit of
// U+F400..U+F8FF becomes U+0020; then form C.
QUILLORA_API void fixAndNormalizeString(std::u16string& text);
// Replaces the ligatures U+0132, U+0133 and U+FB00..U+FB06 by their letters
// (U+FB05, long s t, becomes "ft"). A text without them is not rewritten.
QUILLORA_API void convertLigaturesToCharacters(std::u16string& text);

// ---- Copies ------------------------------------------------------------------------

// The copy after the in-place operation of the same name; "" for "".
[[nodiscard]] QUILLORA_API std::u16string normalizedString(std::u16string_view text,
                                              NormalizationForm form = NormalizationForm::C);
// Takes a text over instead (called with an rvalue std::u16string): text
// already in the form comes back as it is, without a copy.
//
//   s = normalizedString(std::move(s));   // only the check when s is NFC
template <class Text>
  requires std::same_as<Text, std::u16string>
[[nodiscard]] std::u16string normalizedString(Text&& text, NormalizationForm form = NormalizationForm::C) {
  normalizeString(text, form);
  return std::move(text);
}
[[nodiscard]] QUILLORA_API std::u16string normalizedLowercaseString(std::u16string_view text);
[[nodiscard]] QUILLORA_API std::u16string normalizedUppercaseString(std::u16string_view text);
[[nodiscard]] QUILLORA_API std::u16string fixedAndNormalizedString(std::u16string_view text);

// Whether the text is in `form` already (the check the operations above
// start with). O(n), no allocation.
[[nodiscard]] QUILLORA_API bool isNormalizedString(std::u16string_view text, NormalizationForm form = NormalizationForm::C);

// Every unit through umlautsCharsTable, lowerUmlautsCharsTable or
// upperUmlautsCharsTable; no normalisation first.
[[nodiscard]] QUILLORA_API std::u16string nonUmlautedString(std::u16string_view text);
[[nodiscard]] QUILLORA_API std::u16string lowercaseNonUmlautedString(std::u16string_view text);
[[nodiscard]] QUILLORA_API std::u16string uppercaseNonUmlautedString(std::u16string_view text);
// Form C first, then the table.
[[nodiscard]] QUILLORA_API std::u16string nonUmlautedNormalizedString(std::u16string_view text);
[[nodiscard]] QUILLORA_API std::u16string lowercaseNonUmlautedNormalizedString(std::u16string_view text);
[[nodiscard]] QUILLORA_API std::u16string uppercaseNonUmlautedNormalizedString(std::u16string_view text);
// Form C, then every unit u as t = umlautsCharsTable[u] when t is ASCII and
// as U+0020 otherwise; the other two also map t to ASCII lower or upper case.
[[nodiscard]] QUILLORA_API std::u16string asciiString(std::u16string_view text);
[[nodiscard]] QUILLORA_API std::u16string lowercaseAsciiString(std::u16string_view text);
[[nodiscard]] QUILLORA_API std::u16string uppercaseAsciiString(std::u16string_view text);
// asciiString of UTF-8 text, as ASCII bytes; none when `utf8` is not UTF-8.
// Read a run of lines at a time (form C never joins across a line feed),
// so only the result is as large as the text.
[[nodiscard]] QUILLORA_API std::optional<std::string> asciiStringOfUtf8(std::string_view utf8);

// The units of form C of the text in `buffer` (its former contents
// replaced); returns their number.
QUILLORA_API std::size_t getCharactersOfNormalizedString(std::u16string_view text, std::u16string& buffer);

// A copy in storage of its own.
[[nodiscard]] inline std::u16string optimizedString(std::u16string_view text) { return std::u16string(text); }
// The first unit; 0 for the empty text.
[[nodiscard]] inline char16_t firstCharacter(std::u16string_view text) { return text.empty() ? 0 : text.front(); }

}  // namespace quillora
