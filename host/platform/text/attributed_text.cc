/*
 * Holds styled text as one UTF-16 string plus a list of runs, each storing only its start and a
 * shared, immutable attribute dictionary; a run ends where the next begins. Edits follow one
 * pattern: clip the range, split runs at its two edges, change, erase or shift the runs between,
 * then merge equal neighbours again. Starts from pendingFrom_ on are stale by pendingDelta_, so
 * positions are read through runStart, and code that stores or moves raw starts first flushes or
 * allows for the delta. The mutable character view forwards its edits here, so characters and runs
 * change together.
 */
#include "host/platform/text/attributed_text.h"

#include <algorithm>

#include "host/platform/text/exception.h"
#include "host/platform/text/utf.h"

namespace quillora {

namespace {

// Runs often share one dictionary, so the pointer test usually spares the comparison by value.
// Both pointers must be non-null.
bool sameAttributes(const Attributes* a, const Attributes* b) { return a == b || *a == *b; }

}  // namespace

// ---- MutableCharacterView ------------------------------------------------

std::size_t MutableCharacterView::length() const { return text_->length(); }
// An index past the end throws std::out_of_range from at(), not the PlatformException the
// attribute queries raise.
char16_t MutableCharacterView::characterAtIndex(std::size_t i) const { return text_->string().at(i); }
// The view points into the text's own characters, so an edit can leave it dangling.
std::u16string_view MutableCharacterView::view() const { return text_->string(); }
void MutableCharacterView::replaceCharactersInRange(Range range, std::u16string_view with) {
  text_->replaceCharactersInRange(range, with);
}
void MutableCharacterView::appendString(std::u16string_view s) {
  text_->replaceCharactersInRange({text_->length(), 0}, s);
}
void MutableCharacterView::setString(std::u16string_view s) {
  // Replacing everything keeps the attributes of the first character. An empty string removes all
  // runs, so text set afterwards starts without attributes.
  text_->replaceCharactersInRange({0, text_->length()}, s);
}

// ---- AttributedText: run bookkeeping ---------------------------------------

const AttributedText::AttributesRef& AttributedText::emptyAttributes() {
  static const AttributesRef empty = std::make_shared<const Attributes>();
  return empty;
}

AttributedText::AttributedText(std::u16string text, Attributes attributes) : chars_(std::move(text)) {
  // For empty text the attributes are dropped, because a run may exist only where there are
  // characters.
  if (!chars_.empty()) runs_.push_back({0, std::make_shared<const Attributes>(std::move(attributes))});
}

std::size_t AttributedText::runStart(std::size_t i) const {
  // A negative delta turned into std::size_t still adds up correctly, since unsigned arithmetic
  // wraps.
  return runs_[i].start + static_cast<std::size_t>(i >= pendingFrom_ ? pendingDelta_ : 0);
}

std::size_t AttributedText::runEnd(std::size_t i) const {
  return i + 1 < runs_.size() ? runStart(i + 1) : chars_.size();
}

// Expects at least one run. Run 0 starts at 0, so lo is a valid answer from the outset, and an
// index at or past the end gives the last run. The search goes through runStart, so it works while
// some starts are stale.
std::size_t AttributedText::runIndexAt(std::size_t index) const {
  std::size_t lo = 0, hi = runs_.size();  // last run whose start <= index
  while (hi - lo > 1) {
    std::size_t mid = lo + (hi - lo) / 2;
    if (runStart(mid) <= index) lo = mid; else hi = mid;
  }
  return lo;
}

// Makes the starts before upTo real and moves the boundary there. The delta stays in force for the
// runs behind it.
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
  // Flushing to k first makes one delta enough for all runs behind. With starts 0, 4, 8, 12,
  // growing run 0 by 2 leaves runs 1 to 3 stale by 2; growing run 2 by 3 then stores 6 and 10 for
  // runs 1 and 2 and leaves run 3 stale by 5, so it reads as 17.
  if (k >= pendingFrom_) {
    flushStarts(k);
    pendingFrom_ = k;
    pendingDelta_ += delta;
  } else {
    // Here the edit lies before the boundary: runs up to it have real starts and are moved
    // directly, while the stale ones take the shift through the delta.
    for (std::size_t i = k; i < pendingFrom_; ++i) runs_[i].start += static_cast<std::size_t>(delta);
    pendingDelta_ += delta;
  }
}

