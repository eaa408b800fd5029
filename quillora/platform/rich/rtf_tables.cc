// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/detail/rtf_tables.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quillora::rtf_internal {

RTFTables::Level& RTFTables::level(int depth) {
  if (static_cast<std::size_t>(depth) > levels_.size()) levels_.resize(static_cast<std::size_t>(depth));
  return levels_[static_cast<std::size_t>(depth) - 1];
}

bool RTFTables::word(ParaProps& para, const KwInfo& k, std::optional<int> param, bool nested) {
  if (k.kw < Kw::InTable && k.kw != Kw::Pard) return false;
  const int n = param.value_or(0);
  switch (k.kw) {
    case Kw::InTable: para.inTable = true; return true;
    case Kw::TableDepth: para.itap = static_cast<std::int8_t>(std::clamp(n, 0, kMaxTableDepth)); return true;
    case Kw::Pard:
      for (Level& lv : levels_) lv.border = -1;
      return false;  // a paragraph word as well
    default: break;
  }
  Level& lv = level(nested ? std::max(levelOf(para), 2) : 1);
  RowDef& d = lv.def;
  switch (k.kw) {
    case Kw::RowDefaults:
      d = RowDef{};
      lv.border = -1;
      return true;
    case Kw::RowGap: d.gap = n; return true;
    case Kw::RowLeft: d.left = n; return true;
    case Kw::RowHeight: d.height = n; return true;
    case Kw::HeaderRow: d.header = true; return true;
    case Kw::CellRight:
      d.pending.right = n;
      d.cells.push_back(std::exchange(d.pending, CellDef{}));
      lv.border = -1;
      return true;
    default: return borderWord(lv, k, n) || cellWord(lv, k, param);
  }
}

bool RTFTables::borderWord(Level& lv, const KwInfo& k, int n) {
  switch (k.kw) {
    case Kw::CellBorder: lv.border = static_cast<int>(k.value); return true;
    case Kw::OtherBorder: lv.border = -1; return true;
    case Kw::BorderStyle:
    case Kw::BorderWidth:
    case Kw::BorderColor: break;
    default: return false;
  }
  if (lv.border < 0) return true;  // a border of something else than a cell
  BorderDef& b = lv.def.pending.borders[static_cast<std::size_t>(lv.border)];
  if (k.kw == Kw::BorderStyle) b.style = static_cast<TextBorderStyle>(k.value);
  if (k.kw == Kw::BorderWidth) b.width = std::max(n, 0);
  if (k.kw == Kw::BorderColor) b.color = n;
  return true;
}

bool RTFTables::cellWord(Level& lv, const KwInfo& k, std::optional<int> param) {
  CellDef& c = lv.def.pending;
  const int n = param.value_or(0);
  const auto edge = static_cast<std::size_t>(k.value);
  switch (k.kw) {
    case Kw::CellMergeFirst: c.mergeFirst = true; break;
    case Kw::CellMerged: c.merged = true; break;
    case Kw::CellVerticalFirst: c.verticalFirst = true; break;
    case Kw::CellVerticalMerged: c.verticalMerged = true; break;
    case Kw::CellBackground: c.background = n; break;
    case Kw::CellPattern: c.pattern = n; break;
    case Kw::CellShading: c.shading = std::clamp(n, 0, 10000); break;
    case Kw::CellPadding: c.padding[edge] = std::max(n, 0); break;
    // Units 3 are twips; 0 says to take no padding from the cell.
    case Kw::CellPaddingUnit: c.paddingIgnored[edge] = param && n == 0; break;
    case Kw::CellVerticalAlign: c.alignment = static_cast<TextBlockVerticalAlignment>(k.value); break;
    default: return false;
  }
  return true;
}

void RTFTables::endTablesBelow(int depth) {
  for (std::size_t d = static_cast<std::size_t>(std::max(depth, 0)); d < levels_.size(); ++d) {
    Level& lv = levels_[d];
    if (lv.table == 0 && lv.openCell < 0 && lv.rowCells.empty()) continue;
    if (lv.openCell >= 0) cells_[static_cast<std::size_t>(lv.openCell)].dissolved = true;
    RowDef def = std::move(lv.def);  // a definition may come before the table's first cell
    lv = Level{};
    lv.def = std::move(def);
  }
}

int RTFTables::openCellAt(int depth) {
  if (level(depth).openCell >= 0) return level(depth).openCell;
  const int parent = depth > 1 ? openCellAt(depth - 1) : -1;  // outer first: it begins first
  Level& lv = level(depth);
  if (lv.table == 0) lv.table = ++tableCount_;
  const int id = static_cast<int>(cells_.size());
  Cell cell{parent, id, {}};
  cell.block.table.identity = lv.table;
  cell.block.row = lv.row;
  cell.block.column = static_cast<std::int64_t>(lv.rowCells.size());
  cells_.push_back(cell);
  lv.openCell = id;
  return id;
}

