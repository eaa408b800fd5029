// SPDX-License-Identifier: Apache-2.0
// Sorting the lines of the selection in natural order.
#include "quillora/services/natural_sort_services.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "quillora/files/natural_order.h"
#include "quillora/services/edit_in_place.h"
#include "quillora/services/quillora.h"
#include "quillora/services/sort_services.h"

namespace quillora {

namespace {

// The line starts must be offsets into this same text, so callers pass a table built from it and
// not changed since.
std::vector<std::uint32_t> naturalOrder(const LineTable& lines, std::u16string_view text, bool descending) {
  std::vector<std::uint32_t> order = naturalOrderOfLines(text, lines.starts(), NaturalOrder::CaseInsensitive);
  // Descending turns the finished ascending order round instead of sorting with an opposite
  // comparison: a, B, c becomes c, B, a. Ties between lines that differ only in case are turned
  // round too.
  if (descending) std::reverse(order.begin(), order.end());
  return order;
}

}  // namespace

std::u16string naturallySortedLines(std::u16string_view text, bool descending) {
  const LineTable lines(text);
  return gatheredLines(lines, naturalOrder(lines, text, descending), text.size());
}

void sortLinesNaturally(std::u16string& text, bool descending) {
  LineTable lines(text);
  const std::vector<std::uint32_t> order = naturalOrder(lines, text, descending);
  // Comes last because the table and the order both describe the text as it stood before this call
  // rewrites it.
  applyOrder(text, lines, order);
}

// Shared by the two handlers below, which differ only in the flag; the user data they pass on is
// ignored here.
void Quillora::naturalSortService(Pasteboard& pboard, std::u16string_view, Error& error, bool descending) {
  editPlainText(*this, pboard, u"Error: Couldn't sort lines of string.", error,
                [descending](std::u16string& t) { sortLinesNaturally(t, descending); });
}

void Quillora::doSortNaturalAscendingService(Pasteboard& pboard, std::u16string_view userData, Error& error) {
  naturalSortService(pboard, userData, error, false);
}

void Quillora::doSortNaturalDescendingService(Pasteboard& pboard, std::u16string_view userData, Error& error) {
  naturalSortService(pboard, userData, error, true);
}

}  // namespace quillora
