// SPDX-License-Identifier: Apache-2.0
// Replacing every occurrence of a text in styled text, by plain text, by a
// link or by styled text; and the small character edits of plain text, on
// styled text.
//
//   AttributedText t = ...;                                     // "ab, x, ab"
//   replaceString(t, u"ab", u"abab");                           // 2: "abab, x, abab"
//   replaceStringWithLink(t, u"here", LinkTarget(u"https://example.org/"), std::nullopt);
//   replaceStringWithAttributedString(t, u"[logo]", logo);      // keeps the paragraph's layout
//
// Characters put in take the attributes of the first character they replace
// (the inheritance rule). Occurrences are searched from the start, exactly or
// ignoring case (units equal through upperCharsTable), do not overlap, and
// the search never looks into what a replacement put in. Each replace-all
// builds its result in one pass (text/attributed_builder.h), so it is linear
// in the text and the result, however many occurrences there are
// (bench/documents_bench.cc).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "quillora/documents/attributed_documents.h"
#include "quillora/platform/base/export.h"
#include "quillora/platform/base/range.h"
#include "quillora/platform/text/attributed_text.h"

namespace quillora {

// ---- Replacements: each answers the number of occurrences replaced; 0, with
// nothing changed, for an absent or empty target.

// By the replacement's characters (absent: deleted).
QUILLORA_API std::size_t replaceString(AttributedText& text, std::optional<std::u16string_view> target,
                          std::optional<std::u16string_view> replacement, bool caseSensitive = true);
// By the description (or, when absent or empty, the link's address), which
// then gets NSLink = the link; nothing else changes. 0 for an absent link.
QUILLORA_API std::size_t replaceStringWithLink(AttributedText& text, std::optional<std::u16string_view> target,
                                  const std::optional<LinkTarget>& link,
                                  std::optional<std::u16string_view> description, bool caseSensitive = true);
// By the styled text with its own attributes, and then the paragraph style
// that stood at the occurrence's first character, when there was one, over
// it. 0 for absent styled text.
QUILLORA_API std::size_t replaceStringWithAttributedString(AttributedText& text, std::optional<std::u16string_view> target,
                                              const AttributedText* replacement, bool caseSensitive = true);

// ---- Small edits, as their plain forms (strings/text_edits.h,
// strings/replacing.h) do them on the characters.

// Appends other[range]; false, with nothing appended, when the range reaches
// outside `other`.
QUILLORA_API bool appendSubstring(AttributedText& text, std::u16string_view other, Range range);
// Deletes every occurrence of `target`; the number deleted.
QUILLORA_API std::size_t deleteString(AttributedText& text, std::u16string_view target);
// Deletes the unit at `index`; false when there is none.
QUILLORA_API bool removeCharacterAtIndex(AttributedText& text, std::size_t index);
QUILLORA_API void appendUnichar(AttributedText& text, char16_t c);
// Nothing for null units or length 0.
QUILLORA_API void appendUnichars(AttributedText& text, const char16_t* units, std::size_t length);
// `other` without its leading and trailing white units; nothing for none.
QUILLORA_API void appendTrimmedString(AttributedText& text, std::optional<std::u16string_view> other);
// Before the unit at `index` (at the end for the length); false past the end.
QUILLORA_API bool insertCharacter(AttributedText& text, char16_t c, std::size_t index);
// Every unit matching `from` (as the plain form matches) becomes `to`; each
// keeps its attributes. The number that matched.
QUILLORA_API std::size_t replaceCharacter(AttributedText& text, char16_t from, char16_t to, bool caseSensitive = true);

}  // namespace quillora
