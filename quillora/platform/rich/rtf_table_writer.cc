// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/detail/rtf_table_writer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quillora::rtf_internal {

namespace {

void word(std::string& words, std::string_view name) {
  words += '\\';
  words += name;
}

void word(std::string& words, std::string_view name, std::int64_t n) {
  word(words, name);
  words += std::to_string(n);
}

// Points as twips; the writer has refused lengths out of range before.
std::int64_t twips(double points) { return std::llround(points * 20); }

// A cell without a width when no cell of its row has one: an inch a column,
// as the reader takes such a row.
constexpr std::int64_t kDefaultCellWidth = 1440;

std::string_view borderWord(TextBorderStyle style) {
  switch (style) {
    case TextBorderStyle::Thick: return "brdrth";
    case TextBorderStyle::Double: return "brdrdb";
    case TextBorderStyle::Dotted: return "brdrdot";
    case TextBorderStyle::Dashed: return "brdrdash";
    case TextBorderStyle::Other: return "brdrtriple";  // read back as Other
    default: return "brdrs";
  }
}

bool sameBlock(const TextTableBlock* a, const TextTableBlock* b) { return a == b || (a && b && *a == *b); }

}  // namespace

RTFTableWriter::RTFTableWriter(std::u16string_view text, std::size_t begin, std::vector<Span> spans,
                               ColorIndex colors)
    : text_(text), begin_(begin), spans_(std::move(spans)), colors_(std::move(colors)) {
  nextInTable_.resize(spans_.size());
  std::size_t next = spans_.size();
  for (std::size_t k = spans_.size(); k-- > 0;) {
    nextInTable_[k] = next;
    if (depthOf(k) > 0) next = k;
  }
}

// The cell after span `span` at `depth`: for outer tables past characters
// outside them (a note in a cell has paragraphs of its own, and the row
// goes on after it).
const TextTableBlock* RTFTableWriter::nextBlock(std::size_t span, std::size_t depth) const {
  const std::size_t next = depth == 0 ? nextInTable_[span] : span + 1;
  return next < spans_.size() ? blockAt(next, depth) : nullptr;
}

std::size_t RTFTableWriter::stretchEnd(std::size_t span, std::size_t depth) const {
  const TextTableBlock* b = blockAt(span, depth);
  std::size_t k = span;
  while (k + 1 < spans_.size() && sameBlock(blockAt(k + 1, depth), b)) ++k;
  return spans_[k].end;
}

// A reader keeps the parts of a merged cell as paragraphs of it, so the
// cell is written whole in its first part and the parts it spans after that
// are empty: no TAB of its text is taken for a part's end. The count goes
// on over the cell's stretches (a note in it splits it).
void RTFTableWriter::countSpannedParts(Open& o) {
  o.missing = std::max<std::int64_t>(o.block->columnSpan - 1 - o.found, 0);
  o.found += o.missing;
}

void RTFTableWriter::startRow(Row& r, const TextTableBlock& b, std::size_t depth) {
  r.open = true;
  r.cells.clear();
  r.row = r.haveLast && r.lastTable == b.table.identity ? std::max(b.row, r.lastRow + 1) : b.row;
  r.table = b.table.identity;
  // The cells above that still span down: due in this row.
  std::vector<const TextTableBlock*>& spanning = spanning_[depth];
  std::erase_if(spanning, [&](const TextTableBlock* s) {
    return s->table.identity != r.table || s->row + s->rowSpan <= r.row;
  });
  r.pending.clear();
  r.nextPending = 0;
  for (const TextTableBlock* s : spanning) {
    if (s->row < r.row) r.pending.push_back(s);
  }
  std::stable_sort(r.pending.begin(), r.pending.end(),
                   [](const TextTableBlock* x, const TextTableBlock* y) { return x->column < y->column; });
}

