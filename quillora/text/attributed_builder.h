// SPDX-License-Identifier: Apache-2.0
// Building a new styled text from the pieces of another, in one pass.
//
//   AttributedBuilder b(text);
//   b.copy(0, 5);              // units 0..4 with their own attributes
//   b.put(u" ", 7);            // one space with the attributes of unit 7
//   text = std::move(b).finish();
//
// Edits that touch many places of a long styled text (collapsing, removals,
// tab conversion) are the same as a walk of in-place edits, where each edit
// keeps the attributes of the first unit it replaces; but every in-place edit
// moves the tail of the characters and of the runs, which makes such a walk
// quadratic. The builder appends the kept and the replacing pieces instead,
// so the whole edit costs one pass over the characters and the runs.
//
// Pieces are appended in order; neighbouring pieces with equal attributes
// share one run, so the result's runs are maximal like those of any edit.
// The source must stay alive and unchanged until finish().
#pragma once

#include <cstddef>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/attributed_text.h"

namespace quillora {

// Index of the run of `text` that holds `index` (< its length); a binary
// search over the run starts.
[[nodiscard]] QUILLORA_API std::size_t runIndexAt(const AttributedText& text, std::size_t index);

class QUILLORA_API AttributedBuilder {
 public:
  explicit AttributedBuilder(const AttributedText& source) : source_(source) {}

  // Appends the source units [from, to) with their own attributes.
  void copy(std::size_t from, std::size_t to);
  // Appends `s` with the attributes of source unit `of` (< source length).
  void put(std::u16string_view s, std::size_t of);
  // Appends `s` with the given attributes.
  void put(std::u16string_view s, const Attributes& attributes);
  // The attributes of source unit `index` (< source length).
  [[nodiscard]] const Attributes& attributesAt(std::size_t index) { return *runAt(index).attributes; }

  [[nodiscard]] std::size_t length() const { return out_.length(); }
  [[nodiscard]] AttributedText finish() && { return std::move(out_); }

 private:
  // The source run holding `index`; cheap for indices that only grow.
  const AttributedText::Run& runAt(std::size_t index);

  const AttributedText& source_;
  AttributedText out_;
  std::size_t runIndex_ = 0;
  AttributedText::Run run_{{0, 0}, nullptr};
};

}  // namespace quillora
