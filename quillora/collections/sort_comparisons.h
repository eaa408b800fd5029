// SPDX-License-Identifier: Apache-2.0
// Comparisons of plain text used as sort criteria.
//
//   std::vector<std::u16string> v{u"b", u"A", u"ccc"};
//   quickSortUsingFunction(v, sortAscendingByLength);  // A, b, ccc
//   sortCaseInsensitiveAscending(u"a", u"B");           // -1
//
// The ascending comparisons answer -1, 0 or +1 (the first text sorts first,
// equal, sorts last), the descending ones the negated result; the by-length
// ones answer a length difference when the lengths differ. All are O(length)
// and make no allocation, except the localized ones, which run the user's
// collator.
#pragma once

#include <cstddef>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// Exactly, by code unit value; a proper prefix sorts first.
[[nodiscard]] QUILLORA_API int sortAscending(std::u16string_view a, std::u16string_view b);
[[nodiscard]] QUILLORA_API int sortDescending(std::u16string_view a, std::u16string_view b);

// By code unit value after mapping both through upperCharsTable (the units
// that are equal ignoring case compare equal); a proper prefix sorts first.
[[nodiscard]] QUILLORA_API int sortCaseInsensitiveAscending(std::u16string_view a, std::u16string_view b);
[[nodiscard]] QUILLORA_API int sortCaseInsensitiveDescending(std::u16string_view a, std::u16string_view b);

// The user's collation ignoring case (compareLocalizedCaseInsensitive of
// unicode.h, the comparison of the sort services).
[[nodiscard]] QUILLORA_API int sortLocalizedCaseInsensitiveAscending(std::u16string_view a, std::u16string_view b);
[[nodiscard]] QUILLORA_API int sortLocalizedCaseInsensitiveDescending(std::u16string_view a, std::u16string_view b);

// a's length minus b's when they differ, else sortCaseInsensitiveAscending:
// shorter texts first, equal lengths alphabetically ignoring case.
[[nodiscard]] QUILLORA_API std::ptrdiff_t sortAscendingByLength(std::u16string_view a, std::u16string_view b);
// b's length minus a's when they differ, else sortCaseInsensitiveAscending
// (not negated): longer texts first, equal lengths alphabetically ignoring case.
[[nodiscard]] QUILLORA_API std::ptrdiff_t sortDescendingByLength(std::u16string_view a, std::u16string_view b);

}  // namespace quillora
