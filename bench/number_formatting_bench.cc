// SPDX-License-Identifier: Apache-2.0
// The shared number formatters against ICU's own DecimalFormat on the same
// patterns: the formatters are made once, so a call is one ICU format call
// (or less) and a copy.
//
//   quillora_bench --benchmark_filter='StringFor|IcuDecimalFormat'
#include <benchmark/benchmark.h>

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "quillora/collections/number_formatting.h"

namespace {

template <class T>
std::vector<T> values(T lo, T hi) {
  std::mt19937_64 rng(5);
  std::uniform_int_distribution<T> pick(lo, hi);
  std::vector<T> out(4096);
  for (T& v : out) v = pick(rng);
  return out;
}

// Byte counts of every unit, from bytes to terabytes.
std::vector<std::uint64_t> sizes() {
  std::mt19937_64 rng(5);
  std::vector<std::uint64_t> out(4096);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = rng() >> (rng() % 60);
  return out;
}

void BM_StringForSize(benchmark::State& state) {
  const auto in = sizes();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(quillora::stringForSize(in[i++ & 4095]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StringForSize);

void BM_StringForInteger(benchmark::State& state) {
  const auto in = values<std::int64_t>(-2000000000, 2000000000);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(quillora::stringForInteger(in[i++ & 4095]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StringForInteger);

// Beyond 32 bits ICU takes its general path.
void BM_StringForIntegerWide(benchmark::State& state) {
  const auto in = values<std::int64_t>(INT64_MIN / 2, INT64_MAX / 2);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(quillora::stringForInteger(in[i++ & 4095]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StringForIntegerWide);

// The peer: ICU alone, the pattern made once, the text left in ICU's string.
// Pinning the rounding mode, as the formatters must for fractions, turns off
// ICU's short path for 32-bit integers: the formatters keep an unpinned copy
// for integers, which is what the second peer measures.
std::unique_ptr<icu::DecimalFormat> icuFormat(const char16_t* pattern, bool pinRounding = true) {
  UErrorCode err = U_ZERO_ERROR;
  auto f = std::make_unique<icu::DecimalFormat>(icu::UnicodeString(pattern),
                                                new icu::DecimalFormatSymbols(icu::Locale::getRoot(), err), err);
  if (pinRounding) f->setRoundingMode(icu::DecimalFormat::kRoundHalfEven);
  return f;
}

void BM_IcuDecimalFormatInteger(benchmark::State& state) {
  const auto f = icuFormat(u"#,###;-#,###", state.range(0) != 0);
  const auto in = values<std::int64_t>(-2000000000, 2000000000);
  std::size_t i = 0;
  icu::UnicodeString s;
  for (auto _ : state) {
    s.remove();
    f->format(static_cast<int32_t>(in[i++ & 4095]), s);
    benchmark::DoNotOptimize(s.getBuffer());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IcuDecimalFormatInteger)->ArgName("pinned")->Arg(1)->Arg(0);

void BM_IcuDecimalFormatWide(benchmark::State& state) {
  const auto f = icuFormat(u"#,###;-#,###", false);
  const auto in = values<std::int64_t>(INT64_MIN / 2, INT64_MAX / 2);
  std::size_t i = 0;
  icu::UnicodeString s;
  for (auto _ : state) {
    s.remove();
    f->format(static_cast<int64_t>(in[i++ & 4095]), s);
    benchmark::DoNotOptimize(s.getBuffer());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IcuDecimalFormatWide);

// What stringForSize would cost formatting its float through ICU's double path.
void BM_IcuDecimalFormatSizeValue(benchmark::State& state) {
  const auto f = icuFormat(u"#,###.#;-#,###.#");
  const auto in = sizes();
  std::size_t i = 0;
  icu::UnicodeString s;
  for (auto _ : state) {
    const std::uint64_t n = in[i++ & 4095] | 1024;
    s.remove();
    f->format(static_cast<double>(static_cast<float>(n)) / 1024.0, s);
    benchmark::DoNotOptimize(s.getBuffer());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IcuDecimalFormatSizeValue);

}  // namespace
