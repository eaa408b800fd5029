// SPDX-License-Identifier: Apache-2.0
// Sorting lines in natural order, apart from the pasteboard.
//
//   naturallySortedLines(u"file 10\nFile 9\n", false);   // u"File 9\nfile 10\n"
//
// The order is naturalOrderBefore of files/natural_order.h, ignoring case:
// runs of digits compare as numbers, letters by their upper case, and lines
// equal under it by length and then unit by unit, so the same lines always
// give the same result. Lines are compared without their terminators, and
// every position keeps the terminator it had, as the sorting services do.
#pragma once

#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// Ascending, or descending (the ascending order reversed). One sort key per
// line (naturalOrderOfLines), linear in memory.
[[nodiscard]] QUILLORA_API std::u16string naturallySortedLines(std::u16string_view text, bool descending);

// The same in place, for a text the caller lets go of: the lines are ordered
// by their offsets and the result is built as sortLines builds its own, in
// about three times the text's UTF-8 size for ASCII.
QUILLORA_API void sortLinesNaturally(std::u16string& text, bool descending);

}  // namespace quillora