// The empty \clvmrg cells due before the cell `b` (none: all that are left).
void RTFTableWriter::pendingBefore(Row& r, const TextTableBlock* b, std::size_t depth, std::string& words) {
  for (; r.nextPending < r.pending.size(); ++r.nextPending) {
    const TextTableBlock* p = r.pending[r.nextPending];
    if (b && sameBlock(p, b)) {  // its own characters stand for it
      ++r.nextPending;
      return;
    }
    if (b && p->column >= b->column) return;
    word(words, depth == 0 ? "cell" : "nestcell");
    r.cells.push_back({p, true});
  }
}

// An outer row's cells with the empty \clvmrg cells due in it, in column
// order; those whose characters are in the row are no longer due.
std::vector<RTFTableWriter::RowCell> RTFTableWriter::withPending(std::vector<RowCell> cells, Row& r) const {
  for (const RowCell& c : cells) {
    if (c.continuation) std::erase_if(r.pending, [&](const TextTableBlock* p) { return sameBlock(p, c.block); });
  }
  std::vector<RowCell> out;
  std::size_t p = 0;
  for (const RowCell& c : cells) {
    while (p < r.pending.size() && r.pending[p]->column < c.block->column) out.push_back({r.pending[p++], true});
    out.push_back(c);
  }
  while (p < r.pending.size()) out.push_back({r.pending[p++], true});
  return out;
}

void RTFTableWriter::beginSpan(std::size_t span, std::size_t at, std::string& words) {
  const std::size_t n = depthOf(span);
  if (open_.size() < n) open_.resize(n);
  if (rows_.size() < n) rows_.resize(n);
  if (spanning_.size() < n) spanning_.resize(n);
  for (std::size_t d = 0; d < n; ++d) {
    const TextTableBlock& b = (*spans_[span].blocks)[d];
    Open& o = open_[d];
    if (o.active && at < o.end && sameBlock(o.block, &b)) continue;
    // Another cell at this depth: what was open inside the last one is over,
    // and a table in the new one is another table.
    for (std::size_t e = d; e < open_.size(); ++e) open_[e].active = false;
    for (std::size_t e = d + 1; e < rows_.size(); ++e) {
      rows_[e] = Row{};
      spanning_[e].clear();
    }
    Row& r = rows_[d];
    if (r.open && (r.table != b.table.identity || b.row > r.row)) r.open = false;
    if (!r.open) {
      startRow(r, b, d);
      if (d == 0) definition(withPending(outerRowFrom(span, r), r), words);
    }
    pendingBefore(r, &b, d, words);
    // The same cell again after a note in it: its merged cells go on counting.
    if (!(o.block && sameBlock(o.block, &b))) o.found = 0;
    o.block = &b;
    o.end = stretchEnd(span, d);
    o.active = true;
    o.missing = 0;
    const bool continuation = b.row < r.row;
    if (r.cells.empty() || !sameBlock(r.cells.back().block, &b)) r.cells.push_back({&b, continuation});
    if (!continuation && b.columnSpan > 1) countSpannedParts(o);
    if (!continuation && b.rowSpan > 1 && (spanning_[d].empty() || !sameBlock(spanning_[d].back(), &b))) {
      spanning_[d].push_back(&b);
    }
  }
}

// The cells of the outer row that begins at span `span`, as closeCell() will
// end them.
std::vector<RTFTableWriter::RowCell> RTFTableWriter::outerRowFrom(std::size_t span, const Row& r) const {
  std::vector<RowCell> cells;
  const TextTableBlock* current = nullptr;
  std::size_t currentEnd = 0;
  for (std::size_t k = span; k < spans_.size(); k = nextInTable_[k]) {
    const TextTableBlock* b = blockAt(k, 0);
    if (!sameBlock(b, current)) {
      if (current && (text_[currentEnd - 1] == u'\n' || b->table.identity != r.table || b->row > r.row)) break;
      current = b;
      cells.push_back({b, b->row < r.row});
    }
    currentEnd = spans_[k].end;
  }
  return cells;
}

