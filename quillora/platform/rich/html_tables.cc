// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/detail/html_tables.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "quillora/platform/rich/detail/html_ascii.h"
#include "quillora/platform/rich/detail/html_gumbo.h"
#include "quillora/platform/rich/detail/html_style.h"

namespace quillora::html_internal {

Attributes withTextBlocks(const Attributes& attributes, const TextBlocks& blocks) {
  const ParagraphStyle* p = attributes.get<ParagraphStyle>(NSParagraphStyleAttributeName);
  ParagraphStyle style = p ? *p : ParagraphStyle{};
  std::vector<TextTableBlock> want = blocks ? *blocks : std::vector<TextTableBlock>{};
  if (style.textBlocks == want) return attributes;
  style.textBlocks = std::move(want);
  Attributes out = attributes;
  if (style == ParagraphStyle{}) out.remove(NSParagraphStyleAttributeName);
  else out.set(NSParagraphStyleAttributeName, std::move(style));
  return out;
}

// ---------------------------------------------------------------------------
// Columns spanned into from above.

void DownSpans::startRow(std::int64_t row) {
  while (!expiries_.empty() && expiries_.begin()->first <= row) {
    const auto [untilRow, begin] = *expiries_.begin();
    expiries_.erase(expiries_.begin());
    // A span cut or replaced since has an entry of its own; this one is stale.
    auto it = held_.find(begin);
    if (it == held_.end() || it->second.untilRow != untilRow) continue;
    release(begin, it->second.end);
    held_.erase(it);
  }
}

std::int64_t DownSpans::firstFree(std::int64_t column) const {
  auto after = runs_.upper_bound(column);
  if (after == runs_.begin()) return column;
  const auto run = std::prev(after);
  return run->second > column ? run->second : column;
}

void DownSpans::hold(std::int64_t begin, std::int64_t end, std::int64_t untilRow) {
  // A cell that reaches into a span from above (a table-model error) takes
  // the columns it covers; what the older span keeps on either side stays.
  auto keep = [&](std::int64_t from, Held h) {
    held_[from] = h;
    expiries_.emplace(h.untilRow, from);
  };
  auto it = held_.lower_bound(begin);
  if (it != held_.begin()) {
    auto before = std::prev(it);
    if (before->second.end > begin) {
      const Held old = before->second;
      before->second.end = begin;
      if (old.end > end) keep(end, old);
    }
  }
  while (it != held_.end() && it->first < end) {
    if (it->second.end > end) keep(end, it->second);
    it = held_.erase(it);
  }
  keep(begin, Held{end, untilRow});
  // The runs gain [begin, end), joined with those it touches.
  std::int64_t from = begin, to = end;
  auto run = runs_.upper_bound(begin);
  if (run != runs_.begin()) {
    auto before = std::prev(run);
    if (before->second >= begin) {
      from = before->first;
      to = std::max(to, before->second);
      run = runs_.erase(before);
    }
  }
  while (run != runs_.end() && run->first <= to) {
    to = std::max(to, run->second);
    run = runs_.erase(run);
  }
  runs_[from] = to;
}

void DownSpans::release(std::int64_t begin, std::int64_t end) {
  auto after = runs_.upper_bound(begin);
  if (after == runs_.begin()) return;
  const auto run = std::prev(after);
  const std::int64_t from = run->first, to = run->second;
  if (to < end) return;
  runs_.erase(run);
  // The rest of the run is still held by the spans on either side.
  if (from < begin) runs_[from] = begin;
  if (end < to) runs_[end] = to;
}

void DownSpans::clear() {
  held_.clear();
  runs_.clear();
  expiries_.clear();
}

// ---------------------------------------------------------------------------
// Boxes.

namespace {

// A CSS length that is no percentage, in points, not negative.
std::optional<double> absoluteLength(std::string_view value, double fontSize) {
  value = trimmed(value);
  if (!value.empty() && value.back() == '%') return std::nullopt;
  const std::optional<double> l = parseLength(value, fontSize);
  if (!l || *l < 0) return std::nullopt;
  return std::min(*l, 1e5);
}

std::optional<TextBlockVerticalAlignment> verticalAlignmentOf(std::string_view value) {
  const std::string v = lowerCase(trimmed(value));
  if (v == "top" || v == "baseline" || v == "text-top") return TextBlockVerticalAlignment::Top;
  if (v == "middle" || v == "center") return TextBlockVerticalAlignment::Middle;
  if (v == "bottom" || v == "text-bottom") return TextBlockVerticalAlignment::Bottom;
  return std::nullopt;
}

// The words of a value, split at white space outside parentheses ("1px solid rgb(0, 0, 0)").
std::vector<std::string_view> wordsOf(std::string_view value) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  int depth = 0;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    const char c = i < value.size() ? value[i] : ' ';
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (depth == 0 && isHTMLSpace(c)) {
      if (i > start) words.push_back(value.substr(start, i - start));
      start = i + 1;
    }
  }
  return words;
}