std::size_t AttributedText::splitAt(std::size_t position) {
  std::size_t i = runIndexAt(position);
  if (runStart(i) == position) return i;
  std::size_t at = i + 1;
  if (pendingFrom_ > i) ++pendingFrom_;  // the new run lies before the stale ones
  // A run inserted among stale ones must be stored stale too. With a delta of 2, a split at 12
  // stores 10, which runStart reads back as 12.
  std::size_t stored = at >= pendingFrom_ ? position - static_cast<std::size_t>(pendingDelta_) : position;
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(at), StoredRun{stored, runs_[i].attributes});
  return at;
}

// Coalesces equal neighbours among the runs first-1 .. last+1 in one pass.
void AttributedText::mergeAround(std::size_t first, std::size_t last) {
  if (runs_.empty()) return;
  std::size_t a = first > 0 ? first - 1 : 0;
  std::size_t b = std::min(last + 1, runs_.size() - 1);
  if (a >= b) return;
  // Entries change index below, possibly across the boundary, so their starts must be real first.
  flushStarts(b + 1);
  // w is the last run kept and r the one examined. An equal run is skipped, and the kept run then
  // reaches to the next start: A at 0, A at 3, B at 5 becomes A at 0, B at 5.
  std::size_t w = a;
  for (std::size_t r = a + 1; r <= b; ++r) {
    if (sameAttributes(runs_[w].attributes.get(), runs_[r].attributes.get())) continue;
    ++w;
    if (w != r) runs_[w] = std::move(runs_[r]);
  }
  eraseRuns(w + 1, b + 1);
}

void AttributedText::eraseRuns(std::size_t first, std::size_t end) {
  if (end <= first) return;
  flushStarts(end);  // the runs behind keep their stale starts and stay behind the boundary
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first), runs_.begin() + static_cast<std::ptrdiff_t>(end));
  // The flush put the boundary at or behind end, so the subtraction cannot underflow and the same
  // runs stay stale.
  pendingFrom_ -= end - first;
  if (pendingFrom_ >= runs_.size()) {
    pendingFrom_ = runs_.size();
    pendingDelta_ = 0;
  }
}

// The length is limited by what remains after the location, so no sum can overflow when the length
// is kNotFound. In a text of 5, {3, kNotFound} becomes {3, 2}.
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
    // One run is enough here, because neighbouring runs never hold equal attributes.
    std::size_t lo = std::max(runStart(i), rangeLimit.location);
    std::size_t hi = std::min(runEnd(i), rangeLimit.location + std::min(rangeLimit.length, chars_.size()));
    *effectiveRange = {lo, hi > lo ? hi - lo : 0};
  }
  return *runs_[i].attributes;
}

