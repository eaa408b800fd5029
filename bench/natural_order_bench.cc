// SPDX-License-Identifier: Apache-2.0
// Natural order of file names in memory: our key sort against ICU's
// collator with numeric collation (its fastest form: one sort key per name,
// sorted bytewise) and against a comparison sort by naturalOrderBefore, on
// the same names. The whole-process comparison with `sort -V` is
// bench/compare_natural_sort.sh.
#include <benchmark/benchmark.h>
#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "quillora/files/natural_order.h"
#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

// A folder's worth of names, in the forms of bench/compare_natural_sort.sh,
// shuffled: camera numbers, dated photos, scans, tracks, versions.
const std::vector<std::u16string>& folderNames(std::size_t n) {
  // The list is built on the first call and kept for the whole process, so the later benchmarks
  // don't pay for it. The loops give 400,000 + 100,000 + 201,600 + 100,000 + 99,000 + 100,000 =
  // 1,000,600 names, just enough for the largest argument of 1,000,000.
  static std::vector<std::u16string>* names = [] {
    auto* v = new std::vector<std::u16string>;
    // Every pattern below must fit in 64 bytes with its terminator, as snprintf cuts off longer
    // text silently. The longest form, as in "IMG_2024-12-28_599.jpg", takes 22 characters.
    char b[64];
    for (int i = 1; i <= 400000; ++i) std::snprintf(b, sizeof b, "IMG_%d.jpg", i), v->push_back(utf16FromUtf8(b));
    for (int i = 0; i < 100000; ++i) std::snprintf(b, sizeof b, "DSC%05d.JPG", i), v->push_back(utf16FromUtf8(b));
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 28; ++d)
        for (int k = 0; k < 600; ++k)
          std::snprintf(b, sizeof b, "IMG_2024-%02d-%02d_%03d.jpg", m, d, k), v->push_back(utf16FromUtf8(b));
    for (int i = 1; i <= 20000; ++i)
      for (int j = 1; j <= 5; ++j) std::snprintf(b, sizeof b, "Scan %d (%d).pdf", i, j), v->push_back(utf16FromUtf8(b));
    for (int t = 1; t < 100; ++t)
      for (int i = 1; i <= 1000; ++i)
        std::snprintf(b, sizeof b, "track%02d - Part %d.mp3", t, i), v->push_back(utf16FromUtf8(b));
    for (int i = 1; i <= 1000; ++i)
      for (int j = 0; j < 100; ++j) std::snprintf(b, sizeof b, "report-v%d.%d.txt", i, j), v->push_back(utf16FromUtf8(b));
    // Shuffling before the cut makes a short prefix a mixture of all the forms; unshuffled, the
    // first 1000 names would all be IMG_1 to IMG_1000. The fixed seed gives every benchmark of the
    // same size the same names in the same order.
    std::shuffle(v->begin(), v->end(), std::mt19937(14));
    return v;
  }();
  // One buffer serves all callers: the next call overwrites it, so a returned reference, and any
  // views of its strings, must not be used after that.
  static std::vector<std::u16string> cut;
  // A request beyond the full list is clamped, while the benchmarks count state.range(0) items, so
  // arguments must stay within 1,000,600 for the rates to hold.
  cut.assign(names->begin(), names->begin() + static_cast<std::ptrdiff_t>(std::min(n, names->size())));
  return cut;
}

void BM_SortByLastPathComponent(benchmark::State& state) {
  const std::vector<std::u16string>& names = folderNames(static_cast<std::size_t>(state.range(0)));
  const std::vector<std::u16string_view> views(names.begin(), names.end());
  for (auto _ : state) {
    // The sort works in place, so each iteration starts from a fresh copy of the shuffled views.
    // The copy is timed, but it moves only pointers and lengths, not the text.
    std::vector<std::u16string_view> v = views;
    sortByLastPathComponent(v, NaturalOrder::CaseInsensitive);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortByLastPathComponent)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ComparisonSortNaturalOrderBefore(benchmark::State& state) {
  const std::vector<std::u16string>& names = folderNames(static_cast<std::size_t>(state.range(0)));
  const std::vector<std::u16string_view> views(names.begin(), names.end());
  for (auto _ : state) {
    std::vector<std::u16string_view> v = views;
    std::sort(v.begin(), v.end(), [](std::u16string_view a, std::u16string_view b) {
      return naturalOrderBefore(a, b, NaturalOrder::CaseInsensitive);
    });
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ComparisonSortNaturalOrderBefore)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// ICU at secondary strength (case ignored) with numeric collation: sort keys
// made once per name, then sorted by memcmp.
void BM_IcuNumericCollationSortKeys(benchmark::State& state) {
  const std::vector<std::u16string>& names = folderNames(static_cast<std::size_t>(state.range(0)));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), status));
  collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  collator->setStrength(icu::Collator::SECONDARY);
  if (U_FAILURE(status)) {
    state.SkipWithError("no collator");
    return;
  }
  for (auto _ : state) {
    std::string keys;
    // Offsets rather than pointers, because keys may reallocate as it grows.
    std::vector<std::pair<std::size_t, std::size_t>> spans;  // offset, length
    spans.reserve(names.size());
    std::vector<uint8_t> key(256);
    for (const std::u16string& n : names) {
      // This constructor aliases the name's units without copying them, so that making the string
      // adds little to the cost of the key.
      const icu::UnicodeString s(false, n.data(), static_cast<int32_t>(n.size()));
      int32_t length = collator->getSortKey(s, key.data(), static_cast<int32_t>(key.size()));
      // getSortKey returns the length the key needs even when the buffer is too small. For a key
      // of 300 bytes the first call returns 300, the buffer grows from 256 to 300 and the second
      // call fills it; the larger buffer then serves the remaining names.
      if (length > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<std::size_t>(length));
        length = collator->getSortKey(s, key.data(), length);
      }
      spans.emplace_back(keys.size(), static_cast<std::size_t>(length));
      keys.append(reinterpret_cast<const char*>(key.data()), static_cast<std::size_t>(length));
    }
    std::vector<std::uint32_t> order(names.size());
    // The sort moves 4-byte indexes into spans, leaving the keys where they are.
    for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
    const char* base = keys.data();
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      const auto& x = spans[a];
      const auto& y = spans[b];
      const int c = std::memcmp(base + x.first, base + y.first, std::min(x.second, y.second));
      // If the common length is equal, the shorter key goes first. Names with identical keys, such
      // as two differing only in case, compare as equivalent, and std::sort may leave them in
      // either order.
      return c != 0 ? c < 0 : x.second < y.second;
    });
    benchmark::DoNotOptimize(order.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IcuNumericCollationSortKeys)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// ICU comparing two names at a time, as a comparison sort would call it.
void BM_IcuNumericCollationCompare(benchmark::State& state) {
  const std::vector<std::u16string>& names = folderNames(static_cast<std::size_t>(state.range(0)));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), status));
  collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  collator->setStrength(icu::Collator::SECONDARY);
  for (auto _ : state) {
    std::vector<std::u16string_view> v(names.begin(), names.end());
    std::sort(v.begin(), v.end(), [&](std::u16string_view a, std::u16string_view b) {
      // A fresh status for each call, since ICU functions do nothing once handed a failed one.
      UErrorCode e = U_ZERO_ERROR;
      return collator->compare(a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()),
                               e) == UCOL_LESS;
    });
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The larger size here is 100,000, not 1,000,000, so compare items per second with the other
// benchmarks, not times.
BENCHMARK(BM_IcuNumericCollationCompare)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora
