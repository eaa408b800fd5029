// SPDX-License-Identifier: Apache-2.0
// The tables of an RTF document as the reader meets them: the row
// definitions (\trowd, \cellx and the cell words before each), the
// paragraphs in cells (\intbl, \itap), and the ends of cells and rows
// (\cell, \row and their nested forms), made into the cells the
// paragraph styles name (TextTableBlock, attributes.h).
//
//   RTFTables tables(colors);
//   tables.word(state.para, k, param);               // \trowd, \cellx, \intbl ...
//   styled.finishParagraph(tables.cellEnd(para, false, at));
//   tables.rowEnd(para, false, styled.text());
//   tables.blocksOf(para.cell, style.textBlocks);    // once the input is read
//
// Each paragraph that ends in a table gets the number of the cell it is in
// (ParaProps::cell), a new number for each cell, so the paragraph styles of
// two cells are never the same. A row's definition may come before its
// cells or after them (Word repeats it at the row's end, nested rows have it
// only there), so a cell learns its place, span and looks at the \row. Work
// is constant per control word and per cell but for the chain of enclosing
// cells (at most kMaxTableDepth); memory is one record per cell and the
// definition of the row being read at each depth.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quillora/platform/rich/detail/rtf_destinations.h"
#include "quillora/platform/rich/detail/rtf_keywords.h"
#include "quillora/platform/rich/detail/rtf_state.h"
#include "quillora/platform/text/attributes.h"

namespace quillora::rtf_internal {

// Tables nested deeper than this are read as if at this depth.
inline constexpr int kMaxTableDepth = 32;
// The width of a cell in a row that gives none, in twips: an inch, as the writer writes such a row.
inline constexpr int kDefaultCellWidth = 1440;

class RTFTables {
 public:
  explicit RTFTables(const RTFColorTable& colors) : colors_(colors) {}

  // A word of a row definition (\trowd, \cellx, \clbrdrt, \brdrs ...) or of
  // a paragraph in a table (\intbl, \itap) applied; false for any other.
  // Definitions in {\*\nesttableprops} (`nested`) are of the nested table
  // the paragraph is in, all others of the outermost.
  bool word(ParaProps& para, const KwInfo& k, std::optional<int> param, bool nested);

  // `para` with the cell its paragraph is in, for a paragraph ending now
  // (not at a cell's end); a paragraph outside every table ends the tables.
  ParaProps paragraphEnd(const ParaProps& para);
  // Likewise at \cell (`nested`: \nestcell), whose terminator is the
  // character at `at`; `alone`: the paragraph is that character alone.
  ParaProps cellEnd(const ParaProps& para, bool nested, std::size_t at, bool alone);
  // Whether a \cell now (`nested`: \nestcell) comes right after the row end
  // of a table nested in its cell, `textSize` being the text's size: that
  // line end is the cell's terminator too (a TAB, or the line end of its
  // row), as a nested table's last row is on the line of its cell.
  [[nodiscard]] bool followsNestedRow(const ParaProps& para, bool nested, std::size_t textSize) const;
  // \row (`nested`: \nestrow): the cells since the last row end make a row.
  // An empty cell merged into another has no characters: its terminator
  // goes; between parts of a merged cell that hold text, the part's end is
  // a line end. The last cell's terminating TAB, when it is the last
  // character of the text, becomes the row's line end.
  void rowEnd(const ParaProps& para, bool nested, RTFStyledText& styled);
  // The row of the table at `depth` ends, its cells all ended.
  void endRowAt(int depth, RTFStyledText& styled);

  // The blocks of the paragraphs of cell `cell`, outermost first.
  void blocksOf(int cell, std::vector<TextTableBlock>& blocks) const;

 private:
  struct BorderDef {
    TextBorderStyle style = TextBorderStyle::None;
    int width = 0;   // twips
    int color = -1;  // colour-table index
  };
  // What the words before a \cellx say of its cell, as written (twips).
  struct CellDef {
    int right = 0;
    bool mergeFirst = false, merged = false, verticalFirst = false, verticalMerged = false;
    std::array<int, 4> padding{};  // TextBlockEdge order
    std::array<bool, 4> paddingIgnored{};
    std::array<BorderDef, 4> borders{};
    int background = -1, pattern = -1, shading = 0;
    TextBlockVerticalAlignment alignment = TextBlockVerticalAlignment::Top;
  };
  struct RowDef {
    std::vector<CellDef> cells;
    CellDef pending;  // the cell whose \cellx has not come
    int gap = 0, left = 0, height = 0;
    bool header = false;
  };
  // One depth of tables: the table being read there, and its row.
  struct Level {
    RowDef def;
    int border = -1;                 // the edge of `def.pending` \brdr words go to
    std::vector<int> rowCells;       // the cells of the row so far
    int openCell = -1;               // the cell whose paragraphs are being read
    std::int64_t table = 0;          // its identity; 0: no table open
    std::int64_t row = 0;
    std::vector<int> verticalOwners;  // by column: the cell a \clvmrg there joins
    int previousRowLast = -1;         // the cell whose characters the row's last characters are
    std::size_t lastTerminator = std::string::npos;
    std::size_t rowEndAt = std::string::npos;  // the line end of the last row
  };
  struct Cell {
    int parent;  // the cell around this one's table, or -1
    int owner;   // the cell whose block this one's characters carry (a merged cell's first)
    TextTableBlock block;
    std::size_t terminator = std::string::npos;  // where its \cell put its TAB
    bool empty = false;                          // it holds that TAB alone
    // Its table ended before the cell did (no \nestcell or \cell came):
    // its characters are the cell around's, as a writer would write them.
    bool dissolved = false;
  };

  static int levelOf(const ParaProps& p) { return std::max<int>(p.itap, p.inTable ? 1 : 0); }
  Level& level(int depth);
  int openCellAt(int depth);
  void endTablesBelow(int depth);
  void applyDefinition(Level& lv, std::vector<std::size_t>& emptyMerged, std::vector<std::size_t>& joined);
  void fillBlock(TextTableBlock& b, const Level& lv, const CellDef& d, std::int64_t column, int width) const;
  bool borderWord(Level& lv, const KwInfo& k, int n);
  bool cellWord(Level& lv, const KwInfo& k, std::optional<int> param);

  const RTFColorTable& colors_;
  std::vector<Level> levels_;  // [0] is the outermost tables
  std::vector<Cell> cells_;
  std::int64_t tableCount_ = 0;
};

}  // namespace quillora::rtf_internal
