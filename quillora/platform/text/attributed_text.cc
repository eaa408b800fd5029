// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/attributed_text.h"

#include <algorithm>

#include "quillora/platform/text/exception.h"
#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

constexpr std::uint32_t kNoStyle = UINT32_MAX;

std::size_t mix(std::size_t h, std::size_t v) { return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); }

// 0.0 and -0.0 compare equal, so they hash alike.
std::size_t hashNumber(double d) { return d == 0 ? 0 : std::hash<double>{}(d); }

template <class String>
std::size_t hashString(const String& s) {
  return std::hash<std::basic_string_view<typename String::value_type>>{}(s);
}

// Consistent with operator== on the values: whatever compares equal hashes alike.
std::size_t hashValue(const AttributeValue& value) {
  struct Visitor {
    std::size_t operator()(const Font& f) const {
      return mix(mix(hashString(f.name), hashNumber(f.pointSize)), std::size_t(f.bold) << 1 | std::size_t(f.italic));
    }
    std::size_t operator()(const ParagraphStyle& p) const {
      std::size_t h = std::size_t(p.alignment) << 8 | std::size_t(p.lineBreakMode);
      for (double d : {p.paragraphSpacingBefore, p.paragraphSpacing, p.firstLineHeadIndent, p.headIndent,
                       p.tailIndent}) {
        h = mix(h, hashNumber(d));
      }
      // Every cell of a table has a style of its own: without its place in
      // the hash, 10,000 rows would share one bucket.
      for (const TextTableBlock& b : p.textBlocks) {
        h = mix(mix(mix(h, std::size_t(b.table.identity)), std::size_t(b.row)), std::size_t(b.column));
      }
      for (const TextList& l : p.textLists) h = mix(mix(h, std::size_t(l.identity)), hashString(l.markerFormat));
      return h;
    }
    std::size_t operator()(const Link& l) const { return hashString(l.url); }
    std::size_t operator()(const Color& c) const {
      return mix(mix(mix(hashNumber(c.red), hashNumber(c.green)), hashNumber(c.blue)), hashNumber(c.alpha));
    }
    // The bytes are compared, not hashed: their size is enough to tell most apart.
    std::size_t operator()(const Attachment& a) const {
      return mix(hashString(a.fileName), a.contents ? a.contents->size() + 1 : 0);
    }
    std::size_t operator()(std::int64_t n) const { return std::hash<std::int64_t>{}(n); }
    std::size_t operator()(double d) const { return hashNumber(d); }
    std::size_t operator()(const std::u16string& t) const { return hashString(t); }
    std::size_t operator()(const Note& n) const { return mix(std::size_t(n.kind), std::hash<std::int64_t>{}(n.identity)); }
  };
  return mix(value.index(), std::visit(Visitor{}, value));
}

std::size_t hashOf(const Attributes& attributes) {
  std::size_t h = attributes.size();
  for (const auto& [name, value] : attributes) h = mix(mix(h, hashString(name)), hashValue(value));
  return h;
}

}  // namespace

// ---- MutableCharacterView ------------------------------------------------

std::size_t MutableCharacterView::length() const { return text_->length(); }
char16_t MutableCharacterView::characterAtIndex(std::size_t i) const { return text_->string().at(i); }
std::u16string_view MutableCharacterView::view() const { return text_->string(); }
void MutableCharacterView::replaceCharactersInRange(Range range, std::u16string_view with) {
  text_->replaceCharactersInRange(range, with);
}
void MutableCharacterView::appendString(std::u16string_view s) {
  text_->replaceCharactersInRange({text_->length(), 0}, s);
}
void MutableCharacterView::setString(std::u16string_view s) {
  text_->replaceCharactersInRange({0, text_->length()}, s);
}

// ---- AttributedText: run bookkeeping ---------------------------------------

AttributedText::AttributedText(std::u16string text, Attributes attributes) : chars_(std::move(text)) {
  if (!chars_.empty()) runs_.push_back({0, intern(attributes)});
}

