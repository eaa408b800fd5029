// SPDX-License-Identifier: Apache-2.0
// The summariser on generated prose from 256 KB to 16 MB: the time per byte
// should stay flat (the graph is capped), and 1 MB should take well under a
// second.
//
//   quillora_bench --benchmark_filter='Summarize'
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "quillora/collections/summaries.h"

namespace {

// Paragraphs of 3 to 7 sentences of 6 to 24 words, drawn from 4,000 made-up
// words with a Zipf-like skew, so that a few words are everywhere and most
// are rare, as in real text.
std::u16string makeProse(std::size_t bytes) {
  std::mt19937 rng(9);
  std::vector<std::u16string> words;
  for (int i = 0; i < 4000; ++i) {
    std::u16string w;
    for (int k = 0, n = 2 + i % 7; k < n; ++k) w += static_cast<char16_t>(u'a' + (i * 7 + k * 13) % 26);
    words.push_back(std::move(w));
  }
  std::uniform_real_distribution<double> u(0, 1);
  auto word = [&]() -> const std::u16string& {
    return words[static_cast<std::size_t>(std::pow(u(rng), 3) * words.size()) % words.size()];
  };
  std::u16string text;
  while (text.size() * 2 < bytes) {
    for (int s = 3 + static_cast<int>(rng() % 5); s > 0; --s) {
      std::u16string sentence = word();
      sentence[0] = static_cast<char16_t>(sentence[0] - 32);
      for (int w = 5 + static_cast<int>(rng() % 19); w > 0; --w) sentence += u' ' + word();
      text += sentence + u". ";
    }
    text += u"\n\n";
  }
  return text;
}

void BM_SummarizeInSentences(benchmark::State& state) {
  const std::u16string text = makeProse(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(quillora::summarizeInSentences(text, 10));
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SummarizeInSentences)
    ->RangeMultiplier(4)
    ->Range(256 << 10, 16 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_SummarizeInParagraphs(benchmark::State& state) {
  const std::u16string text = makeProse(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(quillora::summarizeInParagraphs(text, 3));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SummarizeInParagraphs)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
