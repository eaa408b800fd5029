// SPDX-License-Identifier: Apache-2.0
// ROT13: the blocked loop that GCC vectorises at -O2 against the plain loop.
#include <benchmark/benchmark.h>

#include <string>

#include "quillora/text/rotation.h"

namespace quillora {
namespace {

std::u16string sampleText(std::size_t n) {
  std::u16string s;
  const std::u16string_view line = u"The quick brown fox jumps over the lazy dog, \u00E9t\u00E9 again.\n";
  while (s.size() < n) s += line;
  s.resize(n);
  return s;
}

// The same rule as a plain loop over n: the reference the blocked form must beat.
[[gnu::noinline]] void rotate13Plain(std::u16string& text) {
  for (char16_t& c : text) {
    const auto index = static_cast<char16_t>((c | 0x20) - u'a');
    if (index < 26) c = static_cast<char16_t>(index < 13 ? c + 13 : c - 13);
  }
}

void BM_Rotate13(benchmark::State& state) {
  std::u16string s = sampleText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    rotate13(s);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_Rotate13)->Arg(1 << 20);

void BM_Rotate13PlainLoop(benchmark::State& state) {
  std::u16string s = sampleText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    rotate13Plain(s);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_Rotate13PlainLoop)->Arg(1 << 20);

}  // namespace
}  // namespace quillora
