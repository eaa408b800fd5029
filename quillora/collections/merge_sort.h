// SPDX-License-Identifier: Apache-2.0
// A stable merge sort for comparisons that come from callers.
//
//   std::vector<std::uint32_t> order(n);
//   std::iota(order.begin(), order.end(), 0u);
//   mergeSortOrder(order, [&](std::uint32_t a, std::uint32_t b) { return lines[a] < lines[b]; });
//   mergeSort(names, [](const auto& x, const auto& y) { return x.size() < y.size(); });
//
// The standard library's sorts trust their comparison: one that answers
// differently for the same pair (a random one, or one reading a changing
// value) lets their unguarded inner loops run past the range and corrupt the
// heap. Here every step stays inside the range whatever `less` answers: the
// runs are sorted by insertion with the start of the run as a bound, and the
// merges only ever take the next element of one of two runs. So any
// comparison leaves some permutation of the input, and a strict weak order
// leaves the stable sorted one.
//
// Only positions are sorted: `mergeSort` sorts the positions of the elements
// and moves each element once at the end, so a comparison that throws leaves
// the elements as they were. O(n log n) calls of `less` and O(n) extra
// memory (the positions and one buffer of them; in mergeSort, also one
// buffer of elements).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace quillora {

namespace merge_sort_internal {

// Runs of this many positions are sorted by insertion before the merges.
inline constexpr std::size_t kRun = 8;

// Sorts the run [lo, hi) of `a` by insertion; j never passes lo.
template <class Index, class Less>
void insertionSort(Index* a, std::size_t lo, std::size_t hi, Less& less) {
  for (std::size_t i = lo + 1; i < hi; ++i) {
    const Index x = a[i];
    std::size_t j = i;
    while (j > lo && less(x, a[j - 1])) {
      a[j] = a[j - 1];
      --j;
    }
    a[j] = x;
  }
}

// Merges the neighbouring runs from[lo, mid) and from[mid, hi) into to[lo, hi);
// on a tie the left run's element comes first.
template <class Index, class Less>
void merge(const Index* from, Index* to, std::size_t lo, std::size_t mid, std::size_t hi, Less& less) {
  std::size_t i = lo, j = mid, k = lo;
  // Runs already in order are copied without comparing every element.
  if (mid < hi && mid > lo && !less(from[mid], from[mid - 1])) {
    std::copy(from + lo, from + hi, to + lo);
    return;
  }
  while (i < mid && j < hi) to[k++] = less(from[j], from[i]) ? from[j++] : from[i++];
  while (i < mid) to[k++] = from[i++];
  while (j < hi) to[k++] = from[j++];
}

}  // namespace merge_sort_internal

// Sorts `order` (positions or any small copyable values) by `less(a, b)`,
// true when a sorts before b; stable for a strict weak order, a permutation
// of `order` for any comparison.
template <class Index, class Less>
  requires std::is_trivially_copyable_v<Index>
void mergeSortOrder(std::span<Index> order, Less less) {
  using namespace merge_sort_internal;
  const std::size_t n = order.size();
  if (n < 2) return;
  Index* a = order.data();
  for (std::size_t lo = 0; lo < n; lo += kRun) insertionSort(a, lo, std::min(n, lo + kRun), less);
  if (n <= kRun) return;
  std::vector<Index> buffer(n);
  Index* from = a;
  Index* to = buffer.data();
  for (std::size_t width = kRun; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(n, lo + width);
      const std::size_t hi = std::min(n, lo + 2 * width);
      merge(from, to, lo, mid, hi, less);
    }
    std::swap(from, to);
  }
  if (from != a) std::copy(from, from + n, a);
}
template <class Index, class Less>
  requires std::is_trivially_copyable_v<Index>
void mergeSortOrder(std::vector<Index>& order, Less less) {
  mergeSortOrder(std::span<Index>(order), std::move(less));
}

// Sorts [first, last) by `less(x, y)` on the elements, as mergeSortOrder.
template <std::random_access_iterator It, class Less>
void mergeSort(It first, It last, Less less) {
  using T = std::iter_value_t<It>;
  const auto n = static_cast<std::size_t>(last - first);
  if (n < 2) return;
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  mergeSortOrder(order, [&](std::size_t x, std::size_t y) {
    return static_cast<bool>(less(std::as_const(first[static_cast<std::ptrdiff_t>(x)]),
                                  std::as_const(first[static_cast<std::ptrdiff_t>(y)])));
  });
  std::vector<T> sorted;
  sorted.reserve(n);
  for (const std::size_t i : order) sorted.push_back(std::move(first[static_cast<std::ptrdiff_t>(i)]));
  std::move(sorted.begin(), sorted.end(), first);
}

}  // namespace quillora