AttributedText AttributedText::fromRuns(std::u16string text, std::vector<Attributes> dictionaries,
                                        std::span<const RunSpec> runs) {
  auto invalid = [](const char16_t* why) { throw PlatformException("NSInvalidArgumentException", why); };
  if (!runs.empty() && runs.front().start != 0) invalid(u"fromRuns: the first run does not start at 0");
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].start > text.size()) invalid(u"fromRuns: a run starts beyond the text");
    if (i > 0 && runs[i].start < runs[i - 1].start) invalid(u"fromRuns: run starts go backwards");
    if (runs[i].dictionary >= dictionaries.size()) invalid(u"fromRuns: a run names no dictionary");
  }
  AttributedText out;
  out.chars_ = std::move(text);
  if (out.chars_.empty()) return out;
  if (runs.empty()) {
    out.runs_.push_back({0, out.intern(Attributes{})});
    return out;
  }
  std::vector<std::uint32_t> styleOf(dictionaries.size(), kNoStyle);
  out.runs_.reserve(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    std::size_t end = i + 1 < runs.size() ? runs[i + 1].start : out.chars_.size();
    if (end == runs[i].start) continue;
    std::uint32_t& style = styleOf[runs[i].dictionary];
    if (style == kNoStyle) {
      Attributes& d = dictionaries[runs[i].dictionary];
      style = out.intern(d, nullptr, &d);
    }
    if (!out.runs_.empty() && out.runs_.back().style == style) continue;
    out.runs_.push_back({runs[i].start, style});
  }
  out.pendingFrom_ = out.runs_.size();
  return out;
}

std::uint32_t AttributedText::intern(const Attributes& attributes, const AttributesRef* shared, Attributes* take) {
  const std::size_t hash = hashOf(attributes);
  if (table_) {
    auto [it, stop] = table_->byHash.equal_range(hash);
    for (; it != stop; ++it) {
      if (*table_->styles[it->second] == attributes) return it->second;
    }
    // A copy shares the table; the first to store something takes its own
    // (callers take it with ownTable() first, where it may also shrink).
    if (table_.use_count() > 1) table_ = std::make_shared<StyleTable>(*table_);
  } else {
    table_ = std::make_shared<StyleTable>();
  }
  StyleTable& table = *table_;
  if (table.styles.size() >= kNoStyle) throw PlatformException("NSRangeException", u"too many distinct attributes");
  const auto style = static_cast<std::uint32_t>(table.styles.size());
  table.styles.push_back(shared ? *shared
                         : take ? std::make_shared<const Attributes>(std::move(*take))
                                : std::make_shared<const Attributes>(attributes));
  table.hashes.push_back(hash);
  table.byHash.emplace(hash, style);
  return style;
}

bool AttributedText::sparse() const { return table_->styles.size() > 2 * runs_.size() + 64; }

void AttributedText::compactIfSparse() {
  if (!table_) return;
  if (runs_.empty()) {
    table_.reset();
    return;
  }
  // A shared table stays alive for the other texts anyway.
  if (table_.use_count() == 1 && sparse()) compact();
}

void AttributedText::ownTable() {
  if (!table_ || table_.use_count() == 1) return;
  if (runs_.empty()) {
    table_.reset();
  } else if (sparse()) {
    compact();
  } else {
    table_ = std::make_shared<StyleTable>(*table_);
  }
}

void AttributedText::compact() {
  std::vector<std::uint32_t> styleOf(table_->styles.size(), kNoStyle);
  auto fresh = std::make_shared<StyleTable>();
  for (StoredRun& r : runs_) {
    std::uint32_t& style = styleOf[r.style];
    if (style == kNoStyle) {
      style = static_cast<std::uint32_t>(fresh->styles.size());
      fresh->styles.push_back(table_->styles[r.style]);
      fresh->hashes.push_back(table_->hashes[r.style]);
      fresh->byHash.emplace(table_->hashes[r.style], style);
    }
    r.style = style;
  }
  table_ = std::move(fresh);
}

