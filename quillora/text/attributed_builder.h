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
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/attributed_text.h"

namespace quillora {

// Index of the run of `text` that holds `index` (< its length); a binary
// search over the run starts.
[[nodiscard]] QUILLORA_API std::size_t runIndexAt(const AttributedText& text, std::size_t index);

// Builds styled text from pieces of a source text and new characters, sharing the source's attributes rather than copying them.
class QUILLORA_API AttributedBuilder {
 public:
  // A builder over `source`, which must outlive it.
  explicit AttributedBuilder(const AttributedText& source) : source_(source) {}

  // Appends the source units [from, to) with their own attributes.
  void copy(std::size_t from, std::size_t to);
  // Appends `s` with the attributes of source unit `of` (< source length).
  void put(std::u16string_view s, std::size_t of);
  // Appends `s` with the given attributes.
  void put(std::u16string_view s, const Attributes& attributes);
  // The attributes of source unit `index` (< source length).
  [[nodiscard]] const Attributes& attributesAt(std::size_t index) { return *runAt(index).attributes; }

  // The number of units appended so far; the text built, taken from the builder.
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

namespace attributed_builder_internal {

// Appends the stretches of `text` from run `run` on, each after `convert`.
template <class Convert>
void appendConverted(AttributedBuilder& builder, const AttributedText& text, std::size_t run, std::u16string& piece,
                     Convert& convert) {
  const std::size_t count = text.runCount();
  for (std::size_t i = run; i < count;) {
    const AttributedText::Run first = text.run(i);
    std::size_t end = first.range.end();
    // Equal attributes are the same object; neighbours that share them are
    // one stretch.
    for (++i; i < count && text.run(i).attributes == first.attributes; ++i) end = text.run(i).range.end();
    piece.assign(text.string(), first.range.location, end - first.range.location);
    convert(piece);
    builder.put(piece, first.range.location);
  }
}

}  // namespace attributed_builder_internal

// A new text of the characters of `text` changed stretch by stretch: every
// longest stretch of equal attributes is handed to `convert` as a
// std::u16string to change in place, and what it leaves takes that
// stretch's attributes. The same as replacing stretch after stretch in
// place, for a change that may alter lengths (upper-casing "ß" gives "SS"),
// in one pass over the characters and the runs.
template <class Convert>
[[nodiscard]] AttributedText eachRunConverted(const AttributedText& text, Convert&& convert) {
  AttributedBuilder builder(text);
  std::u16string piece;
  attributed_builder_internal::appendConverted(builder, text, 0, piece, convert);
  return std::move(builder).finish();
}

// The same result, written into `text`: stretches that keep their length
// are replaced where they are, so a change that rarely alters lengths
// (lower-casing) needs no second text; from the first stretch that grows or
// shrinks on, the rest is built in one pass.
template <class Convert>
void convertEachRun(AttributedText& text, Convert&& convert) {
  std::u16string piece;
  for (std::size_t p = 0; p < text.length();) {
    Range stretch;
    (void)text.attributesAtIndex(p, &stretch, {p, text.length() - p});
    const std::u16string_view before = std::u16string_view(text.string()).substr(p, stretch.length);
    piece.assign(before);
    convert(piece);
    if (piece.size() == stretch.length) {
      if (piece != before) text.mutableString().replaceCharactersInRange(stretch, piece);
      p = stretch.end();
      continue;
    }
    AttributedBuilder builder(text);
    builder.copy(0, p);
    builder.put(piece, p);
    if (stretch.end() < text.length())
      attributed_builder_internal::appendConverted(builder, text, runIndexAt(text, stretch.end()), piece, convert);
    text = std::move(builder).finish();
    return;
  }
}

}  // namespace quillora
