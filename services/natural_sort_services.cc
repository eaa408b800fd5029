// Sorting the lines of the selection in natural order.
#include "services/natural_sort_services.h"

#include <algorithm>
#include <vector>

#include "files/natural_order.h"
#include "services/edit_in_place.h"
#include "services/quillora.h"
#include "text/line_model.h"

namespace quillora {

// Two parallel lists of views into text: lines stays in the original order and supplies the
// terminators, while contents is sorted without them. So u"b\r\na" becomes u"a\r\nb": CR LF stays
// at the first position and the last line still has no terminator.
std::u16string naturallySortedLines(std::u16string_view text, bool descending) {
  std::vector<std::u16string_view> lines, contents;
  const std::size_t n = numberOfLines(text);
  lines.reserve(n);
  contents.reserve(n);
  forEachLine(text, [&](std::u16string_view line) {
    lines.push_back(line);
    contents.push_back(line.substr(0, line.size() - feedOfLine(line).size()));
  });
  sortByLastPathComponent(contents, NaturalOrder::CaseInsensitive);
  if (descending) std::reverse(contents.begin(), contents.end());
  std::u16string out;
  // The contents are only reordered and the terminators stay put, so the result is exactly as long
  // as the input.
  out.reserve(text.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out.append(contents[i]);
    out.append(feedOfLine(lines[i]));
  }
  return out;
}

void Quillora::naturalSortService(Pasteboard& pboard, std::u16string_view, Error& error, bool descending) {
  // The result is built in a string of its own, because the views being sorted point into t until
  // the function returns.
  editPlainText(*this, pboard, u"Error: Couldn't sort lines of string.", error,
                [descending](std::u16string& t) { t = naturallySortedLines(t, descending); });
}

void Quillora::doSortNaturalAscendingService(Pasteboard& pboard, std::u16string_view userData, Error& error) {
  naturalSortService(pboard, userData, error, false);
}

void Quillora::doSortNaturalDescendingService(Pasteboard& pboard, std::u16string_view userData, Error& error) {
  naturalSortService(pboard, userData, error, true);
}

}  // namespace quillora
