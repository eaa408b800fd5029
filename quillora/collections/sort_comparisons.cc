// SPDX-License-Identifier: Apache-2.0
#include "quillora/collections/sort_comparisons.h"

#include "quillora/platform/text/unicode.h"
#include "quillora/text/character_classes.h"

namespace quillora {

namespace {

// Orders two texts by code unit, by an upper-case table, by the user's collation or by length,
// answering negative, zero or positive. The descending forms negate the ascending answer, except
// the by-length one, which swaps the lengths and still breaks ties in ascending order.
int sign(int v) { return (v > 0) - (v < 0); }

int compareLengths(std::size_t a, std::size_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

// compare promises only the sign of its result, so it is reduced to -1, 0 or 1, which can also be
// negated without overflow.
int sortAscending(std::u16string_view a, std::u16string_view b) { return sign(a.compare(b)); }

int sortDescending(std::u16string_view a, std::u16string_view b) { return -sortAscending(a, b); }

int sortCaseInsensitiveAscending(std::u16string_view a, std::u16string_view b) {
  const char16_t* upper = upperCharsTable();
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = upper[a[i]], y = upper[b[i]];
    if (x != y) return x < y ? -1 : 1;
  }
  // Reached when the shared part matches: "ab" against "ABC" compares 2 with 3 and answers -1.
  return compareLengths(a.size(), b.size());
}

int sortCaseInsensitiveDescending(std::u16string_view a, std::u16string_view b) {
  return -sortCaseInsensitiveAscending(a, b);
}

int sortLocalizedCaseInsensitiveAscending(std::u16string_view a, std::u16string_view b) {
  return compareLocalizedCaseInsensitive(a, b);
}

int sortLocalizedCaseInsensitiveDescending(std::u16string_view a, std::u16string_view b) {
  return -compareLocalizedCaseInsensitive(a, b);
}

std::ptrdiff_t sortAscendingByLength(std::u16string_view a, std::u16string_view b) {
  // The sizes are cast before subtracting because an unsigned 1 - 3 would wrap instead of giving
  // -2.
  if (a.size() != b.size()) return static_cast<std::ptrdiff_t>(a.size()) - static_cast<std::ptrdiff_t>(b.size());
  return sortCaseInsensitiveAscending(a, b);
}

std::ptrdiff_t sortDescendingByLength(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return static_cast<std::ptrdiff_t>(b.size()) - static_cast<std::ptrdiff_t>(a.size());
  return sortCaseInsensitiveAscending(a, b);
}

}  // namespace quillora