ParaProps RTFTables::paragraphEnd(const ParaProps& para) {
  ParaProps p = para;
  const int depth = levelOf(para);
  endTablesBelow(depth);
  p.cell = depth > 0 ? openCellAt(depth) : -1;
  return p;
}

ParaProps RTFTables::cellEnd(const ParaProps& para, bool nested, std::size_t at, bool alone) {
  const int depth = nested ? std::max(levelOf(para), 2) : 1;
  endTablesBelow(depth);
  const bool fresh = level(depth).openCell < 0;  // no paragraph of it ended before
  ParaProps p = para;
  p.cell = openCellAt(depth);
  cells_[static_cast<std::size_t>(p.cell)].terminator = at;
  cells_[static_cast<std::size_t>(p.cell)].empty = fresh && alone;
  Level& lv = level(depth);
  lv.rowCells.push_back(p.cell);
  lv.openCell = -1;
  lv.lastTerminator = at;
  return p;
}

bool RTFTables::followsNestedRow(const ParaProps& para, bool nested, std::size_t textSize) const {
  // The row that just ended may be deeper than the next level: levels
  // between may have been named by \itap alone.
  const auto depth = static_cast<std::size_t>(nested ? std::max(levelOf(para), 2) : 1);
  if (textSize == 0) return false;
  for (std::size_t d = depth; d < levels_.size(); ++d) {
    if (levels_[d].rowEndAt == textSize - 1) return true;
  }
  return false;
}

void RTFTables::rowEnd(const ParaProps& para, bool nested, RTFStyledText& styled) {
  const int depth = nested ? std::max(levelOf(para), 2) : 1;
  if (static_cast<std::size_t>(depth) > levels_.size()) return;  // no cell at that depth
  // A row of a table nested in the cell whose cells ended but no row end
  // came ends here, as its cell does: its last line end is the cell's end.
  for (auto d = static_cast<int>(levels_.size()); d > depth; --d) {
    if (!level(d).rowCells.empty() && level(d).openCell < 0) endRowAt(d, styled);
  }
  endTablesBelow(depth);
  endRowAt(depth, styled);
}

void RTFTables::endRowAt(int depth, RTFStyledText& styled) {
  Level& lv = level(depth);
  if (lv.openCell >= 0) lv.rowCells.push_back(std::exchange(lv.openCell, -1));
  if (lv.rowCells.empty()) return;
  std::u16string& text = styled.text();
  const bool endsRow = lv.lastTerminator + 1 == text.size();
  std::vector<std::size_t> emptyMerged, joined;
  applyDefinition(lv, emptyMerged, joined);
  // A merged cell's parts are paragraphs of it, as word processors merge
  // them: the TAB between two parts with text is a line end, so no TAB in
  // the cell is mistaken for a part's end on the way back.
  for (std::size_t at : joined) text[at] = u'\n';
  styled.eraseUnits(emptyMerged);
  if (endsRow && !text.empty() && text.back() == u'\t') text.back() = u'\n';
  if (endsRow && !text.empty()) lv.rowEndAt = text.size() - 1;
  lv.previousRowLast = cells_[static_cast<std::size_t>(lv.rowCells.back())].owner;
  lv.rowCells.clear();
  lv.lastTerminator = std::string::npos;
  ++lv.row;
}

