// SPDX-License-Identifier: Apache-2.0
// The transformations of the line services on large texts, apart from the
// process around them (bench/compare_lines.sh times whole processes).
//
//   quillora_bench --benchmark_filter='Statistics|SortedLines|TrimLines|ReplaceLineEndings'
//
// BM_SortedLinesPairwise sorts by a comparison that is not a collation, as
// a caller's would be: positions by the merge sort, pairwise calls.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "quillora/services/line_ending_services.h"
#include "quillora/services/sort_services.h"
#include "quillora/services/statistics_service.h"
#include "quillora/services/trim_services.h"

namespace {

// Lines of 2 to 14 words from a small vocabulary with some non-ASCII words,
// so that many lines share their first words, as sorted lists often do.
std::u16string makeLines(std::size_t count, std::u16string_view ending, bool pad, bool asciiOnly = false) {
  static const std::u16string_view words[] = {
      u"the", u"quick", u"brown", u"fox", u"jumps", u"over", u"lazy", u"dog", u"again", u"and", u"caf\u00E9",
      u"\u00FCber", u"stra\u00DFe", u"alpha", u"beta", u"Gamma", u"delta", u"Epsilon", u"zeta", u"eta", u"theta",
      u"iota", u"kappa", u"lambda", u"mu", u"nu", u"xi", u"omicron", u"pi", u"rho", u"sigma", u"tau"};
  // The fixed seed gives the same text for the same arguments, so runs can be compared.
  std::mt19937 rng(11);
  // The non-ASCII words are the 11th to 13th.
  std::uniform_int_distribution<std::size_t> word(0, std::size(words) - 1), length(2, 14), blanks(0, 3);
  // Draws again until the word is ASCII, which leaves the other 29 of the 32 words equally likely.
  // The bounds 10 and 12 are positions in the table and have to move with it.
  const auto pickWord = [&] {
    std::size_t w = word(rng);
    while (asciiOnly && w >= 10 && w <= 12) w = word(rng);
    return w;
  };
  std::u16string text;
  for (std::size_t i = 0; i < count; ++i) {
    // Padding is 0 to 3 spaces in front and 0 to 3 tabs behind, so about a quarter of the padded
    // lines have nothing to trim on the right.
    if (pad) text.append(blanks(rng), u' ');
    for (std::size_t w = length(rng); w > 0; --w) {
      text += words[pickWord()];
      if (w > 1) text += u' ';
    }
    if (pad) text.append(blanks(rng), u'\t');
    // The last line gets its ending too; a count of 0 gives an empty text.
    text += ending;
  }
  return text;
}

void setBytes(benchmark::State& state, const std::u16string& text) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
}

void BM_Statistics(benchmark::State& state) {
  // Static, because the library may call this function several times while it settles the number
  // of iterations; the text is built once and outside the timed loop.
  static const std::u16string text = makeLines(1'000'000, u"\n", false);
  for (auto _ : state) benchmark::DoNotOptimize(quillora::textStatistics(text));
  setBytes(state, text);
}
BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond);

void BM_StatisticsAscii(benchmark::State& state) {
  static const std::u16string text = makeLines(1'000'000, u"\n", false, true);
  for (auto _ : state) benchmark::DoNotOptimize(quillora::textStatistics(text));
  setBytes(state, text);
}
BENCHMARK(BM_StatisticsAscii)->Unit(benchmark::kMillisecond);

void BM_SortedLines(benchmark::State& state) {
  static const std::u16string text = makeLines(1'000'000, u"\n", false);
  for (auto _ : state)
    benchmark::DoNotOptimize(quillora::sortedLines(text, quillora::sortLocalizedCaseInsensitiveAscending));
  setBytes(state, text);
}
// Rates come from elapsed time, not from the CPU time of the main thread, which would leave out
// work done on other threads.
BENCHMARK(BM_SortedLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// A comparison of the caller's, which the merge sort calls pairwise.
void BM_SortedLinesPairwise(benchmark::State& state) {
  static const std::u16string text = makeLines(1'000'000, u"\n", false);
  for (auto _ : state) benchmark::DoNotOptimize(quillora::sortedLines(text, quillora::sortCaseInsensitiveAscending));
  setBytes(state, text);
}
BENCHMARK(BM_SortedLinesPairwise)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TrimRightLines(benchmark::State& state) {
  static const std::u16string source = makeLines(1'000'000, u"\n", true);
  std::u16string text;
  for (auto _ : state) {
    // The trimming changes the text in place, so each iteration needs a fresh copy; without it,
    // every pass after the first would find nothing left to trim. The copy is kept out of the
    // time.
    state.PauseTiming();
    text = source;
    state.ResumeTiming();
    quillora::trimLines(text, false, true);
    benchmark::DoNotOptimize(text.data());
  }
  // Counts the source, since the trimmed text is shorter than what was read.
  setBytes(state, source);
}
BENCHMARK(BM_TrimRightLines)->Unit(benchmark::kMillisecond);

void BM_UnixLineEndings(benchmark::State& state) {
  static const std::u16string source = makeLines(1'000'000, u"\r\n", false);
  std::u16string text;
  for (auto _ : state) {
    // Restores the CR LF endings that the previous pass replaced, again untimed.
    state.PauseTiming();
    text = source;
    state.ResumeTiming();
    quillora::replaceLineEndings(text, u"\n");
    benchmark::DoNotOptimize(text.data());
  }
  setBytes(state, source);
}
BENCHMARK(BM_UnixLineEndings)->Unit(benchmark::kMillisecond);

}  // namespace
