// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/layout_manager.h"

#include <algorithm>
#include <utility>

namespace quillora {

namespace {

// Keeps display attributes as a sorted map from run start to a shared, immutable attribute set,
// where a run lasts until the next start. The constructor puts a run at 0, so each position has a
// run at or before it. An edit splits runs at both ends of its range, swaps the sets between them,
// then joins equal neighbours; lookups depend on that joining to report the longest range.
const std::shared_ptr<const Attributes>& noAttributes() {
  static const auto* none = new std::shared_ptr<const Attributes>(std::make_shared<const Attributes>());
  return *none;
}

}  // namespace

LayoutManager::LayoutManager(const AttributedText& textStorage) : text_(&textStorage) {
  runs_.emplace(0, noAttributes());
}

const Attributes& LayoutManager::temporaryAttributesAtCharacterIndex(std::size_t index, Range* effectiveRange) const {
  const std::size_t length = text_->length();
  if (index >= length) {
    if (effectiveRange) *effectiveRange = {length, 0};
    return *noAttributes();
  }
  // The run holding index is the one before the first start greater than index; the run at 0
  // guarantees that it exists.
  auto next = runs_.upper_bound(index);
  auto run = std::prev(next);
  if (effectiveRange) {
    // The last run has no stored end, and a start may lie past the end of a text that has since
    // become shorter, so both are cut at length.
    const std::size_t end = next == runs_.end() ? length : std::min(next->first, length);
    *effectiveRange = {run->first, end - run->first};
  }
  return *run->second;
}

LayoutManager::Runs::iterator LayoutManager::splitAt(std::size_t position) {
  auto next = runs_.upper_bound(position);
  auto run = std::prev(next);
  // A run already starting here is reused; otherwise the new run shares the old set, so splitting
  // alone changes no position's attributes.
  if (run->first == position) return run;
  return runs_.emplace_hint(next, position, run->second);
}

// Joins neighbouring runs with equal attributes among those starting in
// [from, to], and the run after them.
void LayoutManager::coalesce(std::size_t from, std::size_t to) {
  auto it = runs_.lower_bound(from);
  // Steps back one run, since the run before the edit may now equal the first edited one.
  if (it != runs_.begin()) --it;
  while (it != runs_.end()) {
    auto next = std::next(it);
    if (next == runs_.end()) break;
    if (next->second == it->second || *next->second == *it->second) {
      runs_.erase(next);
      // Stays on the same run after a join, because the following one may be equal too.
      continue;
    }
    if (next->first > to) break;
    it = next;
  }
}

template <class Change>
void LayoutManager::change(Range range, Change&& makeAttributes) {
  const std::size_t length = text_->length();
  if (range.location >= length || range.length == 0) return;
  const std::size_t end = std::min(range.end(), length);
  auto first = splitAt(range.location);
  // Inserting into a map keeps first valid. With 8 characters and range {4, 4}, the splits leave
  // starts 0, 4 and 8, and only the run at 4 is changed.
  auto last = splitAt(end);
  // Neighbouring runs often share one attribute set; merge over it once.
  const Attributes* lastSource = nullptr;
  AttributesRef lastResult;
  for (auto it = first; it != last; ++it) {
    if (it->second.get() != lastSource) {
      lastSource = it->second.get();
      lastResult = makeAttributes(it->second);
    }
    it->second = lastResult;
  }
  coalesce(range.location, end);
}

void LayoutManager::addTemporaryAttributes(const Attributes& attributes, Range range) {
  if (attributes.empty()) return;
  change(range, [&](const AttributesRef& old) {
    auto merged = std::make_shared<Attributes>(*old);
    for (const auto& [name, value] : attributes) merged->set(name, value);
    return AttributesRef(std::move(merged));
  });
}

void LayoutManager::setTemporaryAttributes(const Attributes& attributes, Range range) {
  AttributesRef shared = attributes.empty() ? noAttributes() : std::make_shared<const Attributes>(attributes);
  change(range, [&](const AttributesRef&) { return shared; });
}

void LayoutManager::addTemporaryAttribute(std::string_view name, const AttributeValue& value, Range range) {
  Attributes one;
  one.set(name, value);
  addTemporaryAttributes(one, range);
}

void LayoutManager::removeTemporaryAttribute(std::string_view name, Range range) {
  change(range, [&](const AttributesRef& old) {
    // Returning the same pointer avoids a copy where the name is absent.
    if (!old->contains(name)) return old;
    auto less = std::make_shared<Attributes>(*old);
    less->remove(name);
    return AttributesRef(std::move(less));
  });
}

Attributes LayoutManager::drawingAttributesAtIndex(std::size_t index, Range* effectiveRange) const {
  if (index >= text_->length()) {
    if (effectiveRange) *effectiveRange = {text_->length(), 0};
    return {};
  }
  Range own;
  Attributes result = text_->attributesAtIndex(index, &own);
  Range marked;
  for (const auto& [name, value] : temporaryAttributesAtCharacterIndex(index, &marked)) result.set(name, value);
  if (effectiveRange) {
    // The overlap of both ranges: {0, 8} and {4, 4} give {4, 4}.
    const std::size_t start = std::max(own.location, marked.location);
    const std::size_t end = std::min(own.end(), marked.end());
    *effectiveRange = {start, end - start};
  }
  return result;
}

}  // namespace quillora
