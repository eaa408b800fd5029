// SPDX-License-Identifier: Apache-2.0
// minimumCoverOfPaths: the sorted single pass on lists of paths up to 100,000,
// against the quadratic walk that defines its result (on the sizes where that
// walk finishes).
//
//   quillora_bench --benchmark_filter='MinimumCover'
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "quillora/collections/path_cover.h"
#include "quillora/files/path_text.h"

namespace {

// A tree of paths, in shuffled order, with some repeats and some folders whose
// names extend a sibling's ("/src/a" and "/src/a-b").
std::vector<std::u16string> makePaths(std::size_t n) {
  std::mt19937 rng(3);
  static const std::u16string_view names[] = {u"src", u"lib", u"a", u"a-b", u"docs", u"test", u"x", u"build",
                                              u"include", u"util"};
  std::vector<std::u16string> out;
  out.reserve(n);
  while (out.size() < n) {
    std::u16string p;
    for (std::size_t depth = 1 + rng() % 6; depth > 0; --depth) {
      p += u'/';
      p += names[rng() % std::size(names)];
      if (rng() % 3 == 0) p += static_cast<char16_t>(u'0' + rng() % 10);
    }
    out.push_back(std::move(p));
  }
  return out;
}

void BM_MinimumCoverOfPaths(benchmark::State& state) {
  const auto paths = makePaths(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto v = paths;
    quillora::minimumCoverOfPaths(v);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MinimumCoverOfPaths)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oNLogN);

// The defining walk, for the ratio.
void BM_MinimumCoverQuadraticWalk(benchmark::State& state) {
  const auto paths = makePaths(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto v = paths;
    std::size_t n = v.size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::u16string p = v[i];
      for (std::size_t j = 0; j < n;) {
        if (j != i && quillora::pathIsInDirectory(v[j], p)) {
          v.erase(v.begin() + static_cast<std::ptrdiff_t>(j));
          --n;
          if (j < i) --i;
        } else {
          ++j;
        }
      }
    }
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MinimumCoverQuadraticWalk)->RangeMultiplier(10)->Range(100, 10000);

}  // namespace