// The row's cells, in order, take the definition's cells in order; a cell
// merged into the one before it or the one above it carries that one's
// block, which spans one more column or row. What a merged cell holds stays
// in the text, as part of the cell it joins.
void RTFTables::applyDefinition(Level& lv, std::vector<std::size_t>& emptyMerged, std::vector<std::size_t>& joined) {
  const RowDef& d = lv.def;
  static const CellDef kNoDefinition;
  std::int64_t column = 0;
  int previousRight = d.left;
  int joins = -1;          // the cell a \clmrg joins
  bool spanCounted = false;  // that cell's columns were counted when it was joined from below
  std::vector<int> filled;   // the cells that begin in this row
  std::size_t partEnd = std::string::npos;  // the kept terminator of the merged cell's last part so far
  for (std::size_t i = 0; i < lv.rowCells.size(); ++i) {
    Cell& cell = cells_[static_cast<std::size_t>(lv.rowCells[i])];
    const bool defined = i < d.cells.size();
    const CellDef& def = defined ? d.cells[i] : kNoDefinition;
    const int width = defined ? std::max(def.right - previousRight, 0) : 0;
    if (defined) previousRight = def.right;
    if (def.merged && !def.mergeFirst && joins >= 0) {
      cell.owner = joins;
      if (cell.empty) {
        emptyMerged.push_back(cell.terminator);
      } else if (partEnd != std::string::npos) {
        joined.push_back(partEnd);
      }
      if (!cell.empty) partEnd = cell.terminator;
      if (!spanCounted) {
        TextTableBlock& b = cells_[static_cast<std::size_t>(joins)].block;
        ++b.columnSpan;
        b.width += width / 20.0;
        ++column;
      }
      continue;
    }
    const auto at = static_cast<std::size_t>(column);
    if (lv.verticalOwners.size() <= at) lv.verticalOwners.resize(at + 1, -1);
    // A cell joining the last cell of the row above directly would make one
    // stretch of characters with it, which is one cell: it stays a cell.
    const bool adjacent = i == 0 && lv.verticalOwners[at] >= 0 && lv.verticalOwners[at] == lv.previousRowLast;
    if (def.verticalMerged && !def.verticalFirst && lv.verticalOwners[at] >= 0 && !adjacent) {
      const int owner = lv.verticalOwners[at];
      cell.owner = owner;
      if (cell.empty) emptyMerged.push_back(cell.terminator);
      TextTableBlock& b = cells_[static_cast<std::size_t>(owner)].block;
      ++b.rowSpan;
      column += b.columnSpan;
      joins = owner;
      spanCounted = true;
      continue;
    }
    fillBlock(cell.block, lv, def, column, width);
    partEnd = cell.terminator;
    filled.push_back(lv.rowCells[i]);
    cell.owner = lv.rowCells[i];
    lv.verticalOwners[at] = def.verticalFirst ? lv.rowCells[i] : -1;
    joins = lv.rowCells[i];
    spanCounted = false;
    ++column;
  }
  // A row of merged cells alone keeps their terminators: it has no others.
  if (filled.empty()) emptyMerged.clear();
  // A row that gives no cell a width (no \cellx, or none past the left
  // edge) has an inch a column, as the writer gives such a row.
  bool anyWidth = false;
  for (int c : filled) anyWidth = anyWidth || cells_[static_cast<std::size_t>(c)].block.width > 0;
  if (anyWidth) return;
  for (int c : filled) {
    TextTableBlock& b = cells_[static_cast<std::size_t>(c)].block;
    b.width = kDefaultCellWidth / 20.0 * static_cast<double>(b.columnSpan);
  }
}

void RTFTables::fillBlock(TextTableBlock& b, const Level& lv, const CellDef& d, std::int64_t column,
                          int width) const {
  b.table.identity = lv.table;
  b.row = lv.row;
  b.column = column;
  b.width = width / 20.0;
  for (std::size_t e = 0; e < 4; ++e) {
    b.padding[e] = d.paddingIgnored[e] ? 0 : d.padding[e] / 20.0;
    const BorderDef& from = d.borders[e];
    TextBorder& to = b.borders[e];
    to.style = from.style;
    to.width = from.style == TextBorderStyle::None ? 0 : from.width / 20.0;
    to.color.reset();
    if (const Color* c = colors_.at(from.color); c && from.style != TextBorderStyle::None) to.color = *c;
  }
  // The background: the pattern colour over the background colour at the
  // shading's strength, as word processors paint a shaded cell.
  const Color* back = colors_.at(d.background);
  const Color* fore = colors_.at(d.pattern);
  if (d.shading > 0 && (back || fore)) {
    // In steps of 1/255, as a colour table can say it again.
    const double f = d.shading / 10000.0;
    const Color white{1, 1, 1, 1}, black{0, 0, 0, 1};
    const Color& bc = back ? *back : white;
    const Color& fc = fore ? *fore : black;
    const auto mix = [f](double from, double to) { return std::round((from + (to - from) * f) * 255) / 255; };
    b.backgroundColor = Color{mix(bc.red, fc.red), mix(bc.green, fc.green), mix(bc.blue, fc.blue), bc.alpha};
  } else if (back) {
    b.backgroundColor = *back;
  }
  b.verticalAlignment = d.alignment;
  b.rowLeft = lv.def.left / 20.0;
  b.cellGap = lv.def.gap / 20.0;
  b.rowHeight = lv.def.height / 20.0;
  b.headerRow = lv.def.header;
}

void RTFTables::blocksOf(int cell, std::vector<TextTableBlock>& blocks) const {
  const std::size_t first = blocks.size();
  for (int c = cell; c >= 0; c = cells_[static_cast<std::size_t>(c)].parent) {
    if (cells_[static_cast<std::size_t>(c)].dissolved) continue;
    blocks.push_back(cells_[static_cast<std::size_t>(cells_[static_cast<std::size_t>(c)].owner)].block);
  }
  std::reverse(blocks.begin() + static_cast<std::ptrdiff_t>(first), blocks.end());
}

}  // namespace quillora::rtf_internal
