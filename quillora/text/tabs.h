// SPDX-License-Identifier: Apache-2.0
// Tab expansion and compression, in place.
//
//   std::u16string s = u"ab\tx";
//   decodeTabs(s, 4);          // u"ab  x": the TAB reaches the stop at column 4
//   encodeTabs(s, 4);          // u"ab\tx": a blank run ending on a stop becomes a TAB
//
// Tab stops lie at the multiples of the width; the column counts code units
// from the start of the text or the last feed character (isFeedCharacter,
// U+FFFC included, also in styled text), so a surrogate pair takes two
// columns. decodeTabs replaces every TAB by the spaces that reach the next
// stop. encodeTabs replaces every run of blanks (the space set: TAB, U+0000
// and the Zs spaces) that reaches a stop by one TAB, one TAB per stop passed;
// blanks behind the last stop a run reaches stay. Both convert anywhere in the
// text, not only at the start of lines. decodeTabs after encodeTabs puts every
// unit that is not a blank back at its column.
//
// Styled text: each replacement takes the attributes of the first unit it
// replaces (a TAB's spaces those of the TAB, a new TAB those of the first
// blank of its run); all other units keep theirs.
//
// The width is at least 1 (the services pass 2 to 99); 0 is taken as 1.
// Each operation is one forward pass (decoding plain text adds a sizing pass
// over the TABs and feeds alone); runs of units that are neither blank, TAB
// nor feed are skipped 16 or 32 at a time. The styled forms build the result
// in one pass too (bench/tabs_bench.cc, bench/cleanup_bench.cc).
#pragma once

#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/attributed_text.h"

namespace quillora {

// Expands every TAB to the spaces that reach the next stop (decodeTabs), or turns each run of blanks that reaches a stop into TABs (encodeTabs), as described above; a width of 0 counts as 1.
QUILLORA_API void decodeTabs(std::u16string& text, unsigned width);
QUILLORA_API void encodeTabs(std::u16string& text, unsigned width);
QUILLORA_API void decodeTabs(AttributedText& text, unsigned width);
QUILLORA_API void encodeTabs(AttributedText& text, unsigned width);

// Append `text` to `out` as decodeTabs or encodeTabs would leave a copy of
// it, without making the copy; the column starts at 0 at the start of `text`.
// appendDecodingTabs first sizes the result (decodedTabsLength) and grows
// `out` at most once (an empty `out` to exactly what it needs);
// appendEncodingTabs never needs more than `text`'s length.
QUILLORA_API void appendDecodingTabs(std::u16string& out, std::u16string_view text, unsigned width);
QUILLORA_API void appendEncodingTabs(std::u16string& out, std::u16string_view text, unsigned width);

// The length of decodeTabs's result on `text`, in a pass over its TABs and
// feeds only.
[[nodiscard]] QUILLORA_API std::size_t decodedTabsLength(std::u16string_view text, unsigned width);

}  // namespace quillora