// Styles of `from` as styles of `into`; each distinct one is looked up once.
class AttributedText::StyleMap {
 public:
  StyleMap(AttributedText& into, const AttributedText& from)
      : into_(into), from_(from), same_(into.table_ == from.table_) {
    if (!same_) into_.ownTable();
  }

  std::uint32_t operator()(std::uint32_t style) {
    if (same_) return style;
    if (map_.empty()) map_.assign(from_.table_->styles.size(), kNoStyle);
    std::uint32_t& mapped = map_[style];
    if (mapped == kNoStyle) mapped = into_.intern(from_.styleAt(style), &from_.table_->styles[style]);
    return mapped;
  }

 private:
  AttributedText& into_;
  const AttributedText& from_;
  bool same_;
  std::vector<std::uint32_t> map_;
};

std::size_t AttributedText::runStart(std::size_t i) const {
  return runs_[i].start + static_cast<std::size_t>(i >= pendingFrom_ ? pendingDelta_ : 0);
}

std::size_t AttributedText::runEnd(std::size_t i) const {
  return i + 1 < runs_.size() ? runStart(i + 1) : chars_.size();
}

std::size_t AttributedText::runIndexAt(std::size_t index) const {
  const std::size_t count = runs_.size();
  const std::size_t h = hint_.run.load(std::memory_order_relaxed);
  if (h < count && runStart(h) <= index) {
    if (h + 1 == count || runStart(h + 1) > index) return h;
    if (h + 2 == count || runStart(h + 2) > index) {
      hint_.run.store(h + 1, std::memory_order_relaxed);
      return h + 1;
    }
  }
  std::size_t lo = 0, hi = count;  // last run whose start <= index
  while (hi - lo > 1) {
    std::size_t mid = lo + (hi - lo) / 2;
    if (runStart(mid) <= index) lo = mid; else hi = mid;
  }
  hint_.run.store(lo, std::memory_order_relaxed);
  return lo;
}

void AttributedText::flushStarts(std::size_t upTo) {
  upTo = std::min(upTo, runs_.size());
  if (upTo <= pendingFrom_) return;
  for (std::size_t i = pendingFrom_; i < upTo; ++i) runs_[i].start += static_cast<std::size_t>(pendingDelta_);
  pendingFrom_ = upTo;
  if (pendingFrom_ == runs_.size()) pendingDelta_ = 0;
}

// Runs with an index above runIndex move by delta. The shift is recorded, not
// applied: only the runs between the edit and the pending boundary are touched.
void AttributedText::shiftStartsAfter(std::size_t runIndex, std::ptrdiff_t delta) {
  if (delta == 0) return;
  std::size_t k = runIndex + 1;
  if (k >= runs_.size()) return;
  if (k >= pendingFrom_) {
    flushStarts(k);
    pendingFrom_ = k;
    pendingDelta_ += delta;
  } else {
    for (std::size_t i = k; i < pendingFrom_; ++i) runs_[i].start += static_cast<std::size_t>(delta);
    pendingDelta_ += delta;
  }
}

std::size_t AttributedText::splitAt(std::size_t position) {
  std::size_t i = runIndexAt(position);
  if (runStart(i) == position) return i;
  std::size_t at = i + 1;
  if (pendingFrom_ > i) ++pendingFrom_;  // the new run lies before the stale ones
  std::size_t stored = at >= pendingFrom_ ? position - static_cast<std::size_t>(pendingDelta_) : position;
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(at), StoredRun{stored, runs_[i].style});
  return at;
}

// Coalesces equal neighbours among the runs first-1 .. last+1 in one pass.
void AttributedText::mergeAround(std::size_t first, std::size_t last) {
  if (runs_.empty()) return;
  std::size_t a = first > 0 ? first - 1 : 0;
  std::size_t b = std::min(last + 1, runs_.size() - 1);
  if (a >= b) return;
  flushStarts(b + 1);
  std::size_t w = a;
  for (std::size_t r = a + 1; r <= b; ++r) {
    if (runs_[w].style == runs_[r].style) continue;  // interned: equal means the same index
    ++w;
    if (w != r) runs_[w] = runs_[r];
  }
  eraseRuns(w + 1, b + 1);
}

