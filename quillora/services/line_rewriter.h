// SPDX-License-Identifier: Apache-2.0
// Rewriting plain text line by line, in place when the text cannot grow.
//
//   rewriteLinesInPlace(text, [](std::u16string_view line, auto& out) {
//     out.append(stringByTrimmingSpacesOfLeftSideAndFeeds(line, false));
//   });
//
// The line services change each line on its own and join the results. When no
// result is longer than its line, the result of a line fits in the room the
// line took, so the text is rewritten over itself: a 100 MB selection then
// costs no second 100 MB buffer, and no fresh pages to fault in, which on the
// benchmark machine cost more than the work (bench/compare_lines.sh).
#pragma once

#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/memory.h"
#include "quillora/text/line_model.h"

namespace quillora {

// Appends to the front of the text it is reading. Every piece appended for a
// line must lie inside that line or be at most as long as what the line gives
// up, so the written part never overtakes the unread part.
class QUILLORA_API InPlaceLineWriter {
 public:
  // A writer over `text`, writing from its start.
  explicit InPlaceLineWriter(std::u16string& text) : text_(text) {}

  // Appends `piece` after what was written so far; it must keep to the rule above.
  void append(std::u16string_view piece) {
    char16_t* to = text_.data() + written_;
    // Most lines of a text that needs no change are already in place.
    if (piece.data() != to) std::char_traits<char16_t>::move(to, piece.data(), piece.size());
    written_ += piece.size();
  }
  // Cuts the text after what was written.
  void finish() { text_.resize(written_); }

 private:
  std::u16string& text_;
  std::size_t written_ = 0;
};

// Replaces every line of `text` by what perLine(line, out) appends to `out`.
// No line's result may be longer than the line.
template <class F>
void rewriteLinesInPlace(std::u16string& text, F&& perLine) {
  InPlaceLineWriter out(text);
  forEachLine(std::u16string_view(text), [&](std::u16string_view line) { perLine(line, out); });
  out.finish();
}

// The same into a new text, for results that may be longer; `expectedSize` is
// reserved up front.
template <class F>
[[nodiscard]] std::u16string rewrittenLines(std::u16string_view text, std::size_t expectedSize, F&& perLine) {
  std::u16string out;
  out.reserve(expectedSize);
  adviseHugePages(out.data(), out.capacity() * sizeof(char16_t));
  forEachLine(text, [&](std::u16string_view line) { perLine(line, out); });
  return out;
}

}  // namespace quillora
