// SPDX-License-Identifier: Apache-2.0
// A compiled search for one target text, reused over many searches.
//
//   SubstringSearcher find(u"abcd", upperCharsTable());   // ignoring case
//   for (std::size_t at = find.find(text, 0); at != kNotFound; at = find.find(text, at + find.length()))
//     ...
//
// Units are compared one by one, through a conversion table when one is
// given (both sides are mapped: upperCharsTable ignores case as
// findCharacter does, lowerCharsTable as the lower-case comparisons do).
//
// Cost: a search is linear in the searched part of the text, O(n + m) for a
// target of m units, whatever the text and target. It scans sixteen
// positions a step for the target's first and last unit (with their case
// variants), compares only where both fit, and when those compares cost more
// than the scan itself (a text like "aaaa..." against "aa...ab") goes on by
// Knuth-Morris-Pratt from where it is (bench/searching_bench.cc).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/range.h"
#include "quillora/text/unit_scan.h"

namespace quillora {

// A target prepared once for searches in many texts, exactly or through a folding table.
class QUILLORA_API SubstringSearcher {
 public:
  // `fold`: null for an exact search, else a 65,536-entry conversion table
  // that both the target and the text pass through. The target is copied.
  explicit SubstringSearcher(std::u16string_view target, const char16_t* fold = nullptr);

  // The target's length in units.
  [[nodiscard]] std::size_t length() const { return target_.size(); }

  // The first position at or after `from` where the target occurs inside
  // text[0, end), with end = min(`end`, text.size()); kNotFound when there
  // is none, the target is empty or the text too short.
  [[nodiscard]] std::size_t find(std::u16string_view text, std::size_t from, std::size_t end = kNotFound) const;

  // The last position p >= `from` with the occurrence at p inside text[0, end).
  [[nodiscard]] std::size_t findLast(std::u16string_view text, std::size_t from, std::size_t end = kNotFound) const;

 private:
  [[nodiscard]] char16_t unit(char16_t c) const { return fold_ ? fold_[c] : c; }
  [[nodiscard]] bool matchesAt(const char16_t* p) const;
  [[nodiscard]] std::size_t findByKmp(const char16_t* text, std::size_t from, std::size_t end) const;
  [[nodiscard]] std::size_t findLastByKmp(const char16_t* text, std::size_t from, std::size_t end) const;

  std::u16string target_;  // mapped through fold_
  const char16_t* fold_;
  UnitChoice first_, last_;  // the text units that map to the first and the last target unit
  bool vectorScan_ = false;  // both choices fit a UnitChoice
  // Failure functions, built the first time a search needs them.
  mutable std::vector<std::uint32_t> forwardFailure_, backwardFailure_;
};

}  // namespace quillora
