// SPDX-License-Identifier: Apache-2.0
// Deleting the characters of one class, and stripping one character (or
// quotes, ellipses, digits) from the ends of a text.
//
//   std::u16string s = u"a\tb c";
//   removeSpaces(s);                                   // u"abc"
//   stringByRemovingDigits(u"42a\u0661");               // u"a": U+0661 is a digit
//   stringByTrimmingCharacter(u"--a-b-", u'-');        // u"a-b"
//   stringByTrimmingEnclosingCharacter(u"\"\"a\"\"", u'"');  // u"a"
//
// Sets and tables are those of text/character_classes.h: the space set (Zs,
// TAB, U+0000), the white set, the digit set (Nd), the alphaNum set, the feed
// characters of plain text (isFeedCharacter, U+FFFC included).
//
// The in-place removals delete each run of the class in one step, and on
// styled text each deleted unit takes its attributes with them (one pass
// over characters and runs, text/collapsing.h). The trims answer views into
// the receiver: the receiver itself when nothing is trimmed, the empty view
// when everything is. The copying removals answer a text equal to the
// receiver when nothing is removed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/attributed_text.h"

namespace quillora {

// In place. The styled forms remove the same units (removeFeeds takes
// attachments, U+FFFC, with the other feeds).
QUILLORA_API void removeFeeds(std::u16string& text);
QUILLORA_API void removeFeeds(AttributedText& text);
QUILLORA_API void removeTabs(std::u16string& text);
QUILLORA_API void removeTabs(AttributedText& text);
QUILLORA_API void removeSpaces(std::u16string& text);
QUILLORA_API void removeSpaces(AttributedText& text);
QUILLORA_API void removeWhiteCharacters(std::u16string& text);
QUILLORA_API void removeWhiteCharacters(AttributedText& text);
QUILLORA_API void removeDigits(std::u16string& text);

// Deletes the leading run of `c`, the trailing run, or both (at most two
// deletions).
QUILLORA_API void trimPrefixCharacter(std::u16string& text, char16_t c);
QUILLORA_API void trimPrefixCharacter(AttributedText& text, char16_t c);
QUILLORA_API void trimSuffixCharacter(std::u16string& text, char16_t c);
QUILLORA_API void trimSuffixCharacter(AttributedText& text, char16_t c);
QUILLORA_API void trimCharacter(std::u16string& text, char16_t c);
QUILLORA_API void trimCharacter(AttributedText& text, char16_t c);

// Copies without the units of a class.
[[nodiscard]] QUILLORA_API std::u16string stringByRemovingFeeds(std::u16string_view text);
[[nodiscard]] QUILLORA_API std::u16string stringByRemovingTabs(std::u16string_view text);
[[nodiscard]] QUILLORA_API std::u16string stringByRemovingSpaces(std::u16string_view text);
[[nodiscard]] QUILLORA_API std::u16string stringByRemovingWhiteCharacters(std::u16string_view text);
// Without the members of `bitmap`; the text as it is for a null bitmap.
[[nodiscard]] QUILLORA_API std::u16string stringByRemovingCharactersInRep(std::u16string_view text, const std::uint8_t* bitmap);
[[nodiscard]] QUILLORA_API std::u16string stringByRemovingDigits(std::u16string_view text);
// Without digits, every other unit through lowerCharsTable or upperCharsTable.
[[nodiscard]] QUILLORA_API std::u16string lowercaseStringByRemovingDigits(std::u16string_view text);
[[nodiscard]] QUILLORA_API std::u16string uppercaseStringByRemovingDigits(std::u16string_view text);
// Only the alphaNum units, each through `table` when one is given.
[[nodiscard]] QUILLORA_API std::u16string stringByRemovingNonAlphaNumericCharactersAndApplyingConversionTable(
    std::u16string_view text, const char16_t* table);
// Every unit through `table`; the text as it is for a null table.
[[nodiscard]] QUILLORA_API std::u16string stringByApplyingConversionTable(std::u16string_view text, const char16_t* table);
// Every run of the space set (the white set with `feeds`) as one U+0020, as
// removeMultipleSpacesAndFeeds does in place.
[[nodiscard]] QUILLORA_API std::u16string stringByRemovingMultipleSpacesAndFeeds(std::u16string_view text, bool feeds);
// Every run of feed characters as one U+000A, as removeMultipleFeeds does.
[[nodiscard]] QUILLORA_API std::u16string stringByRemovingMultipleFeeds(std::u16string_view text);

// Trims, as views into `text`.
[[nodiscard]] QUILLORA_API std::u16string_view stringByTrimmingCharacter(std::u16string_view text, char16_t c);
[[nodiscard]] QUILLORA_API std::u16string_view stringByTrimmingPrefixCharacter(std::u16string_view text, char16_t c);
[[nodiscard]] QUILLORA_API std::u16string_view stringByTrimmingSuffixCharacter(std::u16string_view text, char16_t c);
// Without the k pairs of `c` that enclose the text: positions i and
// length - 1 - i, from the outside in, both holding `c`. Texts shorter than
// two units stay.
[[nodiscard]] QUILLORA_API std::u16string_view stringByTrimmingEnclosingCharacter(std::u16string_view text, char16_t c);
// Without the leading and trailing run of U+0022 and U+0027, mixed.
[[nodiscard]] QUILLORA_API std::u16string_view stringByTrimmingQuotes(std::u16string_view text);
// Without the trailing run of U+002E and U+2026, mixed.
[[nodiscard]] QUILLORA_API std::u16string_view stringByTrimmingEllipsis(std::u16string_view text);
// Without the leading and trailing run of digits.
[[nodiscard]] QUILLORA_API std::u16string_view stringByTrimmingDigits(std::u16string_view text);

}  // namespace quillora