// Whether the cell at `depth` that ended at `at`, the last character of span
// `span`, ends its row.
bool RTFTableWriter::rowEndsAfter(std::size_t span, std::size_t depth, std::size_t at) const {
  if (text_[at] == u'\n' || span + 1 >= spans_.size()) return true;
  for (std::size_t d = 0; d < depth; ++d) {
    if (open_[d].active && open_[d].end == at + 1) return true;  // the cell around the table ends too
  }
  const TextTableBlock* next = nextBlock(span, depth);
  const Row& r = rows_[depth];
  return !next || next->table.identity != r.table || next->row > r.row;
}

// Whether the character after `at` is the terminator of the cell around
// the one at `depth`, a character of that cell's own.
bool RTFTableWriter::terminatorFollows(std::size_t span, std::size_t depth, std::size_t at) const {
  return depth > 0 && open_[depth - 1].active && open_[depth - 1].end == at + 2 && span + 1 < spans_.size() &&
         depthOf(span + 1) == depth && (text_[at + 1] == u'\t' || text_[at + 1] == u'\n');
}

void RTFTableWriter::closeCell(std::size_t span, std::size_t depth, std::size_t at, std::string& words) {
  const std::string_view cell = depth == 0 ? "cell" : "nestcell";
  open_[depth].active = false;
  Row& r = rows_[depth];
  const TextTableBlock* next = nextBlock(span, depth);
  const bool nextInTable = next && next->table.identity == r.table;
  // A cell whose last character is a nested table's, or that ends without
  // a terminator where its table ends (at the end of the text, before a
  // note), stays open, as the reader read it: a \cell would add a TAB.
  const bool terminated = text_[at] == u'\t' || text_[at] == u'\n';
  // Nor does a cell that goes on after a note in it. A nested table's last
  // cell right before its cell's terminator ends with its row, and a cell
  // whose last character is its nested table's row end ends there too: the
  // reader takes that line end for the cell's terminator.
  const bool own = depthOf(span) == depth + 1;
  const bool beforeOuterEnd = terminatorFollows(span, depth, at);
  // (Unless its own terminator follows: then the nested row's end was no terminator of it.)
  const bool afterNestedRow = !own && nestedRowEndedAt_ == at && !beforeOuterEnd;
  if (!afterNestedRow && (!own || (!terminated && !beforeOuterEnd && (!nextInTable || sameBlock(next, open_[depth].block))))) return;
  // \nestcell ends a cell at the paragraph's depth: an outer one's needs its depth said.
  if (!own && depth > 0) {
    word(words, "itap", static_cast<std::int64_t>(depth + 1));
    depthChanged_ = true;
  }
  word(words, cell);
  // Cells of a column span whose TABs were edited away are there, empty.
  for (std::int64_t i = 0; i < open_[depth].missing; ++i) word(words, cell);
  if (!rowEndsAfter(span, depth, at) && !beforeOuterEnd) return;
  // A row the document left without its end, its last cell ending in a TAB,
  // stays so: a row end would make the TAB a line end.
  const bool sharedWithOuter = depth > 0 && open_[depth - 1].active && open_[depth - 1].end == at + 1 &&
                               !terminatorFollows(span, depth - 1, at);
  if (text_[at] == u'\t' && !nextInTable && !sharedWithOuter) {
  } else if (pendingBefore(r, nullptr, depth, words); depth == 0) {
    word(words, "row");
  } else {
    words += "{\\*";
    word(words, "nesttableprops");
    definition(r.cells, words);
    word(words, "nestrow");
    words += '}';
    nestedRowEndedAt_ = at;
  }
  r.open = false;
  r.haveLast = true;
  r.lastTable = r.table;
  r.lastRow = r.row;
  r.cells.clear();
}

