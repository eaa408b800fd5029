// SPDX-License-Identifier: Apache-2.0
// Word splitting over 100 MB of prose in memory. Targets: the word count at
// 1 GB/s or more, and within 1.5x of a bare pass that only looks every unit
// up in the bitmap (the floor for any splitter that honours the set).
//
//   quillora_bench --benchmark_filter='Words|Bitmap|Components'
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/separation/word_separation.h"

namespace {

// Words of 1 to 12 letters, mostly ASCII with some Latin-1, Greek and CJK,
// separated by a blank or by punctuation and a blank, numbers with decimal
// points among them, lines of about 70 units.
std::u16string makeProse(std::size_t units) {
  std::mt19937 rng(17);
  const std::u16string_view letters = u"etaoinshrdlucmfwypvbgkjqxzETAOINS\u00E9\u00FC\u00DF\u03B1\u4E2D";
  const std::u16string_view punctuation = u".,;:!?";
  std::u16string text;
  text.reserve(units + 64);
  std::size_t column = 0;
  while (text.size() < units) {
    const unsigned kind = rng() % 20;
    if (kind == 0) {
      text += u"3.14";
    } else {
      for (unsigned n = 1 + rng() % 12; n > 0; --n) text.push_back(letters[rng() % (kind < 12 ? 26 : letters.size())]);
    }
    if (rng() % 8 == 0) text.push_back(punctuation[rng() % punctuation.size()]);
    column += 8;
    if (column > 70) {
      text.push_back(u'\n');
      column = 0;
    } else {
      text.push_back(u' ');
    }
  }
  return text;
}

const std::u16string& prose100MB() {
  static const std::u16string text = makeProse(50u << 20);  // 50 Mi units = 100 MiB
  return text;
}

void setBytes(benchmark::State& state, const std::u16string& text) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
}

void BM_NumberOfWordsUsingDefaultSeparation(benchmark::State& state) {
  const std::u16string& text = prose100MB();
  for (auto _ : state) benchmark::DoNotOptimize(quillora::numberOfWordsUsingDefaultSeparation(text));
  setBytes(state, text);
}
BENCHMARK(BM_NumberOfWordsUsingDefaultSeparation)->Unit(benchmark::kMillisecond);

// The floor: one bitmap look-up per unit and a sum, nothing else.
void BM_BitmapPassFloor(benchmark::State& state) {
  const std::u16string& text = prose100MB();
  const std::uint8_t* separators = quillora::defaultWordSeparators();
  for (auto _ : state) {
    std::size_t members = 0;
    for (char16_t c : text) members += (separators[c >> 3] >> (c & 7)) & 1u;
    benchmark::DoNotOptimize(members);
  }
  setBytes(state, text);
}
BENCHMARK(BM_BitmapPassFloor)->Unit(benchmark::kMillisecond);

void BM_WordRanges(benchmark::State& state) {
  const std::u16string& text = prose100MB();
  std::vector<quillora::Range> ranges(text.size() / 2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        quillora::wordsOfCharacters(text.data(), text.size(), nullptr, false, 1, false, ranges.data()));
  }
  setBytes(state, text);
}
BENCHMARK(BM_WordRanges)->Unit(benchmark::kMillisecond);

void BM_NumberOfWordsMinimum3(benchmark::State& state) {
  const std::u16string& text = prose100MB();
  for (auto _ : state) benchmark::DoNotOptimize(quillora::numberOfWordsUsingDefaultSeparation(text, 3));
  setBytes(state, text);
}
BENCHMARK(BM_NumberOfWordsMinimum3)->Unit(benchmark::kMillisecond);

void BM_NumberOfComponents(benchmark::State& state) {
  const std::u16string& text = prose100MB();
  for (auto _ : state) benchmark::DoNotOptimize(quillora::numberOfComponentsUsingSeparators(text, nullptr));
  setBytes(state, text);
}
BENCHMARK(BM_NumberOfComponents)->Unit(benchmark::kMillisecond);

// The list form on 10 MB: one allocation for the list, one per word longer
// than the string's inline capacity (tests/separation pins the count).
void BM_WordsUsingDefaultSeparation(benchmark::State& state) {
  static const std::u16string text = makeProse(5u << 20);
  for (auto _ : state) {
    auto words = quillora::wordsUsingDefaultSeparation(text);
    benchmark::DoNotOptimize(words->data());
  }
  setBytes(state, text);
}
BENCHMARK(BM_WordsUsingDefaultSeparation)->Unit(benchmark::kMillisecond);

}  // namespace
