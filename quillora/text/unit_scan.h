// SPDX-License-Identifier: Apache-2.0
// Skipping over code units that lie in one range, sixteen at a time.
//
//   // The next unit that may be a TAB or a feed: all of [0x20, 0x2027] is neither.
//   std::size_t i = skipUnitsInRange(text.data(), 0, text.size(), 0x20, 0x2027);
//
// The tab and collapsing loops spend their time walking over ordinary units
// between the few that matter; a range that holds no unit of interest lets
// them skip those with two compares per sixteen units. Callers test the unit
// found with the exact predicate: it may still be an ordinary one.
//
//   // A letter and its case variants, sought together.
//   UnitChoice c = UnitChoice::of(u'a');
//   c.add(u'A');
//   std::size_t at = findUnitIn(text.data(), 0, text.size(), c);   // n when absent
//
// The searches over a UnitChoice compare sixteen units per step against each
// unit of the choice, so a search ignoring case costs a compare or two more
// than an exact one, not a table load per unit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>

#include "quillora/platform/base/export.h"
#endif

namespace quillora {

// Index of the first unit at or after `i` that lies outside [lo, hi]; `n`
// when there is none.
[[nodiscard]] inline std::size_t skipUnitsInRange(const char16_t* text, std::size_t i, std::size_t n, char16_t lo,
                                                  char16_t hi) {
#if defined(__SSE2__)
  // Unsigned u - lo <= hi - lo, as a signed compare after flipping the top bit.
  const __m128i base = _mm_set1_epi16(static_cast<short>(lo));
  const __m128i top = _mm_set1_epi16(static_cast<short>((hi - lo) ^ 0x8000));
  const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8));
    const __m128i outA = _mm_cmpgt_epi16(_mm_xor_si128(_mm_sub_epi16(a, base), flip), top);
    const __m128i outB = _mm_cmpgt_epi16(_mm_xor_si128(_mm_sub_epi16(b, base), flip), top);
    const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(outA)) |
                          (static_cast<unsigned>(_mm_movemask_epi8(outB)) << 16);
    if (bits != 0) return i + (static_cast<unsigned>(__builtin_ctz(bits)) >> 1);
  }
#endif
  while (i < n && static_cast<char16_t>(text[i] - lo) <= static_cast<char16_t>(hi - lo)) ++i;
  return i;
}

// One to four units, any of which a search accepts.
struct QUILLORA_API UnitChoice {
  // The most units a choice holds, the units and how many of them are in use.
  static constexpr int kCapacity = 4;
  char16_t units[kCapacity] = {};
  int count = 0;

  // The choice of the one unit `c`.
  [[nodiscard]] static constexpr UnitChoice of(char16_t c) {
    UnitChoice choice;
    choice.units[0] = c;
    choice.count = 1;
    return choice;
  }
  // Adds `c` unless it is there already; false when the choice is full.
  constexpr bool add(char16_t c) {
    if (contains(c)) return true;
    if (count == kCapacity) return false;
    units[count++] = c;
    return true;
  }
  [[nodiscard]] constexpr bool contains(char16_t c) const {
    for (int k = 0; k < count; ++k)
      if (units[k] == c) return true;
    return false;
  }
};

namespace unit_scan_internal {

#if defined(__SSE2__)
// The lanes of `v` that hold a unit of the choice, as a byte mask (two bits a
// lane). Unused slots repeat the first unit, so every slot can be compared.
struct QUILLORA_API ChoiceVectors {
  __m128i unit[UnitChoice::kCapacity];
  int count;
  explicit ChoiceVectors(const UnitChoice& c) : count(c.count) {
    for (int k = 0; k < UnitChoice::kCapacity; ++k)
      unit[k] = _mm_set1_epi16(static_cast<short>(k < c.count ? c.units[k] : c.units[0]));
  }
  [[nodiscard]] __m128i matches(__m128i v) const {
    __m128i m = _mm_cmpeq_epi16(v, unit[0]);
    if (count > 1) {
      m = _mm_or_si128(m, _mm_cmpeq_epi16(v, unit[1]));
      m = _mm_or_si128(m, _mm_or_si128(_mm_cmpeq_epi16(v, unit[2]), _mm_cmpeq_epi16(v, unit[3])));
    }
    return m;
  }
  // Bits 2k and 2k+1 set for each of the sixteen units at p that matches.
  [[nodiscard]] unsigned mask16(const char16_t* p) const {
    const __m128i a = matches(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    const __m128i b = matches(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)));
    return static_cast<unsigned>(_mm_movemask_epi8(a)) | (static_cast<unsigned>(_mm_movemask_epi8(b)) << 16);
  }
};
#endif

}  // namespace unit_scan_internal

// Index of the first unit in [i, n) that is in `choice`; `n` when there is none.
[[nodiscard]] inline std::size_t findUnitIn(const char16_t* text, std::size_t i, std::size_t n,
                                            const UnitChoice& choice) {
#if defined(__SSE2__)
  const unit_scan_internal::ChoiceVectors v(choice);
  for (; i + 16 <= n; i += 16) {
    if (const unsigned bits = v.mask16(text + i)) return i + (static_cast<unsigned>(__builtin_ctz(bits)) >> 1);
  }
#endif
  for (; i < n; ++i)
    if (choice.contains(text[i])) return i;
  return n;
}

// Index of the last unit in [lo, hi) that is in `choice`; `hi` when there is none.
[[nodiscard]] inline std::size_t findLastUnitIn(const char16_t* text, std::size_t lo, std::size_t hi,
                                                const UnitChoice& choice) {
  std::size_t i = hi;
#if defined(__SSE2__)
  const unit_scan_internal::ChoiceVectors v(choice);
  for (; i >= lo + 16; i -= 16) {
    if (const unsigned bits = v.mask16(text + i - 16))
      return i - 16 + ((31u - static_cast<unsigned>(__builtin_clz(bits))) >> 1);
  }
#endif
  while (i > lo) {
    --i;
    if (choice.contains(text[i])) return i;
  }
  return hi;
}

// How many units in [i, n) are in `choice`.
[[nodiscard]] inline std::size_t countUnitsIn(const char16_t* text, std::size_t i, std::size_t n,
                                              const UnitChoice& choice) {
  std::size_t count = 0;
#if defined(__SSE2__)
  // A match compares as -1 in its lane: subtracting the compare results
  // counts eight lanes at once. A lane gains at most 2 a step; the counters
  // are folded into `count` before they could pass 32,767, since the fold
  // reads them as signed.
  const unit_scan_internal::ChoiceVectors v(choice);
  while (i + 16 <= n) {
    const std::size_t steps = std::min<std::size_t>((n - i) / 16, 16383);
    __m128i lanes = _mm_setzero_si128();
    for (std::size_t s = 0; s < steps; ++s, i += 16) {
      lanes = _mm_sub_epi16(lanes, v.matches(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i))));
      lanes = _mm_sub_epi16(lanes, v.matches(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8))));
    }
    // Widen the eight 16-bit counters to 32 bits and add them up.
    const __m128i pairs = _mm_madd_epi16(lanes, _mm_set1_epi16(1));
    alignas(16) std::uint32_t sums[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), pairs);
    count += std::size_t{sums[0]} + sums[1] + sums[2] + sums[3];
  }
#endif
  for (; i < n; ++i) count += choice.contains(text[i]) ? 1 : 0;
  return count;
}

}  // namespace quillora