bool RTFTableWriter::terminator(std::size_t span, std::size_t at, std::string& words) {
  const std::size_t n = depthOf(span);
  if (n == 0 || open_.size() < n || !open_[n - 1].active) return false;
  Open& inner = open_[n - 1];
  if (inner.end != at + 1) return false;
  endSpan(span, at, words);
  return true;
}

void RTFTableWriter::endSpan(std::size_t span, std::size_t at, std::string& words) {
  for (std::size_t d = std::min(depthOf(span), open_.size()); d-- > 0;) {
    if (open_[d].active && open_[d].end == at + 1) closeCell(span, d, at, words);
  }
}

void RTFTableWriter::definition(const std::vector<RowCell>& cells, std::string& words) const {
  if (cells.empty()) return;
  // The row's own set-up is in its cells; a cell of an earlier row has that row's.
  const TextTableBlock* first = nullptr;
  bool anyWidth = false;
  for (const RowCell& c : cells) {
    if (!c.continuation && !first) first = c.block;
    anyWidth = anyWidth || twips(c.block->width) > 0;
  }
  if (!first) first = cells.front().block;
  word(words, "trowd");
  if (twips(first->cellGap)) word(words, "trgaph", twips(first->cellGap));
  if (twips(first->rowLeft)) word(words, "trleft", twips(first->rowLeft));
  if (twips(first->rowHeight)) word(words, "trrh", twips(first->rowHeight));
  if (first->headerRow) word(words, "trhdr");
  std::int64_t right = twips(first->rowLeft);
  for (const RowCell& c : cells) {
    const TextTableBlock& b = *c.block;
    const std::int64_t k = c.continuation ? 1 : b.columnSpan;
    const std::int64_t total = anyWidth ? std::max<std::int64_t>(twips(b.width), 0) : kDefaultCellWidth * k;
    for (std::int64_t j = 0; j < k; ++j) {
      cellWords(b, words);
      if (c.continuation) {
        word(words, "clvmrg");
      } else {
        if (k > 1) word(words, j == 0 ? "clmgf" : "clmrg");
        if (j == 0 && b.rowSpan > 1) word(words, "clvmgf");
      }
      right += j == 0 ? total - (k - 1) * (total / k) : total / k;
      word(words, "cellx", right);
    }
  }
}

void RTFTableWriter::cellWords(const TextTableBlock& b, std::string& words) const {
  if (b.verticalAlignment == TextBlockVerticalAlignment::Middle) word(words, "clvertalc");
  if (b.verticalAlignment == TextBlockVerticalAlignment::Bottom) word(words, "clvertalb");
  static constexpr std::pair<TextBlockEdge, std::string_view> kBorders[] = {
      {TextBlockEdge::Top, "clbrdrt"}, {TextBlockEdge::Left, "clbrdrl"},
      {TextBlockEdge::Bottom, "clbrdrb"}, {TextBlockEdge::Right, "clbrdrr"}};
  for (const auto& [edge, name] : kBorders) {
    const TextBorder& border = b.borders[static_cast<std::size_t>(edge)];
    if (border.style == TextBorderStyle::None) continue;
    word(words, name);
    word(words, borderWord(border.style));
    word(words, "brdrw", twips(border.width));
    if (border.color) word(words, "brdrcf", colors_(*border.color));
  }
  if (b.backgroundColor) word(words, "clcbpat", colors_(*b.backgroundColor));
  static constexpr std::pair<std::string_view, std::string_view> kPadding[] = {
      {"clpadl", "clpadfl"}, {"clpadt", "clpadft"}, {"clpadr", "clpadfr"}, {"clpadb", "clpadfb"}};
  for (std::size_t e = 0; e < 4; ++e) {
    if (twips(b.padding[e]) <= 0) continue;
    word(words, kPadding[e].first, twips(b.padding[e]));
    word(words, kPadding[e].second, 3);
  }
}

}  // namespace quillora::rtf_internal
