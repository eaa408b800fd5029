// Skipping over code units that lie in one range, sixteen at a time.
//
//   // The next unit that may be a TAB or a feed: all of [0x20, 0x2027] is neither.
//   std::size_t i = skipUnitsInRange(text.data(), 0, text.size(), 0x20, 0x2027);
//
// The tab and collapsing loops spend their time walking over ordinary units
// between the few that matter; a range that holds no unit of interest lets
// them skip those with two compares per sixteen units. Callers test the unit
// found with the exact predicate: it may still be an ordinary one.
#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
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

}  // namespace quillora
