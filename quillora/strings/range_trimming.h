// SPDX-License-Identifier: Apache-2.0
// Trimming blanks, and on request line ends, inside a range of a text.
//
//   trimWhiteSpacesInRange(u" ab\n", {0, 4});                 // {1, 2}
//   trimWhiteSpacesInRange(u"word   ", {4, 3});               // {7, 0}: blanks only
//   stringByTrimmingSpacesInRange(u"ab ", {0, 10}, false);    // u"ab"
//
// The sets are those of the side trimmers (text/trimming.h): the space set
// without feeds, the white set with them. The range may reach past the end
// of the text: a position outside the text reads as U+0000, which both sets
// hold, so the part outside is always trimmed. location + length saturates
// at the largest size instead of wrapping. Only the units inside both the
// range and the text are read.
#pragma once

#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/range.h"

namespace quillora {

// `range` without its leading and trailing white-set units. A range that is
// empty or holds white units only gives the empty range at its end
// ({location + length, 0}).
[[nodiscard]] QUILLORA_API Range trimWhiteSpacesInRange(std::u16string_view text, Range range);

// The same with the space set when `feeds` is false.
[[nodiscard]] QUILLORA_API Range trimSpacesInRange(std::u16string_view text, Range range, bool feeds);

// The text of trimSpacesInRange, as a view into `text`; empty when nothing
// remains.
[[nodiscard]] QUILLORA_API std::u16string_view stringByTrimmingSpacesInRange(std::u16string_view text, Range range, bool feeds);

}  // namespace quillora
