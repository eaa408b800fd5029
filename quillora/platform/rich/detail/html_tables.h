// SPDX-License-Identifier: Apache-2.0
// The HTML import's tables as styled text's cells (attributes.h, "Tables").
//
// A <table> is laid out when the walk enters it, before any of its text: its
// row groups, rows and cells (not what the cells hold) are walked once, and
// each cell is placed as HTML's table model places it: in the first column
// of its row that no cell of a row above spans down into, covering colspan
// columns and rowspan rows, spans cut at the end of their row group. A row
// is a header row in <thead>, or when all its cells are <th>. Tables are
// numbered 1, 2, 3, ... in the order they begin, nested ones included.
//
// A cell's box, where the document gives it: the table's border (cells then
// get a single 1px border on each edge, as browsers draw them), cellpadding
// and cellspacing; bgcolor and CSS background-color of the cell, else of its
// row, row group or table; CSS padding and border (also per edge) and
// width of the cell (px, pt and the other absolute units; percentages say
// nothing); valign and CSS vertical-align of the cell, else of its row or
// row group, else middle as browsers draw cells; height of the row. Lengths
// in em count the table's font size.
//
// Bounds, as browsers clamp them: colspan 1 to kHTMLMaxColumnSpan, rowspan
// 0 (to the end of the row group) to kHTMLMaxRowSpan. Tables nested deeper
// than kHTMLMaxTableNesting are not laid out: their text stays, TABs and
// line ends included, as text of the cell they sit in, so that the style of
// a character holds at most that many blocks. So is a table whose cells,
// each with its blocks, would take the document past one block for every 2
// bytes of input (and 65,536 besides): deep nesting cannot multiply memory.
//
// Cost: a table's layout is linear in its rows, cells and the bytes of their
// attributes. The columns that cells from above span into are kept as
// ordered runs, so placing a cell costs the logarithm of the spans open,
// never a walk over the columns, whatever the spans. The layout holds 32
// bytes per cell and 40 per row until the table ends. Each cell's text
// carries a style of its own with its blocks, about 400 bytes each, at most
// kHTMLMaxTableNesting per cell and one per 2 bytes of input in all: memory
// is linear in the input, at most about 200 bytes per byte for the blocks.
#pragma once

#include <gumbo.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "quillora/platform/text/attributes.h"

namespace quillora::html_internal {

inline constexpr std::int64_t kHTMLMaxColumnSpan = 1000;
inline constexpr std::int64_t kHTMLMaxRowSpan = 65534;
inline constexpr std::size_t kHTMLMaxTableNesting = 16;

// The blocks a character is in, outermost first; shared by the characters of a cell.
using TextBlocks = std::shared_ptr<const std::vector<TextTableBlock>>;

// `attributes` with `blocks` as the text blocks of their paragraph style, the
// rest of the style kept (a terminator carries the cell it ends).
[[nodiscard]] Attributes withTextBlocks(const Attributes& attributes, const TextBlocks& blocks);

// The columns of a row group that cells of rows above span down into.
class DownSpans {
 public:
  // Row `row` begins: spans that end before it let their columns go.
  void startRow(std::int64_t row);
  // The first column at or after `column` that no span holds.
  [[nodiscard]] std::int64_t firstFree(std::int64_t column) const;
  // Columns [begin, end) are held up to row `untilRow` (exclusive).
  void hold(std::int64_t begin, std::int64_t end, std::int64_t untilRow);
  // The row group ends.
  void clear();

 private:
  struct Held {
    std::int64_t end, untilRow;
  };
  void release(std::int64_t begin, std::int64_t end);
  std::map<std::int64_t, Held> held_;                   // disjoint spans, by first column
  std::map<std::int64_t, std::int64_t> runs_;           // maximal unions of held_: first column → end
  std::multimap<std::int64_t, std::int64_t> expiries_;  // untilRow → first column (stale ones skipped)
};

// The cells of one table, placed; each given its box when the walk takes it.
class TableLayout {
 public:
  TableLayout(const GumboNode& table, std::int64_t identity, double fontSize);
  // The block of `cell`, a cell of this table, handed over once; none for an
  // element that is none. Cells are taken in the order laid out (those the
  // walk leaves out, being hidden, are passed over).
  [[nodiscard]] std::optional<TextTableBlock> takeCell(const GumboNode* cell);
  // How many cells it has.
  [[nodiscard]] std::size_t cellCount() const { return cells_.size(); }

 private:
  // What the table says of all its cells.
  struct Defaults {
    std::optional<Color> background;
    std::optional<double> padding;  // cellpadding
    double gap = 0;                 // half of cellspacing
    bool borders = false;           // border="N" with N > 0
  };
  // What a row says of its cells (its group's say included).
  struct Row {
    std::optional<Color> background;
    TextBlockVerticalAlignment verticalAlignment;
    double height;
    bool header;
  };
  struct Placed {
    const GumboNode* cell;
    std::int64_t row, column;
    std::int32_t rowSpan, columnSpan;
  };
  void layOutGroup(const std::vector<const GumboNode*>& rows, const GumboNode* group);
  [[nodiscard]] TextTableBlock blockOf(const Placed& p) const;

  Defaults defaults_;
  std::vector<Row> rows_;
  std::vector<Placed> cells_;  // in document order
  std::size_t next_ = 0;       // the cell the walk takes next
  std::unordered_map<const GumboNode*, std::size_t> index_;  // made once a cell is passed over
  DownSpans spans_;
  std::int64_t identity_ = 0;
  double fontSize_ = 12;
};

// The tables and rows open around the walk, and the cells whose TAB or line
// end comes next.
class TableTracker {
 public:
  // The document is `inputBytes` long: the blocks its cells may carry in all.
  void setBudget(std::size_t inputBytes) { budget_ = inputBytes / 2 + 65536; }
  // A <table> begins (laid out unless nested too deep) or ends.
  void enterTable(const GumboNode& table, double fontSize);
  void leaveTable() { open_.pop_back(); }
  // The blocks a cell's text carries: `enclosing` and the cell's own (just
  // `enclosing` in a table not laid out).
  [[nodiscard]] TextBlocks cellBlocks(const GumboNode& cell, const TextBlocks& enclosing);

  // A row begins with the text `textLength` long, or ends; none when the
  // row wrote nothing or had no cell, else the blocks of its last cell,
  // whose line end the row's end is.
  void enterRow(std::size_t textLength) { rows_.push_back(Row{0, {}, textLength}); }
  [[nodiscard]] std::optional<TextBlocks> leaveRow(std::size_t textLength);
  // A cell of the open row begins: none for its first cell, else the blocks
  // of the cell before, which the TAB between them ends.
  [[nodiscard]] std::optional<TextBlocks> nextCell();
  void leaveCell(const TextBlocks& blocks) {
    if (!rows_.empty()) rows_.back().lastCell = blocks;
  }

 private:
  struct Row {
    unsigned cells;
    TextBlocks lastCell;
    std::size_t startLength;
  };
  std::vector<std::unique_ptr<TableLayout>> open_;  // null: nested too deep to lay out
  std::vector<Row> rows_;
  std::int64_t tables_ = 0;
  std::size_t budget_ = 65536;  // blocks the cells may still carry
};

}  // namespace quillora::html_internal
