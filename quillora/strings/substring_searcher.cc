// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/substring_searcher.h"

#include <algorithm>
#include <cstring>

#include "quillora/text/character_search.h"

namespace quillora {

namespace {

// Knuth-Morris-Pratt failure function of `pattern` read forwards (`step` 1)
// or backwards (`step` -1): entry k is the length of the longest proper
// border of the first k + 1 units in that reading.
std::vector<std::uint32_t> failureFunction(std::u16string_view pattern, bool backwards) {
  const std::size_t m = pattern.size();
  auto at = [&](std::size_t k) { return backwards ? pattern[m - 1 - k] : pattern[k]; };
  std::vector<std::uint32_t> fail(m, 0);
  std::uint32_t border = 0;
  for (std::size_t k = 1; k < m; ++k) {
    while (border > 0 && at(k) != at(border)) border = fail[border - 1];
    if (at(k) == at(border)) ++border;
    fail[k] = border;
  }
  return fail;
}

// Verification may cost this much beyond twice the units scanned before the
// search changes to KMP: enough that ordinary text never changes.
constexpr std::size_t kVerifySlack = 4096;

}  // namespace

SubstringSearcher::SubstringSearcher(std::u16string_view target, const char16_t* fold)
    : target_(target), fold_(fold) {
  if (fold_) {
    for (char16_t& c : target_) c = fold_[c];
  }
  if (target_.empty()) return;
  if (fold_) {
    vectorScan_ = unitsMappingTo(fold_, target_.front(), first_) && unitsMappingTo(fold_, target_.back(), last_);
  } else {
    first_ = UnitChoice::of(target_.front());
    last_ = UnitChoice::of(target_.back());
    vectorScan_ = true;
  }
}

bool SubstringSearcher::matchesAt(const char16_t* p) const {
  const std::size_t m = target_.size();
  if (!fold_) return std::memcmp(p, target_.data(), m * sizeof(char16_t)) == 0;
  for (std::size_t k = 0; k < m; ++k)
    if (fold_[p[k]] != target_[k]) return false;
  return true;
}

std::size_t SubstringSearcher::findByKmp(const char16_t* text, std::size_t from, std::size_t end) const {
  if (forwardFailure_.empty()) forwardFailure_ = failureFunction(target_, false);
  const std::size_t m = target_.size();
  std::size_t j = 0;
  for (std::size_t i = from; i < end; ++i) {
    const char16_t c = unit(text[i]);
    while (j > 0 && c != target_[j]) j = forwardFailure_[j - 1];
    if (c == target_[j] && ++j == m) return i + 1 - m;
  }
  return kNotFound;
}

std::size_t SubstringSearcher::findLastByKmp(const char16_t* text, std::size_t from, std::size_t end) const {
  if (backwardFailure_.empty()) backwardFailure_ = failureFunction(target_, true);
  const std::size_t m = target_.size();
  std::size_t j = 0;
  for (std::size_t i = end; i > from; --i) {
    const char16_t c = unit(text[i - 1]);
    while (j > 0 && c != target_[m - 1 - j]) j = backwardFailure_[j - 1];
    if (c == target_[m - 1 - j] && ++j == m) return i - 1;
  }
  return kNotFound;
}

std::size_t SubstringSearcher::find(std::u16string_view text, std::size_t from, std::size_t end) const {
  const std::size_t n = std::min(end, text.size());
  const std::size_t m = target_.size();
  if (m == 0 || from > n || n - from < m) return kNotFound;
  const char16_t* t = text.data();
  if (!vectorScan_) return findByKmp(t, from, n);
  if (m == 1) {
    const std::size_t at = findUnitIn(t, from, n, first_);
    return at == n ? kNotFound : at;
  }
  const std::size_t starts = n - m + 1;  // candidate starts lie in [from, starts)
  std::size_t s = from;
#if defined(__SSE2__)
  const unit_scan_internal::ChoiceVectors firstUnits(first_), lastUnits(last_);
  std::size_t work = 0;
  for (; s + 16 <= starts; s += 16) {
    // Two bits a lane: a start where both the first and the last unit fit.
    unsigned bits = firstUnits.mask16(t + s) & lastUnits.mask16(t + s + m - 1);
    while (bits != 0) {
      const std::size_t at = s + (static_cast<unsigned>(__builtin_ctz(bits)) >> 1);
      if (matchesAt(t + at)) return at;
      work += m;
      bits &= bits - 1;  // the lane's two bits are the lowest set
      bits &= bits - 1;
    }
    if (work > 2 * (s - from) + kVerifySlack) return findByKmp(t, s + 16, n);
  }
#endif
  for (; s < starts; ++s) {
    if (first_.contains(t[s]) && last_.contains(t[s + m - 1]) && matchesAt(t + s)) return s;
  }
  return kNotFound;
}

std::size_t SubstringSearcher::findLast(std::u16string_view text, std::size_t from, std::size_t end) const {
  const std::size_t n = std::min(end, text.size());
  const std::size_t m = target_.size();
  if (m == 0 || from > n || n - from < m) return kNotFound;
  const char16_t* t = text.data();
  if (!vectorScan_) return findLastByKmp(t, from, n);
  if (m == 1) {
    const std::size_t at = findLastUnitIn(t, from, n, first_);
    return at == n ? kNotFound : at;
  }
  std::size_t starts = n - m + 1;  // candidate starts below this are still to look at
#if defined(__SSE2__)
  const unit_scan_internal::ChoiceVectors firstUnits(first_), lastUnits(last_);
  std::size_t work = 0;
  for (; starts >= from + 16; starts -= 16) {
    const std::size_t base = starts - 16;
    unsigned bits = firstUnits.mask16(t + base) & lastUnits.mask16(t + base + m - 1);
    while (bits != 0) {
      const unsigned lane = (31u - static_cast<unsigned>(__builtin_clz(bits))) >> 1;
      if (matchesAt(t + base + lane)) return base + lane;
      work += m;
      bits &= ~(3u << (2 * lane));
    }
    // Starts below `base` remain: occurrences that end before base + m - 1.
    if (work > 2 * (n - base) + kVerifySlack) return findLastByKmp(t, from, base + m - 1);
  }
#endif
  for (; starts > from; --starts) {
    const std::size_t s = starts - 1;
    if (first_.contains(t[s]) && last_.contains(t[s + m - 1]) && matchesAt(t + s)) return s;
  }
  return kNotFound;
}

}  // namespace quillora
