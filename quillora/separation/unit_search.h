// SPDX-License-Identifier: Apache-2.0
// Finding a run of code units inside another in linear time, under a
// mapping of the units (exact, or through a conversion table).
//
//   std::size_t at = findUnits(hay.data(), hay.size(), needle.data(), needle.size());
//   UnitSearcher upper(needle, TableMap{upperCharsTable()});   // prepared once
//   std::size_t again = upper.find(other.data(), other.size());
//
// The search is the two-way algorithm (Crochemore and Perrin, "Two-way
// string-matching", J. ACM 38(3), 1991): a critical factorisation of the
// needle, then a scan that never steps back further than the needle's
// period. It finds the leftmost occurrence with at most 2h unit comparisons
// for a haystack of h units, whatever the input, so "aaa…ab" in "aaa…a"
// costs no more than any other needle. It needs no memory beyond a few
// indices. A needle of one unit is a plain scan.
//
// Both the needle's and the haystack's units go through the map before they
// are compared; the positions found are positions in the haystack.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/range.h"

namespace quillora {

// Units compared as they are.
struct QUILLORA_API IdentityMap {
  // `c` itself.
  [[nodiscard]] constexpr char16_t operator()(char16_t c) const { return c; }
};

// Units through a 65,536-entry conversion table (character_classes.h).
struct QUILLORA_API TableMap {
  // The table, and `c` through it.
  const char16_t* table;
  [[nodiscard]] char16_t operator()(char16_t c) const { return table[c]; }
};

// A needle with its critical factorisation, for searches in many haystacks.
// It keeps a view of the needle, which must outlive it.
template <class Map = IdentityMap>
class UnitSearcher {
 public:
  // A searcher for `needle`, compared through `map`; the needle is viewed, not copied.
  UnitSearcher(std::u16string_view needle, Map map = {}) : needle_(needle), map_(map) { factorize(); }

  // Position of the first occurrence in hay[0, n), or kNotFound. An empty
  // needle, or one longer than the haystack, is never found.
  [[nodiscard]] std::size_t find(const char16_t* hay, std::size_t n) const {
    const std::size_t m = needle_.size();
    if (m == 0 || m > n) return kNotFound;
    if (m == 1) return findOne(hay, n);
    return periodic_ ? findPeriodic(hay, n) : findAperiodic(hay, n);
  }

 private:
  [[nodiscard]] char16_t at(std::size_t i) const { return map_(needle_[i]); }

  // The maximal suffix of the needle under the order (or its reverse) and
  // its period; returns the suffix's start.
  [[nodiscard]] std::size_t maximalSuffix(bool reverse, std::size_t& period) const {
    const std::size_t m = needle_.size();
    std::size_t start = 0;  // start of the best suffix so far
    std::size_t j = 1;      // start of the candidate compared against it
    std::size_t k = 1;      // offset inside the current period
    period = 1;
    while (j + k <= m) {
      const char16_t a = at(j + k - 1);
      const char16_t b = at(start + k - 1);
      if (reverse ? a > b : a < b) {
        j += k;
        k = 1;
        period = j - start;
      } else if (a == b) {
        if (k != period) {
          ++k;
        } else {
          j += period;
          k = 1;
        }
      } else {
        start = j++;
        k = period = 1;
      }
    }
    return start;
  }

  void factorize() {
    const std::size_t m = needle_.size();
    if (m < 2) return;
    std::size_t period = 1;
    std::size_t reversePeriod = 1;
    const std::size_t forward = maximalSuffix(false, period);
    const std::size_t backward = maximalSuffix(true, reversePeriod);
    // The later of the two suffixes gives the critical factorisation.
    if (forward > backward) {
      split_ = forward;
    } else {
      split_ = backward;
      period = reversePeriod;
    }
    // The needle is periodic with that period when its left part repeats
    // at that distance; then a mismatch on the left shifts by the period
    // and the scan remembers how much of the right part is known to match.
    periodic_ = split_ + period <= m;
    for (std::size_t i = 0; periodic_ && i < split_; ++i) periodic_ = at(i) == at(i + period);
    period_ = periodic_ ? period : std::max(split_, m - split_) + 1;
  }

  [[nodiscard]] std::size_t findOne(const char16_t* hay, std::size_t n) const {
    const char16_t c = at(0);
    for (std::size_t i = 0; i < n; ++i) {
      if (map_(hay[i]) == c) return i;
    }
    return kNotFound;
  }

  [[nodiscard]] std::size_t findPeriodic(const char16_t* hay, std::size_t n) const {
    const std::size_t m = needle_.size();
    std::size_t memory = 0;
    for (std::size_t j = 0; j + m <= n;) {
      std::size_t i = std::max(split_, memory);
      while (i < m && at(i) == map_(hay[i + j])) ++i;
      if (i < m) {
        j += i - split_ + 1;
        memory = 0;
        continue;
      }
      // Right part matched; compare the left part down to what is known.
      std::size_t left = split_;
      while (left > memory && at(left - 1) == map_(hay[left - 1 + j])) --left;
      if (left <= memory) return j;
      j += period_;
      memory = m - period_;
    }
    return kNotFound;
  }

  [[nodiscard]] std::size_t findAperiodic(const char16_t* hay, std::size_t n) const {
    const std::size_t m = needle_.size();
    for (std::size_t j = 0; j + m <= n;) {
      std::size_t i = split_;
      while (i < m && at(i) == map_(hay[i + j])) ++i;
      if (i < m) {
        j += i - split_ + 1;
        continue;
      }
      std::size_t left = split_;
      while (left > 0 && at(left - 1) == map_(hay[left - 1 + j])) --left;
      if (left == 0) return j;
      j += period_;
    }
    return kNotFound;
  }

  std::u16string_view needle_;
  Map map_;
  std::size_t split_ = 0;
  std::size_t period_ = 1;
  bool periodic_ = false;
};

// The first occurrence of needle[0, m) in hay[0, n) under `map`; kNotFound
// when the needle is empty, longer than the haystack, or absent.
template <class Map = IdentityMap>
[[nodiscard]] std::size_t findUnits(const char16_t* hay, std::size_t n, const char16_t* needle, std::size_t m,
                                    Map map = {}) {
  if (m == 0 || m > n) return kNotFound;
  return UnitSearcher<Map>(std::u16string_view(needle, m), map).find(hay, n);
}

}  // namespace quillora