// "border: 1px solid #000": no style, or none, draws no border; the width
// is medium (3px) unless given; the colour is the text's unless given.
TextBorder borderOf(std::string_view value, double fontSize) {
  struct Keyword {
    std::string_view name;
    TextBorderStyle style;
  };
  static constexpr Keyword kStyles[] = {
      {"none", TextBorderStyle::None},     {"hidden", TextBorderStyle::None},   {"solid", TextBorderStyle::Single},
      {"double", TextBorderStyle::Double}, {"dotted", TextBorderStyle::Dotted}, {"dashed", TextBorderStyle::Dashed},
      {"groove", TextBorderStyle::Other},  {"ridge", TextBorderStyle::Other},   {"inset", TextBorderStyle::Other},
      {"outset", TextBorderStyle::Other}};
  std::optional<TextBorderStyle> style;
  double width = 2.25;
  std::optional<Color> color;
  for (std::string_view word : wordsOf(value)) {
    const std::string w = lowerCase(word);
    const auto keyword = std::find_if(std::begin(kStyles), std::end(kStyles), [&](const Keyword& k) { return k.name == w; });
    if (keyword != std::end(kStyles)) style = keyword->style;
    else if (w == "thin" || w == "medium" || w == "thick") width = w == "thin" ? 0.75 : w == "medium" ? 2.25 : 3.75;
    else if (auto l = absoluteLength(w, fontSize)) width = *l;
    else if (auto c = parseColor(w, false)) color = c;
  }
  if (!style || *style == TextBorderStyle::None || width == 0) return TextBorder{};
  return TextBorder{*style, width, color};
}

// What an element of a table says about the boxes of its cells.
struct Box {
  std::optional<Color> background;
  std::optional<TextBlockVerticalAlignment> verticalAlignment;
  std::optional<double> width, height;
  std::array<std::optional<double>, 4> padding;  // TextBlockEdge order
  std::array<std::optional<TextBorder>, 4> borders;
};

constexpr std::size_t kLeft = 0, kTop = 1, kRight = 2, kBottom = 3;

std::optional<std::size_t> edgeOf(std::string_view suffix) {
  if (suffix == "left") return kLeft;
  if (suffix == "top") return kTop;
  if (suffix == "right") return kRight;
  if (suffix == "bottom") return kBottom;
  return std::nullopt;
}

// "padding: 1px 2px": one to four lengths, top, right, bottom, left as CSS gives them.
void applyPadding(Box& box, std::string_view value, double fontSize) {
  const std::vector<std::string_view> words = wordsOf(value);
  if (words.empty() || words.size() > 4) return;
  std::array<double, 4> css{};  // top, right, bottom, left
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::optional<double> l = absoluteLength(words[i], fontSize);
    if (!l) return;
    css[i] = *l;
  }
  if (words.size() < 2) css[1] = css[0];
  if (words.size() < 3) css[2] = css[0];
  if (words.size() < 4) css[3] = css[1];
  box.padding[kTop] = css[0];
  box.padding[kRight] = css[1];
  box.padding[kBottom] = css[2];
  box.padding[kLeft] = css[3];
}

void applyBoxDeclaration(Box& box, std::string_view name, std::string_view value, double fontSize) {
  if (name == "background-color" || name == "background") {
    Style s;
    findProperty(name)->apply(s, value, s);
    if (s.background) box.background = s.background;
  } else if (name == "vertical-align") {
    if (auto a = verticalAlignmentOf(value)) box.verticalAlignment = a;
  } else if (name == "width" || name == "height") {
    if (auto l = absoluteLength(value, fontSize)) (name == "width" ? box.width : box.height) = l;
  } else if (name == "padding") {
    applyPadding(box, value, fontSize);
  } else if (name.starts_with("padding-")) {
    if (auto edge = edgeOf(name.substr(8)))
      if (auto l = absoluteLength(value, fontSize)) box.padding[*edge] = l;
  } else if (name == "border") {
    box.borders.fill(borderOf(value, fontSize));
  } else if (name.starts_with("border-")) {
    if (auto edge = edgeOf(name.substr(7))) box.borders[*edge] = borderOf(value, fontSize);
  }
}

