// SPDX-License-Identifier: Apache-2.0
// Small edits of plain text in place.
//
//   std::u16string s = u"xabyab";
//   deleteString(s, u"ab");                  // 2; s == u"xy"
//   appendSubstring(s, u"hello", {1, 3});    // s == u"xyell"
//   insertCharacter(s, u'-', 2);             // s == u"xy-ell"
//
// An edit at a position or range outside the text changes nothing and
// answers false, where the platform would raise.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/range.h"

namespace quillora {

// Appends other[range]; nothing for a range of length 0. False, with
// nothing appended, when the range reaches outside `other`.
QUILLORA_API bool appendSubstring(std::u16string& text, std::u16string_view other, Range range);

// Deletes every occurrence of `target` (exact units, left to right, no
// overlap); the number deleted, 0 for an empty text or target. Linear.
QUILLORA_API std::size_t deleteString(std::u16string& text, std::u16string_view target);

// Deletes the unit at `index`; false when there is none.
QUILLORA_API bool removeCharacterAtIndex(std::u16string& text, std::size_t index);

// Appends the unit `c`.
inline void appendUnichar(std::u16string& text, char16_t c) { text.push_back(c); }

// Appends `length` units from `units`; nothing for null units or length 0.
QUILLORA_API void appendUnichars(std::u16string& text, const char16_t* units, std::size_t length);

// Appends `other` without the leading and trailing units the platform
// trimmer removes (trimmedWhiteSpaces, text/trimming.h); nothing for none.
QUILLORA_API void appendTrimmedString(std::u16string& text, std::optional<std::u16string_view> other);

// Inserts `c` before the unit at `index` (at the end for the length); false
// for an index past the end.
QUILLORA_API bool insertCharacter(std::u16string& text, char16_t c, std::size_t index);

}  // namespace quillora
