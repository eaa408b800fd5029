// Searching plain text for one code unit.
//
//   findCharacter(u"axx", u'x', 2)           // 2
//   findCharacter(u"ba", u'A', 0, true)      // 1: equal ignoring case
//   findCharacter(u"ab", u'z') == kNotFound
//
// Ignoring case means equal entries in upperCharsTable; it applies only to a
// cased unit (one whose lower and upper table entries differ). A
// case-sensitive search finds exactly the unit asked for.
#pragma once

#include <cstddef>
#include <string_view>

#include "host/platform/base/range.h"

namespace quillora {

// The first position at or after `start` whose unit matches `c`; kNotFound
// when there is none, the text is empty or `start` is not below its length.
[[nodiscard]] std::size_t findCharacter(std::u16string_view text, char16_t c, std::size_t start = 0,
                                        bool caseInsensitive = false);

}  // namespace quillora
