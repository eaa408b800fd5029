// Sorting the lines of the selection in natural order.
#include "services/natural_sort_services.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "files/natural_order.h"
#include "services/edit_in_place.h"
#include "services/quillora.h"
#include "services/sort_services.h"

namespace quillora {

// Sorts in place: a table of line starts feeds the natural ordering, and the resulting order of
// lines is then applied to the text. The table describes the text as it stood on entry, so the
// text must not change before applyOrder.
void sortLinesNaturally(std::u16string& text, bool descending) {
  LineTable lines(text);
  std::vector<std::uint32_t> order = naturalOrderOfLines(text, lines.starts(), NaturalOrder::CaseInsensitive);
  // Descending is the ascending order read backwards, so lines that compare equal swap places too.
  if (descending) std::reverse(order.begin(), order.end());
  applyOrder(text, lines, order);
}

std::u16string naturallySortedLines(std::u16string_view text, bool descending) {
  std::u16string sorted(text);
  sortLinesNaturally(sorted, descending);
  return sorted;
}

// The edit lambda cannot report failure itself; the message goes to editPlainText along with the
// error out-parameter.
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