// Presentational attributes first, the style attribute over them.
Box boxOf(const GumboElement& e, double fontSize) {
  Box box;
  if (const char* v = attributeOf(e, "bgcolor")) box.background = parseColor(v, true);
  if (const char* v = attributeOf(e, "valign")) box.verticalAlignment = verticalAlignmentOf(v);
  box.width = pixelAttribute(attributeOf(e, "width"));
  box.height = pixelAttribute(attributeOf(e, "height"));
  if (const char* css = attributeOf(e, "style"))
    forEachDeclaration(css, [&](std::string_view name, std::string_view value) {
      applyBoxDeclaration(box, name, value, fontSize);
    });
  return box;
}

bool isElement(const GumboNode* n, GumboTag tag) {
  return n->type == GUMBO_NODE_ELEMENT && n->v.element.tag == tag;
}
bool isCell(const GumboNode* n) { return isElement(n, GUMBO_TAG_TD) || isElement(n, GUMBO_TAG_TH); }

template <class F>
void forEachChild(const GumboNode& parent, F&& f) {
  const GumboVector& children = parent.v.element.children;
  for (unsigned i = 0; i < children.length; ++i) f(static_cast<const GumboNode*>(children.data[i]));
}

}  // namespace

// ---------------------------------------------------------------------------
// The layout.

TableLayout::TableLayout(const GumboNode& table, std::int64_t identity, double fontSize)
    : identity_(identity), fontSize_(fontSize) {
  const GumboElement& e = table.v.element;
  defaults_.background = boxOf(e, fontSize).background;
  defaults_.padding = pixelAttribute(attributeOf(e, "cellpadding"));
  defaults_.gap = pixelAttribute(attributeOf(e, "cellspacing")).value_or(0) / 2;
  // A border attribute that is no number still draws one, as browsers draw it.
  if (const char* border = attributeOf(e, "border")) defaults_.borders = nonNegativeInteger(border).value_or(1) > 0;
  std::vector<const GumboNode*> loose;  // rows right in the table form a group of their own
  auto flush = [&] {
    if (!loose.empty()) layOutGroup(loose, nullptr);
    loose.clear();
  };
  forEachChild(table, [&](const GumboNode* child) {
    if (isElement(child, GUMBO_TAG_TR)) {
      loose.push_back(child);
    } else if (isElement(child, GUMBO_TAG_THEAD) || isElement(child, GUMBO_TAG_TBODY) ||
               isElement(child, GUMBO_TAG_TFOOT)) {
      flush();
      std::vector<const GumboNode*> rows;
      forEachChild(*child, [&](const GumboNode* row) {
        if (isElement(row, GUMBO_TAG_TR)) rows.push_back(row);
      });
      layOutGroup(rows, child);
    }
  });
  flush();
}

void TableLayout::layOutGroup(const std::vector<const GumboNode*>& rows, const GumboNode* group) {
  const Box groupBox = group ? boxOf(group->v.element, fontSize_) : Box{};
  const bool head = group && group->v.element.tag == GUMBO_TAG_THEAD;
  const auto count = static_cast<std::int64_t>(rows.size());
  for (std::int64_t i = 0; i < count; ++i) {
    const auto row = static_cast<std::int64_t>(rows_.size());
    spans_.startRow(row);
    const Box rowBox = boxOf(rows[i]->v.element, fontSize_);
    bool anyCell = false, allHeaders = true;
    forEachChild(*rows[i], [&](const GumboNode* c) {
      if (!isCell(c)) return;
      anyCell = true;
      allHeaders = allHeaders && isElement(c, GUMBO_TAG_TH);
    });
    rows_.push_back(Row{rowBox.background  ? rowBox.background
                        : groupBox.background ? groupBox.background
                                              : defaults_.background,
                        rowBox.verticalAlignment.value_or(
                            groupBox.verticalAlignment.value_or(TextBlockVerticalAlignment::Middle)),
                        rowBox.height.value_or(0), head || (anyCell && allHeaders)});
    std::int64_t cursor = 0;
    forEachChild(*rows[i], [&](const GumboNode* c) {
      if (!isCell(c)) return;
      const GumboElement& cell = c->v.element;
      const std::int64_t columns = std::clamp<std::int64_t>(
          nonNegativeInteger(attributeOf(cell, "colspan")).value_or(1), 1, kHTMLMaxColumnSpan);
      // rowspan=0 reaches to the end of the group; no span reaches past it.
      const std::int64_t asked = nonNegativeInteger(attributeOf(cell, "rowspan")).value_or(1);
      const std::int64_t down = std::min({asked == 0 ? count - i : asked, kHTMLMaxRowSpan, count - i});
      const std::int64_t column = spans_.firstFree(cursor);
      if (down > 1) spans_.hold(column, column + columns, row + down);
      cursor = column + columns;
      cells_.push_back(Placed{c, row, column, static_cast<std::int32_t>(down), static_cast<std::int32_t>(columns)});
    });
  }
  spans_.clear();
}

