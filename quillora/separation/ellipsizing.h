// SPDX-License-Identifier: Apache-2.0
// Shortening text for a preview, the cut marked with "..." (three full
// stops, not U+2026).
//
//   stringByEllipsizingAfterNWords(u"Hello brave new world", 2);      // u"Hello brave..."
//   stringByEllipsizingAfterNCharacters(u"Hello wonderful world", 10); // u"Hello..."
//   stringByEllipsizingNLines(u"one\n\ntwo\r\nthree", 2, 80);          // u"one\ntwo"
//
// The character limit cuts at the end of a word (a run of alphanumeric
// units, character_classes.h) inside the first N units, and always drops the
// word the limit touches, even one that ends exactly at unit N, together with
// the punctuation and blanks before it; a text whose first word reaches the
// limit comes back whole. Words for the word limit are those of the word
// separators (word_separation.h). The receiver is never changed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"

namespace quillora {

// The text up to the end of its n-th word, then "...", when it has more than
// n words; otherwise (also for n = 0, or a text of at most n units) the text.
[[nodiscard]] QUILLORA_API std::u16string stringByEllipsizingAfterNWords(std::u16string_view text, std::size_t n);

// The text up to the last word end that leaves the word the limit touches
// out, then "...", when the text is longer than n units and such an end
// exists; otherwise (also for n = 0) the text.
[[nodiscard]] QUILLORA_API std::u16string stringByEllipsizingAfterNCharacters(std::u16string_view text, std::size_t n);

// At most `lines` non-empty lines, each shortened by
// stringByEllipsizingAfterNCharacters(n), joined by LINE FEED. Any feed
// character ends a line, CR LF as one; empty lines are dropped. An empty text
// or lines = 0 gives the text.
[[nodiscard]] QUILLORA_API std::u16string stringByEllipsizingNLines(std::u16string_view text, std::size_t lines,
                                                       std::size_t n);

// Appends the shortened non-empty lines of units[0, length) to `list`,
// stopping after `lines` of them (0: no limit).
QUILLORA_API void ellipsizeLines(std::vector<std::u16string>& list, const char16_t* units, std::size_t length,
                    std::size_t lines, std::size_t n);

}  // namespace quillora