const AttributeValue* AttributedText::attribute(std::string_view name, std::size_t index, Range* effectiveRange,
                                                Range rangeLimit) const {
  if (index >= chars_.size())
    throw PlatformException("NSRangeException", u"attribute:atIndex: index out of bounds");
  std::size_t i = runIndexAt(index);
  const AttributeValue* value = runs_[i].attributes->find(name);
  if (effectiveRange) {
    Range limit = clip(rangeLimit);
    // Neighbouring runs may differ in other attributes and still agree on this one, so the range
    // can span several runs. Absence counts as a value too: two runs without the attribute match.
    auto same = [&](std::size_t j) {
      const AttributeValue* v = runs_[j].attributes->find(name);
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
  // The attributes pointer is borrowed from the run, and an edit of the text can invalidate it.
  return {{s, runEnd(i) - s}, runs_[i].attributes.get()};
}

bool AttributedText::containsAttachments() const {
  // Looks at the attributes alone, so an attachment set on ordinary characters counts until
  // fixAttributesInRange strips it.
  return std::any_of(runs_.begin(), runs_.end(),
                     [](const StoredRun& r) { return r.attributes->contains(NSAttachmentAttributeName); });
}

bool operator==(const AttributedText& a, const AttributedText& b) {
  if (a.chars_ != b.chars_ || a.runs_.size() != b.runs_.size()) return false;
  for (std::size_t i = 0; i < a.runs_.size(); ++i) {
    // Starts are compared as runStart gives them, since equal texts may have different shifts
    // pending. Matching runs pairwise is enough only because runs are kept maximal.
    if (a.runStart(i) != b.runStart(i) || !sameAttributes(a.runs_[i].attributes.get(), b.runs_[i].attributes.get()))
      return false;
  }
  return true;
}

// ---- attribute edits ----------------------------------------------------

void AttributedText::setAttributesRef(const AttributesRef& attributes, Range range) {
  range = clip(range);
  if (range.length == 0) return;
  // The location is split before the end: the later split inserts behind first, so first stays a
  // valid index. The edges of the text skip splitAt, which needs a position strictly inside.
  std::size_t first = range.location == 0 ? 0 : splitAt(range.location);
  std::size_t end = range.end() < chars_.size() ? splitAt(range.end()) : runs_.size();
  runs_[first].attributes = attributes;
  eraseRuns(first + 1, end);
  // Besides joining equal neighbours, this undoes a split that turned out to change nothing.
  mergeAround(first, first);
}

void AttributedText::setAttributes(const Attributes& attributes, Range range) {
  setAttributesRef(std::make_shared<const Attributes>(attributes), range);
}

void AttributedText::addAttribute(std::string_view name, const AttributeValue& value, Range range) {
  range = clip(range);
  if (range.length == 0) return;
  std::size_t first = range.location == 0 ? 0 : splitAt(range.location);
  std::size_t end = range.end() < chars_.size() ? splitAt(range.end()) : runs_.size();
  for (std::size_t i = first; i < end; ++i) {
    const AttributeValue* old = runs_[i].attributes->find(name);
    if (old && *old == value) continue;
    // Dictionaries are shared between runs and between texts, so the change is made on a copy;
    // editing in place would restyle other characters.
    auto changed = std::make_shared<Attributes>(*runs_[i].attributes);
    changed->set(name, value);
    runs_[i].attributes = std::move(changed);
  }
  mergeAround(first, end - 1);
}

void AttributedText::removeAttribute(std::string_view name, Range range) {
  range = clip(range);
  if (range.length == 0) return;
  std::size_t first = range.location == 0 ? 0 : splitAt(range.location);
  std::size_t end = range.end() < chars_.size() ? splitAt(range.end()) : runs_.size();
  for (std::size_t i = first; i < end; ++i) {
    // Runs without the attribute keep their shared dictionary, and no copy is made.
    if (!runs_[i].attributes->contains(name)) continue;
    auto changed = std::make_shared<Attributes>(*runs_[i].attributes);
    changed->remove(name);
    runs_[i].attributes = std::move(changed);
  }
  mergeAround(first, end - 1);
}

void AttributedText::fixAttributesInRange(Range range) {
  range = clip(range);
  std::size_t pos = range.location;
  while (pos < range.end()) {
    Range run;
    // The pointer is only tested for null before the removals below, which may free what it points
    // to.
    const AttributeValue* attachment = attribute(NSAttachmentAttributeName, pos, &run, range);
    std::size_t stop = run.end();
    if (attachment) {
      // Strip the attachment from every stretch of characters that is not U+FFFC.
      std::size_t p = run.location;
      while (p < stop) {
        if (chars_[p] == u'\uFFFC') { ++p; continue; }
        std::size_t q = p;
        while (q < stop && chars_[q] != u'\uFFFC') ++q;
        // Removal can split and merge runs but never moves characters, so p, q and stop stay
        // valid.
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
    runs_.push_back({0, emptyAttributes()});
    pendingFrom_ = 0;
    pendingDelta_ = 0;
    return;
  }

  if (range.length == 0) {
    // Pure insertion: the run the inherited attributes come from grows.
    std::size_t i = range.location > 0 ? runIndexAt(range.location - 1) : 0;
    // No merge follows an insertion, as no run disappears or changes attributes. With runs at 0
    // and 3, two characters inserted at 3 extend run 0, and run 1 moves to 5.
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
    // With runs at 0, 4 and 8, replacing {4, 4} by one character gives a delta of -3, and the last
    // run moves to 5.
    shiftStartsAfter(first, delta);
    mergeAround(first, first);
    return;
  }

  // Pure deletion.
  eraseRuns(first, end);
  if (runs_.empty()) {
    pendingFrom_ = 0;
    pendingDelta_ = 0;
    return;
  }
  if (first > 0) shiftStartsAfter(first - 1, delta);
  else {
    // The run that now comes first starts at 0.
    flushStarts(1);
    runs_[0].start = 0;
    shiftStartsAfter(0, delta);
  }
  // The deletion made runs first - 1 and first neighbours, and they may be equal. When the tail
  // was deleted, first is past the last run and is pulled back.
  mergeAround(first > 0 ? first - 1 : 0, first < runs_.size() ? first : runs_.size() - 1);
}

void AttributedText::replaceCharactersInRange(Range range, const AttributedText& with) {
  // The location is reused after the edit, so it must be clipped against the old length: 9 in a
  // text of 4 means 4.
  range = clip(range);
  replaceCharactersInRange(range, std::u16string_view(with.chars_));
  for (std::size_t i = 0; i < with.runs_.size(); ++i) {
    std::size_t s = with.runStart(i);
    setAttributesRef(with.runs_[i].attributes, {range.location + s, with.runEnd(i) - s});
  }
}

void AttributedText::append(std::u16string_view s, const Attributes& attributes) {
  if (s.empty()) return;
  if (!runs_.empty() && *runs_.back().attributes == attributes) {
    // The last run ends at the length of the characters, so it grows without any change to the
    // runs.
    chars_.append(s);
    return;
  }
  std::size_t start = chars_.size();
  chars_.append(s);
  // The new run gets a real start, so no stale run may remain before it.
  flushStarts(runs_.size());
  runs_.push_back({start, std::make_shared<const Attributes>(attributes)});
  pendingFrom_ = runs_.size();
  pendingDelta_ = 0;
}

void AttributedText::appendAttributedString(const AttributedText& other) {
  if (other.chars_.empty()) return;
  flushStarts(runs_.size());
  pendingFrom_ = runs_.size();
  pendingDelta_ = 0;
  std::size_t base = chars_.size();
  chars_.append(other.chars_);
  for (std::size_t i = 0; i < other.runs_.size(); ++i) {
    const AttributesRef& a = other.runs_[i].attributes;
    // Only the first run of the other text can match here, as its own neighbours already differ.
    if (!runs_.empty() && sameAttributes(runs_.back().attributes.get(), a.get())) continue;
    runs_.push_back({base + other.runStart(i), a});
  }
  pendingFrom_ = runs_.size();
}

AttributedText AttributedText::attributedSubstringFromRange(Range range) const {
  range = clip(range);
  AttributedText out;
  if (range.length == 0) return out;
  out.chars_.assign(chars_, range.location, range.length);
  for (std::size_t i = runIndexAt(range.location); i < runs_.size() && runStart(i) < range.end(); ++i) {
    std::size_t s = std::max(runStart(i), range.location);
    // Starts are rebased to the new text. From runs at 0, 4 and 8, the range {2, 5} gives runs at
    // 0 and 2.
    out.runs_.push_back({s - range.location, runs_[i].attributes});
  }
  out.pendingFrom_ = out.runs_.size();
  return out;
}

}  // namespace quillora
