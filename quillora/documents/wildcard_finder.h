// SPDX-License-Identifier: Apache-2.0
// Finding the words that match wildcard patterns: the wildcard finder of
// highlighting.
//
//   std::vector<std::u16string> patterns{u"tid*", u"p?er"};
//   WildcardFinder finder(patterns, /*comparison=*/1, /*minimumCharacters=*/3);   // 1: ignore case
//   Range hit = finder.find(text.data(), text.size(), {0, text.size()});
//
// Rules:
// - The text is cut into words at the word separators, with the number rule
//   (separator_sets.h); a hit is a whole word, never part of one. A pattern
//   holding a separator (a blank, say) thus matches no word.
// - Patterns are Unix wildcards (wildcard.h: '*', '?' and classes), matched
//   against each word whole. A pattern without a literal unit ("*", "?"),
//   or a malformed one, matches nothing.
// - `comparison` picks the table of unicharTableForWildcardComparison: bit 1
//   ignores case, bit 2 diacritics; 0 compares units as they are.
// - Words shorter than `minimumCharacters` units are passed over (0 counts
//   as 1).
// - The hit is the first matching word that lies inside the range. Words
//   are those of the whole text: the ends of the range are no word ends, so
//   a word cut by either end is never a hit.
// - A pattern matches a word exactly when isLikeUnixWildcard (through the
//   table) says so; a class without an item is a unit like any other class
//   ("[]" matches no unit, "[^]" every unit).
//
// Cost: the patterns are converted and analysed once; a search visits each
// unit once to find the words and matches each word against the patterns
// with wildcard.h's matcher (a length test or a linear search for the
// common kinds).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/range.h"

namespace quillora {

// Finds the words that match any of a set of wildcard patterns, by the rules above.
class QUILLORA_API WildcardFinder {
 public:
  // A finder for `patterns`, compared through the table `comparison` picks, passing over words shorter than `minimumCharacters` units; the patterns are analysed here, once.
  WildcardFinder(std::span<const std::u16string> patterns, unsigned comparison, std::size_t minimumCharacters);

  // The first matching word inside `range` of units[0, length); {kNotFound,
  // 0} when there is none.
  [[nodiscard]] Range find(const char16_t* units, std::size_t length, Range range) const;

  // Whether there are no patterns to search for, so that nothing can be found.
  [[nodiscard]] bool empty() const { return patterns_.empty(); }

 private:
  struct Pattern {
    std::u16string units;  // normalised and converted
    unsigned kind;
    Range core;
    std::size_t minimum, maximum;  // text lengths it can match
  };

  std::vector<Pattern> patterns_;
  const char16_t* table_;
  std::size_t minimum_;
};

// One search: the first word in `range` that matches any pattern.
[[nodiscard]] QUILLORA_API Range rangeOfNextWildcard(std::span<const std::u16string> patterns, const char16_t* units,
                                        std::size_t length, Range range, unsigned comparison,
                                        std::size_t minimumCharacters);

}  // namespace quillora