void AttributedText::eraseRuns(std::size_t first, std::size_t end) {
  if (end <= first) return;
  flushStarts(end);  // the runs behind keep their stale starts and stay behind the boundary
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first), runs_.begin() + static_cast<std::ptrdiff_t>(end));
  pendingFrom_ -= end - first;
  if (pendingFrom_ >= runs_.size()) {
    pendingFrom_ = runs_.size();
    pendingDelta_ = 0;
  }
}

Range AttributedText::clip(Range range) const {
  std::size_t loc = std::min(range.location, chars_.size());
  std::size_t len = std::min(range.length, chars_.size() - loc);
  return {loc, len};
}

// ---- queries ------------------------------------------------------------

const Attributes& AttributedText::attributesAtIndex(std::size_t index, Range* effectiveRange,
                                                    Range rangeLimit) const {
  if (index >= chars_.size())
    throw PlatformException("NSRangeException", u"attributesAtIndex: index out of bounds");
  std::size_t i = runIndexAt(index);
  if (effectiveRange) {
    std::size_t lo = std::max(runStart(i), rangeLimit.location);
    std::size_t hi = std::min(runEnd(i), rangeLimit.location + std::min(rangeLimit.length, chars_.size()));
    *effectiveRange = {lo, hi > lo ? hi - lo : 0};
  }
  return attributesOfRun(i);
}

const AttributeValue* AttributedText::attribute(std::string_view name, std::size_t index, Range* effectiveRange,
                                                Range rangeLimit) const {
  if (index >= chars_.size())
    throw PlatformException("NSRangeException", u"attribute:atIndex: index out of bounds");
  std::size_t i = runIndexAt(index);
  const AttributeValue* value = attributesOfRun(i).find(name);
  if (effectiveRange) {
    Range limit = clip(rangeLimit);
    auto same = [&](std::size_t j) {
      if (runs_[j].style == runs_[i].style) return true;
      const AttributeValue* v = attributesOfRun(j).find(name);
      return v == value || (v && value && *v == *value);
    };
    std::size_t first = i, last = i;
    while (first > 0 && runStart(first) > limit.location && same(first - 1)) --first;
    while (last + 1 < runs_.size() && runEnd(last) < limit.end() && same(last + 1)) ++last;
    std::size_t lo = std::max(runStart(first), limit.location);
    std::size_t hi = std::min(runEnd(last), limit.end());
    *effectiveRange = {lo, hi > lo ? hi - lo : 0};
  }
  return value;
}

AttributedText::Run AttributedText::run(std::size_t i) const {
  std::size_t s = runStart(i);
  return {{s, runEnd(i) - s}, table_->styles[runs_[i].style].get()};
}

bool AttributedText::containsAttachments() const {
  if (!table_) return false;
  std::vector<bool> has(table_->styles.size());
  for (std::size_t i = 0; i < has.size(); ++i) has[i] = table_->styles[i]->contains(NSAttachmentAttributeName);
  return std::any_of(runs_.begin(), runs_.end(), [&](const StoredRun& r) { return has[r.style]; });
}

bool operator==(const AttributedText& a, const AttributedText& b) {
  if (a.chars_ != b.chars_ || a.runs_.size() != b.runs_.size()) return false;
  for (std::size_t i = 0; i < a.runs_.size(); ++i) {
    if (a.runStart(i) != b.runStart(i)) return false;
    if (a.table_ == b.table_) {
      if (a.runs_[i].style != b.runs_[i].style) return false;
    } else if (const Attributes *x = &a.attributesOfRun(i), *y = &b.attributesOfRun(i); x != y && !(*x == *y)) {
      return false;
    }
  }
  return true;
}

// ---- attribute edits ----------------------------------------------------

std::pair<std::size_t, std::size_t> AttributedText::isolate(Range range) {
  std::size_t first = range.location == 0 ? 0 : splitAt(range.location);
  std::size_t end = range.end() < chars_.size() ? splitAt(range.end()) : runs_.size();
  return {first, end};
}

