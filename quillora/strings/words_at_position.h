// SPDX-License-Identifier: Apache-2.0
// The word, the run between separators, or the link that covers a position.
//
//   getWordRangeAtIndex(u"one two", 5);          // {4, 3}
//   getWordAtIndex(u"one two", 3);               // u"": the blank is in no word
//   lastWord(u"one two");                        // u"two"
//   getLinkAtIndex(u"see www.example.org.", 6);  // u"www.example.org"
//   getLinkAtIndex(u"<me@example.org>", 2);      // u"me@example.org"
//
// A word is a run of the alphaNum set (letters, marks, digits). A link is a
// run of non-white characters that angle brackets bound, without trailing
// punctuation; on the at sign of an e-mail address the bounds are stricter
// (quotes, brackets, a second at sign, a ".." before the name). No address
// syntax is checked.
//
// Positions count code units. A range that covers nothing is answered as
// {kNotFound, 0}; the text forms then answer the empty text. The text forms
// answer views into `text`. Each operation reads only the units between the
// bounds it finds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/range.h"

namespace quillora {

// The word that contains `index` (kNotFound for the last position); no range
// when the unit there is no word character or `index` is outside the text.
[[nodiscard]] QUILLORA_API Range getWordRangeAtIndex(std::u16string_view text, std::size_t index);
[[nodiscard]] QUILLORA_API std::u16string_view getWordAtIndex(std::u16string_view text, std::size_t index);
// The word at position 0, and at the last position.
[[nodiscard]] QUILLORA_API std::u16string_view firstWord(std::u16string_view text);
[[nodiscard]] QUILLORA_API std::u16string_view lastWord(std::u16string_view text);

// The run of units outside `separators` (a character-set bitmap of
// text/character_classes.h) that contains `index`; no range when the unit
// there is a separator, `index` is outside the text or `separators` is null.
[[nodiscard]] QUILLORA_API Range getSubstringRangeAtIndex(std::u16string_view text, std::size_t index,
                                             const std::uint8_t* separators);
[[nodiscard]] QUILLORA_API std::u16string_view getSubstringAtIndex(std::u16string_view text, std::size_t index,
                                                      const std::uint8_t* separators);

// The link that covers `index`. Scans from `index` to the first white
// character or U+003E (U+0040 too when `index` is on an at sign) forwards,
// and to the first white character or U+003C backwards (on an at sign also
// U+0022, U+0027, U+0028, U+0040, U+005B, U+007C, U+201C to U+201F, the
// second of two full stops and a full stop at index 0), then drops trailing
// ! " ' , . : ; ? and U+201C to U+201F (on an at sign also ) * ] |). No range
// when nothing is left (a lone mark, "Wow !" at 4), when the result does not
// contain `index` (a blank, a bracket or the trailing punctuation itself), or
// for an at sign at index 0.
[[nodiscard]] QUILLORA_API Range getLinkRangeAtIndex(std::u16string_view text, std::size_t index);
[[nodiscard]] QUILLORA_API std::u16string_view getLinkAtIndex(std::u16string_view text, std::size_t index);

}  // namespace quillora
