// SPDX-License-Identifier: Apache-2.0
// The bullet or number a list item begins with, as browsers draw
// list-style-type. Time and memory grow with the digits of the counter.
#pragma once

#include <string>

namespace quillora::html_internal {

enum class ListType : unsigned char { None, Disc, Circle, Square, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

// The marker of item `counter` (without the TAB after it); empty for None.
// Roman numerals stop at 3999 and letters at 1, decimals taking over.
[[nodiscard]] std::u16string listMarker(ListType type, long counter);

}  // namespace quillora::html_internal
