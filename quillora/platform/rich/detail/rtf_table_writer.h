// SPDX-License-Identifier: Apache-2.0
// The RTF writer's tables: the words that make a stretch of characters
// carrying one TextTableBlock a cell again, and the rows around the cells.
//
//   RTFTableWriter tables(text, spans, colorIndex);
//   std::string words;
//   tables.beginSpan(span, at, words);           // a row's \trowd ... \cellx
//   if (tables.terminator(span, at, words)) ...  // the TAB or line end is \cell, \row
//   tables.endSpan(span, at, words);             // a cell whose terminator was edited away
//
// A cell is the stretch of characters whose blocks name it at its depth; its
// last character, a TAB or line end, is its \cell (\nestcell when nested),
// and a line end there or a next cell of a later row ends the row (\row, or
// {\*\nesttableprops ... \nestrow} for a nested one). A cell spanning k
// columns is written as k cells, \clmgf then \clmrg, its characters cut
// at its last k-1 TABs, as the reader joins them; a stretch of a cell of an
// earlier row is a \clvmrg cell below it; a row without characters for a
// cell spanning down into it gets an empty \clvmrg cell there. Outer rows have their definition
// before their cells, found by looking over the row's spans once; nested
// rows after them. Work is linear in the characters and spans (each span is
// looked at once more per depth it is in); memory is the spans and the cells
// of one row per depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quillora/platform/text/attributes.h"

namespace quillora::rtf_internal {

class RTFTableWriter {
 public:
  using Blocks = std::vector<TextTableBlock>;
  // A run of the range written: where it ends, and the blocks of its characters (null: none).
  struct Span {
    std::size_t end;
    const Blocks* blocks;
  };
  // The colour-table index of a colour the writer has already counted.
  using ColorIndex = std::function<int(const Color&)>;

  RTFTableWriter(std::u16string_view text, std::size_t begin, std::vector<Span> spans, ColorIndex colors);

  // Words before the first character of span `span`, at `at`: the
  // definition of an outer row beginning there.
  void beginSpan(std::size_t span, std::size_t at, std::string& words);
  // Whether the TAB or line end at `at` ends a cell; if so `words` has what
  // stands for it instead.
  bool terminator(std::size_t span, std::size_t at, std::string& words);
  // After the last character of span `span`, at `at`, was written as text:
  // the ends of the cells it was the last character of.
  void endSpan(std::size_t span, std::size_t at, std::string& words);
  // Whether words since the last call set a paragraph depth (\itap) of their own.
  bool depthChanged() { return std::exchange(depthChanged_, false); }

 private:
  struct Open {
    const TextTableBlock* block = nullptr;
    std::size_t end = 0;                 // one past its last character
    std::int64_t missing = 0;            // the empty parts a column span writes after its text
    std::int64_t found = 0;              // those counted in its stretches so far
    bool active = false;
  };
  struct RowCell {
    const TextTableBlock* block;
    bool continuation;  // a stretch of a cell of an earlier row
  };
  struct Row {
    bool open = false;
    std::int64_t table = 0, row = 0;
    bool haveLast = false;
    std::int64_t lastTable = 0, lastRow = 0;
    std::vector<RowCell> cells;
    // Cells of earlier rows spanning down into this one, by column, that
    // no characters of this row stand for: written as empty \clvmrg cells.
    std::vector<const TextTableBlock*> pending;
    std::size_t nextPending = 0;
  };

  [[nodiscard]] std::size_t depthOf(std::size_t span) const {
    return spans_[span].blocks ? spans_[span].blocks->size() : 0;
  }
  [[nodiscard]] std::size_t startOf(std::size_t span) const { return span ? spans_[span - 1].end : begin_; }
  [[nodiscard]] const TextTableBlock* blockAt(std::size_t span, std::size_t depth) const {
    return depth < depthOf(span) ? &(*spans_[span].blocks)[depth] : nullptr;
  }
  [[nodiscard]] const TextTableBlock* nextBlock(std::size_t span, std::size_t depth) const;
  std::size_t stretchEnd(std::size_t span, std::size_t depth) const;
  static void countSpannedParts(Open& o);
  void startRow(Row& r, const TextTableBlock& b, std::size_t depth);
  void pendingBefore(Row& r, const TextTableBlock* b, std::size_t depth, std::string& words);
  [[nodiscard]] std::vector<RowCell> withPending(std::vector<RowCell> cells, Row& r) const;
  std::vector<RowCell> outerRowFrom(std::size_t span, const Row& r) const;
  [[nodiscard]] bool terminatorFollows(std::size_t span, std::size_t depth, std::size_t at) const;
  bool rowEndsAfter(std::size_t span, std::size_t depth, std::size_t at) const;
  void closeCell(std::size_t span, std::size_t depth, std::size_t at, std::string& words);
  void definition(const std::vector<RowCell>& cells, std::string& words) const;
  void cellWords(const TextTableBlock& b, std::string& words) const;

  std::u16string_view text_;
  std::size_t begin_;
  std::vector<Span> spans_;
  std::vector<std::size_t> nextInTable_;  // by span: the next span in a table
  ColorIndex colors_;
  std::vector<Open> open_;  // by depth
  std::vector<Row> rows_;   // by depth
  std::size_t nestedRowEndedAt_ = std::u16string_view::npos;  // the last character a nested row ended at
  bool depthChanged_ = false;
  std::vector<std::vector<const TextTableBlock*>> spanning_;  // by depth: cells spanning rows below
};

}  // namespace quillora::rtf_internal
