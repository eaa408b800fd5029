// SPDX-License-Identifier: Apache-2.0
// Case mapping, the UTF-8 edges and styled-text walks.
#include <benchmark/benchmark.h>

#include "quillora/platform/text/attributed_text.h"
#include "quillora/platform/text/unicode.h"
#include "quillora/platform/text/utf.h"
#include "quillora/services/case_operations.h"

namespace quillora {
namespace {

// Times case mapping and UTF-8 conversion on two texts, one pure ASCII and one mixing several
// scripts, so that the cost of leaving ASCII shows in the difference. Both builders repeat a line
// and cut it to the exact length asked for. Input is prepared before the timed loop, while copies
// and output strings made inside it are part of the measured time. The last benchmark varies the
// number of attribute runs instead of the script.
std::u16string asciiText(std::size_t n) {
  std::u16string s;
  const std::u16string_view line = u"The quick brown fox jumps over the lazy dog, again and again.\n";
  while (s.size() < n) s += line;
  s.resize(n);
  return s;
}

std::u16string mixedText(std::size_t n) {
  std::u16string s;
  const std::u16string_view line =
      u"Caf\u00E9 \u00FCber Stra\u00DFe \u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 "
      u"\u041F\u0440\u0438\u0432\u0435\u0442 \u4F60\u597D\u4E16\u754C \U0001F600 ok\n";
  while (s.size() < n) s += line;
  // The emoji is a surrogate pair at units 38 and 39 of a 44-unit line. A length of 1 << 20 ends
  // 12 units into the last line, so the pair stays whole; a length that leaves 39 units would
  // split it.
  s.resize(n);
  return s;
}

void BM_UppercaseAscii(benchmark::State& state) {
  std::u16string src = asciiText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::u16string s = src;
    uppercase(s);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_UppercaseAscii)->Arg(1 << 20);

void BM_UppercaseMixed(benchmark::State& state) {
  std::u16string src = mixedText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::u16string s = src;
    uppercase(s);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_UppercaseMixed)->Arg(1 << 20);

void BM_DecodeUtf8(benchmark::State& state) {
  // The second argument picks the text: 0 for ASCII, 1 for mixed. The UTF-8 sizes differ, since 44
  // units of the mixed line take 71 bytes, hence rates use bytes.size().
  std::string bytes = utf8FromUtf16(state.range(1) ? mixedText(1 << 20) : asciiText(1 << 20));
  for (auto _ : state) {
    std::u16string out;
    benchmark::DoNotOptimize(decodeUtf8(bytes, out));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeUtf8)->Args({0, 0})->Args({0, 1});

void BM_ValidateUtf8(benchmark::State& state) {
  std::string bytes = utf8FromUtf16(state.range(1) ? mixedText(1 << 20) : asciiText(1 << 20));
  for (auto _ : state) benchmark::DoNotOptimize(validateUtf8(bytes));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ValidateUtf8)->Args({0, 0})->Args({0, 1});

void BM_EncodeUtf8(benchmark::State& state) {
  std::u16string text = state.range(1) ? mixedText(1 << 20) : asciiText(1 << 20);
  for (auto _ : state) {
    // A new string each time, because appendUtf8 adds to what it is given; growing the buffer is
    // therefore part of the time.
    std::string out;
    appendUtf8(text, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * 2));
}
BENCHMARK(BM_EncodeUtf8)->Args({0, 0})->Args({0, 1});

// Upper-casing styled text run by run: time should grow linearly with the
// number of runs (the deferred shift of run starts keeps each edit O(1)).
void BM_ChangeCaseRuns(benchmark::State& state) {
  const auto runs = static_cast<std::size_t>(state.range(0));
  AttributedText src;
  Attributes a{{std::string(NSFontAttributeName), Font{u"Helvetica", 12, true}}};
  Attributes b{{std::string(NSForegroundColorAttributeName), Color{1, 0, 0, 1}}};
  // Attributes alternate, so neighbouring pieces differ and each starts a run of its own. At 4096
  // runs the text has 45,056 units.
  for (std::size_t i = 0; i < runs; ++i) src.append(u"some words ", i % 2 ? a : b);
  for (auto _ : state) {
    // The copy is timed with the edit, so its cost is in the fitted curve as well.
    AttributedText t = src;
    uppercase(t);
    benchmark::DoNotOptimize(t.length());
  }
  state.SetComplexityN(state.range(0));
}
// Gives four sizes, 4096, 16384, 65536 and 262144 runs, for the fit.
BENCHMARK(BM_ChangeCaseRuns)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity(benchmark::oN);

}  // namespace
}  // namespace quillora