void AttributedText::setStyle(std::uint32_t style, Range range) {
  range = clip(range);
  if (range.length == 0) return;
  auto [first, end] = isolate(range);
  runs_[first].style = style;
  eraseRuns(first + 1, end);
  mergeAround(first, first);
}

void AttributedText::setAttributes(const Attributes& attributes, Range range) {
  if (clip(range).length == 0) return;
  ownTable();
  setStyle(intern(attributes), range);
  compactIfSparse();
}

// `change(style)` gives the new style of the runs in `range` that have
// `style`; it is asked once per distinct style, as a range of many runs
// usually repeats a few.
template <class Change>
void AttributedText::changeEachRun(Range range, Change&& change) {
  range = clip(range);
  if (range.length == 0) return;
  ownTable();
  auto [first, end] = isolate(range);
  constexpr std::size_t kRemembered = 16;
  std::pair<std::uint32_t, std::uint32_t> seen[kRemembered];
  std::size_t seenCount = 0;
  for (std::size_t i = first; i < end; ++i) {
    const std::uint32_t old = runs_[i].style;
    std::size_t k = 0;
    while (k < seenCount && seen[k].first != old) ++k;
    if (k < seenCount) {
      runs_[i].style = seen[k].second;
      continue;
    }
    runs_[i].style = change(old);
    if (seenCount < kRemembered) seen[seenCount++] = {old, runs_[i].style};
  }
  mergeAround(first, end - 1);
  compactIfSparse();
}

void AttributedText::addAttribute(std::string_view name, const AttributeValue& value, Range range) {
  changeEachRun(range, [&](std::uint32_t style) {
    const Attributes& old = styleAt(style);
    if (const AttributeValue* v = old.find(name); v && *v == value) return style;
    Attributes changed = old;
    changed.set(name, value);
    return intern(changed);
  });
}

void AttributedText::removeAttribute(std::string_view name, Range range) {
  changeEachRun(range, [&](std::uint32_t style) {
    const Attributes& old = styleAt(style);
    if (!old.contains(name)) return style;
    Attributes changed = old;
    changed.remove(name);
    return intern(changed);
  });
}

void AttributedText::fixAttributesInRange(Range range) {
  range = clip(range);
  std::size_t pos = range.location;
  while (pos < range.end()) {
    Range run;
    const AttributeValue* attachment = attribute(NSAttachmentAttributeName, pos, &run, range);
    std::size_t stop = run.end();
    if (attachment) {
      // Strip the attachment from every stretch of characters that is not U+FFFC.
      std::size_t p = run.location;
      while (p < stop) {
        if (chars_[p] == u'\uFFFC') { ++p; continue; }
        std::size_t q = p;
        while (q < stop && chars_[q] != u'\uFFFC') ++q;
        removeAttribute(NSAttachmentAttributeName, {p, q - p});
        p = q;
      }
    }
    pos = stop;
  }
}

// ---- character edits ----------------------------------------------------

void AttributedText::replaceCharactersInRange(Range range, std::u16string_view with) {
  range = clip(range);
  if (range.length == 0 && with.empty()) return;
  const std::size_t oldLength = chars_.size();
  const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(with.size()) - static_cast<std::ptrdiff_t>(range.length);

  if (runs_.empty()) {  // empty text: the new characters get no attributes
    chars_.assign(with);
    table_.reset();
    runs_.push_back({0, intern(Attributes{})});
    pendingFrom_ = 0;
    pendingDelta_ = 0;
    return;
  }

  if (range.length == 0) {
    // Pure insertion: the run the inherited attributes come from grows.
    std::size_t i = range.location > 0 ? runIndexAt(range.location - 1) : 0;
    chars_.insert(range.location, with);
    shiftStartsAfter(i, delta);
    return;
  }

  std::size_t first = range.location == 0 ? 0 : splitAt(range.location);
  std::size_t end = range.end() < oldLength ? splitAt(range.end()) : runs_.size();
  chars_.replace(range.location, range.length, with);
  if (!with.empty()) {
    // The first replaced run carries the new characters with its attributes.
    eraseRuns(first + 1, end);
    shiftStartsAfter(first, delta);
    mergeAround(first, first);
    return;
  }

  // Pure deletion.
  eraseRuns(first, end);
  if (runs_.empty()) {
    pendingFrom_ = 0;
    pendingDelta_ = 0;
    table_.reset();
    return;
  }
  if (first > 0) shiftStartsAfter(first - 1, delta);
  else {
    // The run that now comes first starts at 0.
    flushStarts(1);
    runs_[0].start = 0;
    shiftStartsAfter(0, delta);
  }
  mergeAround(first > 0 ? first - 1 : 0, first < runs_.size() ? first : runs_.size() - 1);
  compactIfSparse();
}

