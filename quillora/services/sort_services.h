// SPDX-License-Identifier: Apache-2.0
// The sorting services' comparisons and transformation, apart from the
// pasteboard.
//
//   sortedLines(u"b\na", sortLocalizedCaseInsensitiveAscending);   // u"a\nb"
//   sortedLines(u"b\r\na\n", sortLocalizedCaseInsensitiveAscending);  // u"a\r\nb\n"
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/collections/sort_comparisons.h"
#include "quillora/platform/base/export.h"

namespace quillora {

// An ordering of two lines: -1 when `receiver` sorts first, 0 when the two
// are equal, +1 when it sorts last.
using LineComparison = int (*)(std::u16string_view receiver, std::u16string_view other);

// The comparisons of the two services are sortLocalizedCaseInsensitiveAscending
// and sortLocalizedCaseInsensitiveDescending (collections/sort_comparisons.h):
// the collation of the user's locale (LC_ALL, LC_COLLATE, LANG), case ignored.

// The lines of `text` sorted by `comparison`, compared as they stand
// (terminators included), while every position keeps the terminator it had:
// position i of the result ends the way position i of `text` ended. Lines
// that compare equal keep their order.
//
// The two localized comparisons are served from collation keys made once per
// line, which order the lines exactly as the comparison does at a fraction of
// its cost, and large lists are sorted on several threads
// (bench/compare_lines.sh); any other comparison is called pairwise, by
// the merge sort of collections/merge_sort.h: one that is no consistent
// order still gives the same lines in some order.
[[nodiscard]] QUILLORA_API std::u16string sortedLines(std::u16string_view text, LineComparison comparison);

// The same in place, for a text the caller lets go of: while the result is
// built the lines are held as UTF-8, not beside it as a second UTF-16 copy,
// so that sorting large ASCII text peaks near three times its UTF-8 size
// instead of four (bench/compare_memory.sh).
QUILLORA_API void sortLines(std::u16string& text, LineComparison comparison);

// The lines of a text as the offsets where they start, and one more where
// the text ends: eight bytes a line, where a list of views takes sixteen and
// copies of the lines take the text again. Views into the text, which must
// outlive the table.
class QUILLORA_API LineTable {
 public:
  // The table of `text`'s lines; the number of lines; line `i` (< size()) with its terminator.
  explicit LineTable(std::u16string_view text);
  [[nodiscard]] std::size_t size() const { return starts_.size() - 1; }
  [[nodiscard]] std::u16string_view operator[](std::size_t i) const {
    return text_.substr(starts_[i], starts_[i + 1] - starts_[i]);
  }
  // The size() + 1 offsets.
  [[nodiscard]] const std::vector<std::size_t>& starts() const { return starts_; }
  // Frees the offsets; the table is empty afterwards.
  void release();

 private:
  std::u16string_view text_;
  std::vector<std::size_t> starts_;
};

// The contents of `lines` in `order` (position i gets the content of line
// order[i]), every position keeping its own terminator; `size` is the size
// of the text the table was made from.
[[nodiscard]] QUILLORA_API std::u16string gatheredLines(const LineTable& lines, const std::vector<std::uint32_t>& order,
                                           std::size_t size);

// Puts the contents of the lines of `text`, which `lines` was made from, in
// `order` (position i gets the content of line order[i]), every position
// keeping its own terminator, for a text the caller lets go of. The lines
// are copied as UTF-8 and the result is written over the text, so that for
// ASCII the result and the lines take three times the text's UTF-8 size
// rather than four, and no fresh buffer of the text's size is faulted in.
// Releases `lines`.
QUILLORA_API void applyOrder(std::u16string& text, LineTable& lines, const std::vector<std::uint32_t>& order);

}  // namespace quillora
