// SPDX-License-Identifier: Apache-2.0
// File names compared with runs of digits read as numbers, so that "file 9"
// comes before "file 10".
//
//   compareWithLastPathComponent(u"file 9", u"file 10")          // < 0
//   caseInsensitiveCompareWithLastPathComponent(u"Report", u"report")  // 0
//
//   std::vector<std::u16string> names = {u"IMG_10.jpg", u"img_9.jpg", u"IMG_9a.jpg"};
//   sortByLastPathComponent(names, NaturalOrder::CaseInsensitive);
//   // img_9.jpg, IMG_9a.jpg, IMG_10.jpg
//
// The three comparisons answer a signed number of which only the sign
// counts: a digit run is an unsigned 64-bit number (longer runs wrap around),
// two characters that are not both digits compare by their code units, their
// upper case (upperCharsTable) or their upper case without diacritics
// (upperUmlautsCharsTable), and when either text runs out the difference of
// the two lengths decides. A digit is "0" to "9" only.
//
// The comparisons are NOT a strict weak ordering, and must not be given to
// std::sort, std::stable_sort, std::set or any other standard algorithm or
// container: that is undefined behaviour (a crash or a corrupted list). "a01"
// equals both "a1a" and "a1b", which differ, and "a001" < "a1bxx" < "a1c" <
// "a001" is a cycle, because running out of one text is decided by length in
// code units. Sort with sortByLastPathComponent, or compare with
// naturalOrderBefore, which is a strict total order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"

namespace quillora {

// Exact, ignoring case, or ignoring case and diacritics.
enum class NaturalOrder { Exact, CaseInsensitive, NonUmlautedCaseInsensitive };

// Negative when a sorts before b, 0 when equal, positive after; besides -1, 0
// and 1 the result may be the difference of two mapped units or of the two
// lengths. No other text (nullopt) gives -1; an empty text against another
// gives the difference of the lengths. O(min(na, nb)), no allocation.
[[nodiscard]] QUILLORA_API int compareWithLastPathComponent(std::u16string_view a, std::optional<std::u16string_view> b);
[[nodiscard]] QUILLORA_API int caseInsensitiveCompareWithLastPathComponent(std::u16string_view a,
                                                              std::optional<std::u16string_view> b);
[[nodiscard]] QUILLORA_API int nonUmlautedCaseInsensitiveCompareWithLastPathComponent(std::u16string_view a,
                                                                         std::optional<std::u16string_view> b);

// The comparison of `order` above.
[[nodiscard]] QUILLORA_API int compareNaturally(std::u16string_view a, std::optional<std::u16string_view> b, NaturalOrder order);

// A strict total order that keeps every decision the comparison of `order`
// makes from the characters and numbers of the two texts. Where one text's
// characters and numbers end while the other's go on, the shorter sequence
// comes first (where the comparison above would answer by code-unit length,
// which is what makes it inconsistent: "a001" before "a1b"); equal sequences
// are ordered by length and then by code units. Safe for std::sort.
[[nodiscard]] QUILLORA_API bool naturalOrderBefore(std::u16string_view a, std::u16string_view b,
                                      NaturalOrder order = NaturalOrder::Exact);

// Sorts names by naturalOrderBefore: one sort key per name is built first
// and the keys are compared bytewise, O(total length) extra memory and
// O(n log n) comparisons. The views form sorts views into text kept
// elsewhere (the lines of one buffer) without copying it.
QUILLORA_API void sortByLastPathComponent(std::vector<std::u16string>& names, NaturalOrder order = NaturalOrder::Exact);
QUILLORA_API void sortByLastPathComponent(std::vector<std::u16string_view>& names, NaturalOrder order = NaturalOrder::Exact);

// The permutation that sorts the lines of `text` by naturalOrderBefore:
// line i runs from starts[i] to starts[i + 1] (starts: the lines' offsets
// and the text's end) and is compared without its terminator; entry k is the
// line that goes to position k. The same keys and threads as the sort of
// names, with nothing copied from the text and the records sorted where they
// lie, without a second array of them (a little slower). Fewer than 2^32
// lines.
[[nodiscard]] QUILLORA_API std::vector<std::uint32_t> naturalOrderOfLines(std::u16string_view text,
                                                             const std::vector<std::size_t>& starts,
                                                             NaturalOrder order = NaturalOrder::Exact);

namespace natural_order_internal {

// The sort split over `parts` threads (1 to 16) whatever the list's size,
// for tests of the split on small lists. sortByLastPathComponent takes one
// part per 65,536 names.
QUILLORA_API void sortByLastPathComponentInParts(std::vector<std::u16string>& names, NaturalOrder order, unsigned parts);

}  // namespace natural_order_internal

}  // namespace quillora