void AttributedText::replaceCharactersInRange(Range range, const AttributedText& with) {
  if (&with == this) {
    const AttributedText copy = with;
    replaceCharactersInRange(range, copy);
    return;
  }
  range = clip(range);
  replaceCharactersInRange(range, std::u16string_view(with.chars_));
  StyleMap styleOf(*this, with);
  for (std::size_t i = 0; i < with.runs_.size(); ++i) {
    std::size_t s = with.runStart(i);
    setStyle(styleOf(with.runs_[i].style), {range.location + s, with.runEnd(i) - s});
  }
  compactIfSparse();
}

void AttributedText::append(std::u16string_view s, const Attributes& attributes) {
  if (s.empty()) return;
  ownTable();
  appendStyle(s, intern(attributes));
}

void AttributedText::appendWithRunAttributes(std::u16string_view s, const AttributedText& source, std::size_t run) {
  if (s.empty()) return;
  const std::uint32_t theirs = source.runs_.at(run).style;
  if (runs_.empty()) table_ = source.table_;  // no run here names a style yet
  if (table_ == source.table_) {
    appendStyle(s, theirs);
    return;
  }
  ownTable();
  appendStyle(s, intern(source.styleAt(theirs), &source.table_->styles[theirs]));
}

void AttributedText::appendStyle(std::u16string_view s, std::uint32_t style) {
  std::size_t start = chars_.size();
  chars_.append(s);
  if (!runs_.empty() && runs_.back().style == style) return;
  flushStarts(runs_.size());
  runs_.push_back({start, style});
  pendingFrom_ = runs_.size();
  pendingDelta_ = 0;
}

void AttributedText::appendAttributedString(const AttributedText& other) {
  if (other.chars_.empty()) return;
  if (&other == this) {
    const AttributedText copy = other;
    appendAttributedString(copy);
    return;
  }
  if (chars_.empty()) {
    // Nothing to join with: take the runs and share the table.
    chars_ = other.chars_;
    runs_ = other.runs_;
    table_ = other.table_;
    pendingFrom_ = other.pendingFrom_;
    pendingDelta_ = other.pendingDelta_;
    return;
  }
  flushStarts(runs_.size());
  pendingFrom_ = runs_.size();
  pendingDelta_ = 0;
  std::size_t base = chars_.size();
  chars_.append(other.chars_);
  StyleMap styleOf(*this, other);
  for (std::size_t i = 0; i < other.runs_.size(); ++i) {
    const std::uint32_t style = styleOf(other.runs_[i].style);
    if (runs_.back().style == style) continue;
    runs_.push_back({base + other.runStart(i), style});
  }
  pendingFrom_ = runs_.size();
}

AttributedText AttributedText::attributedSubstringFromRange(Range range) const {
  range = clip(range);
  AttributedText out;
  if (range.length == 0) return out;
  out.chars_.assign(chars_, range.location, range.length);
  const std::size_t first = runIndexAt(range.location);
  const std::size_t last = runIndexAt(range.end() - 1);
  out.runs_.reserve(last - first + 1);
  for (std::size_t i = first; i <= last; ++i) {
    std::size_t s = std::max(runStart(i), range.location);
    out.runs_.push_back({s - range.location, runs_[i].style});
  }
  out.pendingFrom_ = out.runs_.size();
  out.table_ = table_;  // dropped to the piece's own dictionaries once it stores a new one
  return out;
}

}  // namespace quillora