TextTableBlock TableLayout::blockOf(const Placed& p) const {
  const Row& row = rows_[static_cast<std::size_t>(p.row)];
  TextTableBlock b;
  b.table.identity = identity_;
  b.row = p.row;
  b.column = p.column;
  b.rowSpan = p.rowSpan;
  b.columnSpan = p.columnSpan;
  b.headerRow = row.header;
  b.cellGap = defaults_.gap;
  b.rowHeight = row.height;
  const Box box = boxOf(p.cell->v.element, fontSize_);
  b.width = box.width.value_or(0);
  for (std::size_t edge = 0; edge < 4; ++edge) {
    b.padding[edge] = box.padding[edge].value_or(defaults_.padding.value_or(0));
    if (box.borders[edge]) b.borders[edge] = *box.borders[edge];
    else if (defaults_.borders) b.borders[edge] = TextBorder{TextBorderStyle::Single, 0.75, std::nullopt};
  }
  b.backgroundColor = box.background ? box.background : row.background;
  b.verticalAlignment = box.verticalAlignment.value_or(row.verticalAlignment);
  return b;
}

std::optional<TextTableBlock> TableLayout::takeCell(const GumboNode* cell) {
  if (next_ < cells_.size() && cells_[next_].cell == cell) return blockOf(cells_[next_++]);
  // A cell was passed over: the rest are found by their element from now on.
  if (index_.empty())
    for (std::size_t i = next_; i < cells_.size(); ++i) index_.emplace(cells_[i].cell, i);
  const auto it = index_.find(cell);
  if (it == index_.end() || it->second < next_) return std::nullopt;
  next_ = it->second + 1;
  return blockOf(cells_[it->second]);
}

// ---------------------------------------------------------------------------
// The walk's tables and rows.

void TableTracker::enterTable(const GumboNode& table, double fontSize) {
  std::unique_ptr<TableLayout> layout;
  if (open_.size() < kHTMLMaxTableNesting) {
    layout = std::make_unique<TableLayout>(table, tables_ + 1, fontSize);
    // Each cell carries its own block and those of the cells around it.
    const std::size_t blocks = layout->cellCount() * (open_.size() + 1);
    if (blocks <= budget_) {
      budget_ -= blocks;
      ++tables_;
    } else {
      layout.reset();
    }
  }
  open_.push_back(std::move(layout));
}

TextBlocks TableTracker::cellBlocks(const GumboNode& cell, const TextBlocks& enclosing) {
  if (open_.empty() || !open_.back()) return enclosing;
  std::optional<TextTableBlock> own = open_.back()->takeCell(&cell);
  if (!own) return enclosing;
  auto blocks = std::make_shared<std::vector<TextTableBlock>>();
  if (enclosing) {
    blocks->reserve(enclosing->size() + 1);
    *blocks = *enclosing;
  }
  blocks->push_back(std::move(*own));
  return blocks;
}

std::optional<TextBlocks> TableTracker::nextCell() {
  if (rows_.empty()) return std::nullopt;
  Row& r = rows_.back();
  if (r.cells++ == 0) return std::nullopt;
  return r.lastCell;
}

std::optional<TextBlocks> TableTracker::leaveRow(std::size_t textLength) {
  if (rows_.empty()) return std::nullopt;
  const Row r = std::move(rows_.back());
  rows_.pop_back();
  if (r.cells == 0 || textLength == r.startLength) return std::nullopt;
  return r.lastCell;
}

}  // namespace quillora::html_internal
