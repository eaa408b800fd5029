// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/detail/rtf_state.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <utility>

#include "quillora/platform/rich/detail/rtf_tables.h"
#include "quillora/platform/rich/detail/rtf_lists.h"
#include "quillora/platform/text/text_attributes.h"

namespace quillora::rtf_internal {

// Each stop is a node that points back to the stop before it, so a paragraph's whole list is the
// single index p.tabs, and paragraphs that add equal stops in the same order share one chain. The
// same stops added in another order make another chain.
void TabChains::add(ParaProps& p, int position, TextTabKind kind) {
  const Node node{p.tabs, position, kind, p.tabLeader};
  const std::uint64_t key = hash(node);
  // Kind and leader count for one stop only. The node has its copies by now, so the reset can't
  // reach it.
  p.tabKind = TextTabKind::Left;
  p.tabLeader = TabLeader::None;
  auto range = indexes_.equal_range(key);
  // Different nodes can have the same hash, so a match counts only when the nodes themselves are
  // equal.
  for (auto it = range.first; it != range.second; ++it) {
    if (nodes_[it->second] == node) {
      p.tabs = it->second;
      return;
    }
  }
  p.tabs = static_cast<int>(nodes_.size());
  nodes_.push_back(node);
  indexes_.emplace(key, p.tabs);
}

// Following the links gives the last stop first, so the part just appended is reversed; stops
// already in the vector keep their places. A negative `last` adds nothing. Positions go from twips
// to points: 720 becomes 36.
void TabChains::appendTo(int last, std::vector<TextTab>& stops) const {
  const std::size_t first = stops.size();
  for (int t = last; t >= 0; t = nodes_[t].previous) {
    const Node& node = nodes_[t];
    stops.push_back({node.position / 20.0, node.kind, node.leader});
  }
  std::reverse(stops.begin() + static_cast<std::ptrdiff_t>(first), stops.end());
}

// Answers false, with `c` untouched, for a word that is no character formatting. A missing
// parameter differs from zero: `\b` and `\b1` turn bold on, `\b0` turns it off.
bool applyCharacterWord(CharProps& c, const KwInfo& k, std::optional<int> param, int defaultFont) {
  const int n = param.value_or(0);
  const bool off = param && n == 0;  // \b0 and the like
  switch (k.kw) {
    case Kw::Plain: {
      // The link and the note a group is in are no formatting.
      const int link = c.link, note = c.note;
      c = CharProps{};
      c.font = defaultFont;
      c.link = link;
      c.note = note;
      break;
    }
    case Kw::Font: c.font = n; break;
    // Half-points: a missing, zero or negative size becomes 24, which is 12 points.
    case Kw::FontSize: c.fontSize = n > 0 ? std::min(n, 32767) : 24; break;
    case Kw::Bold: c.bold = n != 0 || !param; break;
    case Kw::Italic: c.italic = n != 0 || !param; break;
    case Kw::Underline: c.underline = off ? NSUnderlineStyleNone : NSUnderlineStyleSingle; break;
    case Kw::UnderlineNone: c.underline = NSUnderlineStyleNone; break;
    case Kw::UnderlineKind: c.underline = off ? NSUnderlineStyleNone : k.value; break;
    case Kw::UnderlineColor: c.underlineColor = n; break;
    case Kw::Color: c.color = n; break;
    case Kw::Background: c.background = n; break;
    case Kw::Strike: c.strike = off ? 0 : NSUnderlineStyleSingle; break;
    case Kw::StrikeDouble: c.strike = off ? 0 : NSUnderlineStyleDouble; break;
    case Kw::Super: c.script = 1; break;
    case Kw::Sub: c.script = -1; break;
    case Kw::NoSuperSub: c.script = 0; break;
    case Kw::Up: c.baseline = param ? n : 6; break;
    // The lower bound keeps INT_MIN from being negated, which would overflow.
    case Kw::Down: c.baseline = param ? -std::max(n, -INT_MAX) : -6; break;
    // Quarter points become twips, so 4 gives 20. The product is taken in 64 bits and clamped
    // before it is narrowed.
    case Kw::Expand: c.kern = static_cast<int>(std::clamp<std::int64_t>(std::int64_t(n) * 5, -INT_MAX, INT_MAX)); break;
    case Kw::ExpandTwips: c.kern = n; break;
    default: return false;
  }
  return true;
}

bool applyParagraphWord(ParaProps& p, const KwInfo& k, std::optional<int> param, TabChains& tabs) {
  const int n = param.value_or(0);
  switch (k.kw) {
    case Kw::Pard: p = ParaProps{}; break;
    case Kw::Align: p.alignment = static_cast<TextAlignment>(k.value); break;
    case Kw::SpaceBefore: p.spaceBefore = n; break;
    case Kw::SpaceAfter: p.spaceAfter = n; break;
    case Kw::LeftIndent: p.leftIndent = n; break;
    case Kw::RightIndent:
      p.rightIndent = n;
      // The later of the two words wins: this flag tells paragraphStyleOf() which of rightIndent
      // and tailIndent to use.
      p.tailFromLeading = false;
      break;
    case Kw::FirstIndent: p.firstIndent = n; break;
    case Kw::BreakMode:
      // A mode out of range leaves the one in force.
      if (n >= 0 && n <= int(LineBreakMode::TruncatingMiddle)) p.lineBreakMode = static_cast<LineBreakMode>(n);
      break;
    case Kw::TailIndent:
      p.tailIndent = n;
      p.tailFromLeading = true;
      break;
    case Kw::TabKind: p.tabKind = static_cast<TextTabKind>(k.value); break;
    case Kw::TabLeaderKind: p.tabLeader = static_cast<TabLeader>(k.value); break;
    case Kw::TabStop:
    case Kw::BarTab:
      // Without a position there is no stop, and the pending kind and leader wait for the next
      // one.
      if (param) tabs.add(p, n, k.kw == Kw::BarTab ? TextTabKind::Bar : p.tabKind);
      break;
    case Kw::ListNumber: p.listOverride = std::max(n, 0); break;
    case Kw::ListLevelNumber: p.listLevel = std::clamp(n, 0, kListLevels - 1); break;
    default: return false;
  }
  return true;
}

// The style is added without a look-up for an equal one, so this unit has an entry of its own.
// Paragraph -1 marks the run as waiting for finishParagraph().
void RTFStyledText::appendOwnRun(const ParaProps& para, Attributes a, char16_t u) {
  lastPara_ = para;
  runs_.push_back({text_.size(), static_cast<int>(styles_.size()), -1});
  styles_.push_back(std::move(a));
  text_.push_back(u);
  forceRun_ = true;
}

// The first line's indent is relative to the left indent in `p` but absolute in the style: 720 and
// -360 twips give 18 points.
ParagraphStyle RTFStyledText::paragraphStyleOf(const ParaProps& p) const {
  ParagraphStyle style;
  style.alignment = p.alignment;
  style.lineBreakMode = p.lineBreakMode;
  style.paragraphSpacingBefore = p.spaceBefore / 20.0;
  style.paragraphSpacing = p.spaceAfter / 20.0;
  style.headIndent = p.leftIndent / 20.0;
  // Clamped like every parameter, so that a writer can say it again.
  style.firstLineHeadIndent =
      std::clamp<std::int64_t>(std::int64_t(p.leftIndent) + p.firstIndent, -INT_MAX, INT_MAX) / 20.0;
  if (p.tailFromLeading) {
    style.tailIndent = p.tailIndent / 20.0;
  } else if (p.rightIndent > 0) {
    // A right indent is a distance back from the trailing edge, hence negative: 720 twips give
    // -36. Zero or less leaves the style's default.
    style.tailIndent = -p.rightIndent / 20.0;
  }
  tabs_.appendTo(p.tabs, style.tabStops);
  if (lists_) lists_->appendTo(p.listChain, style.textLists);
  return style;
}

// Gives the runs since the last paragraph end the style of `para`; with no such runs nothing
// changes, and no list chain is asked for.
void RTFStyledText::finishParagraph(const ParaProps& para) {
  if (runs_.size() == paragraphFirstRun_) return;
  ParaProps key = para;
  if (lists_) key.listChain = lists_->chainOf(para);
  auto [it, added] = paragraphIndexes_.try_emplace(key, static_cast<int>(paragraphs_.size()));
  if (added) {
    paragraphs_.push_back(paragraphStyleOf(key));
    if (para.cell >= 0) cellParagraphs_.emplace_back(it->second, para.cell);
  }
  // Runs that already have a paragraph keep it.
  for (std::size_t i = paragraphFirstRun_; i < runs_.size(); ++i)
    if (runs_[i].paragraph < 0) runs_[i].paragraph = it->second;
  paragraphFirstRun_ = runs_.size();
  forceRun_ = true;
}

// Closes the gaps in one pass. `at` must be ascending without duplicates: a repeated index would
// never match again, and every later one would stay in the text.
void RTFStyledText::eraseUnits(const std::vector<std::size_t>& at) {
  if (at.empty()) return;
  std::size_t w = at.front(), k = 0;
  for (std::size_t r = at.front(); r < text_.size(); ++r) {
    if (k < at.size() && at[k] == r) {
      ++k;
      continue;
    }
    text_[w++] = text_[r];
  }
  text_.resize(w);
  // Each start moves back by the number of units erased before it. With 2 and 5 erased, runs at 5
  // and 6 both land on 4, and the first is left empty for finish() to skip. Going backwards, the
  // loop can stop at the first run that lies before the erasures.
  for (std::size_t i = runs_.size(); i-- > 0 && runs_[i].start > at.front();) {
    runs_[i].start -= static_cast<std::size_t>(std::lower_bound(at.begin(), at.end(), runs_[i].start) - at.begin());
  }
}

AttributedText RTFStyledText::finish(const RTFTables* tables) && {
  // A cell learns its place at its row's end, after its paragraphs ended.
  if (tables) {
    // This has to come before the join below, which copies the paragraph styles.
    for (const auto& [paragraph, cell] : cellParagraphs_) tables->blocksOf(cell, paragraphs_[paragraph].textBlocks);
  }
  // Character style and paragraph style joined, once per pair in use, one
  // run per span.
  std::unordered_map<std::uint64_t, std::size_t> joinedIndex;
  std::vector<Attributes> joined;
  std::vector<AttributedText::RunSpec> spans;
  spans.reserve(runs_.size());
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    const Run& r = runs_[i];
    std::size_t end = i + 1 < runs_.size() ? runs_[i + 1].start : text_.size();
    if (end <= r.start) continue;
    // Style in the high half, paragraph in the low. The unsigned casts keep a sign from spreading
    // into the other half. Each run with characters must have its paragraph by now, since both
    // numbers are used as indexes.
    auto key = std::uint64_t(std::uint32_t(r.style)) << 32 | std::uint32_t(r.paragraph);
    auto [it, added] = joinedIndex.try_emplace(key, joined.size());
    if (added) {
      Attributes a = styles_[r.style];
      a.set(NSParagraphStyleAttributeName, paragraphs_[r.paragraph]);
      joined.push_back(std::move(a));
    }
    spans.push_back({r.start, it->second});
  }
  // Swapping with an empty vector gives the memory back before the result is built; clear() would
  // keep the capacity.
  std::vector<Run>().swap(runs_);
  std::vector<Attributes>().swap(styles_);
  styleIndexes_.clear();
  return AttributedText::fromRuns(std::move(text_), std::move(joined), spans);
}

}  // namespace quillora::rtf_internal
