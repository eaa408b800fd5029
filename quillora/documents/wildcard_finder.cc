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
    const std::u16string converted = p.units;
    p.kind = optimizeWildcard(begin, end, &p.core, 1);
    if (p.kind == kWildcardUnusable) continue;
    if (converted.find(u'[') != std::u16string::npos) {
      // A pattern with classes goes to the matcher as it was: normalising
      // classes, or counting them from '[' to ']', can change what they
      // match ("[]" matches no unit but is taken out, "[^]" matches every
      // unit, "[-]a-" is one class that runs to the end).
      p.units = converted;
      p.kind = kWildcardClassesAndStars;
      p.core = {0, p.units.size()};
      p.minimum = 0;
      p.maximum = kNotFound;
      patterns_.push_back(std::move(p));
      continue;
    }
    // optimizeWildcard writes the normalised pattern from the start; the
    // core leaves out a trailing '*' for these kinds.
    const bool trailingStar = p.kind == kWildcardBeginsWith || p.kind == kWildcardContains;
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
  // Words are those of the whole text: one that began before the range is
  // passed over, and one that runs past its end is no hit.
  std::size_t p = range.location;
  if (p > 0 && !isSeparatorAt(units, length, p - 1, separators))
    while (p < end && !isSeparatorAt(units, length, p, separators)) ++p;
  while (p < end) {
    while (p < end && isSeparatorAt(units, length, p, separators)) ++p;
    if (p == end) break;
    const std::size_t start = p;
    while (p < length && !isSeparatorAt(units, length, p, separators)) ++p;
    if (p > end) break;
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
