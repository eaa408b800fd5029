// SPDX-License-Identifier: Apache-2.0
// Unwrapping hard-wrapped mail text into flowing paragraphs.
//
//   reformattedMailing(u"Dear all,\nthe meeting\nmoves.\n\nBest:\n- Ann");
//   // u"Dear all, the meeting moves.\n\nBest:\n- Ann"
//
// A single line end inside a paragraph becomes one space; two or more (a
// blank line) become exactly one empty line, "\n\n"; every run of blanks (the
// space set: Zs, TAB, U+0000) becomes one space. A single line end stays as
// "\n" where it evidently carries structure: before a line that starts with
// U+0020, "-", "/", ">" or "}" (indented, listed, quoted text), and after a
// line whose last unit is ":" or ">". A single line end at the very end is
// dropped. CR LF counts as one line end, as does every other feed character
// (isFeedCharacter).
//
// Cost: one pass over one buffer, written behind the reading position; the
// result is never longer than the text (bench/searching_bench.cc).
#pragma once

#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// The unwrapped text; the empty text for an empty one.
[[nodiscard]] QUILLORA_API std::u16string reformattedMailing(std::u16string_view text);

// The same over the text itself, for a text the caller lets go of: no copy.
QUILLORA_API void unwrapMailing(std::u16string& text);

}  // namespace quillora
