// SPDX-License-Identifier: Apache-2.0
#include "quillora/documents/wildcard_finder.h"

#include <algorithm>

#include "quillora/separation/separator_sets.h"
#include "quillora/separation/wildcard.h"

namespace quillora {

WildcardFinder::WildcardFinder(std::span<const std::u16string> patterns, unsigned comparison,
                               std::size_t minimumCharacters)
    : minimum_(std::max<std::size_t>(minimumCharacters, 1)) {
  initWildcardTables();
  table_ = unicharTableForWildcardComparison(comparison);
  for (const std::u16string& source : patterns) {
    Pattern p{source, 0, {0, 0}, 0, 0};
    char16_t* begin = p.units.data();
    char16_t* end = begin + p.units.size();
    prepareWildcardUsingUnicharTable(begin, end, table_);
    p.kind = optimizeWildcard(begin, end, &p.core, 1);
    if (p.kind == kWildcardUnusable) continue;
    // optimizeWildcard writes the normalised pattern from the start; the
    // core leaves out a trailing '*' for these kinds.
    const bool trailingStar =
        p.kind == kWildcardBeginsWith || p.kind == kWildcardContains || p.kind == kWildcardClassesBeginWith;
    p.units.resize(p.core.end() + (trailingStar ? 1 : 0));
    p.minimum = minWildcardLen(p.units.data(), p.units.data() + p.units.size());
    p.maximum = maxWildcardLen(p.units.data(), p.units.data() + p.units.size());
    patterns_.push_back(std::move(p));
  }
}

Range WildcardFinder::find(const char16_t* units, std::size_t length, Range range) const {
  const Range none{kNotFound, 0};
  if (units == nullptr || patterns_.empty() || range.location >= length) return none;
  const std::size_t end = std::min(range.end(), length);
  const std::uint8_t* separators = defaultWordSeparators();
  std::size_t p = range.location;
  while (p < end) {
    while (p < end && isSeparatorAt(units, length, p, separators)) ++p;
    const std::size_t start = p;
    while (p < end && !isSeparatorAt(units, length, p, separators)) ++p;
    const std::size_t n = p - start;
    if (n < minimum_) continue;
    for (const Pattern& pattern : patterns_) {
      if (n < pattern.minimum || n > pattern.maximum) continue;
      if (stringMatchesOptimizedWildcard(units + start, units + p, pattern.units.data(), pattern.kind, pattern.core,
                                         table_))
        return {start, n};
    }
  }
  return none;
}

Range rangeOfNextWildcard(std::span<const std::u16string> patterns, const char16_t* units, std::size_t length,
                          Range range, unsigned comparison, std::size_t minimumCharacters) {
  return WildcardFinder(patterns, comparison, minimumCharacters).find(units, length, range);
}

}  // namespace quillora
