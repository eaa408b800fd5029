// SPDX-License-Identifier: Apache-2.0
// The second catalogue's operations in memory, on 16 Mi units of prose with
// accents: what each service costs apart from reading and writing, beside
// which bench/compare_services2.sh shows the whole process.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "quillora/platform/text/utf.h"
#include "quillora/services/base64_services.h"
#include "quillora/services/duplicate_lines_services.h"
#include "quillora/services/natural_sort_services.h"
#include "quillora/strings/mail_unwrapping.h"
#include "quillora/strings/normalization.h"

namespace quillora {
namespace {

// Measures text services on generated UTF-16 held in memory. Most benchmarks take their input from
// prose, which draws repeatedly from a pool of prepared lines; sorting builds file names instead.
// Input is made before timing starts, and setRate turns the units handled into bytes per second.
// The size is a minimum: texts end on a whole line, so rates use the actual length.
constexpr std::size_t kUnits = 16u << 20;

// Lines of words, a third of them with a letter outside ASCII.
std::u16string prose(std::size_t units, std::size_t distinctLines) {
  static constexpr std::u16string_view kWords[] = {
      u"the", u"harbour", u"opens", u"at", u"six", u"and", u"ferry", u"caf\u00E9", u"\u00FCber",
      u"Stra\u00DFe", u"na\u00EFve", u"fa\u00E7ade", u"d\u00E9j\u00E0", u"se\u00F1or", u"r\u00E9sum\u00E9"};
  // The engine's sequence is fixed by the C++ standard and reduced with % rather than a
  // distribution, so the text is the same with any standard library.
  std::mt19937 random(17);
  std::vector<std::u16string> lines(distinctLines);
  for (std::u16string& line : lines) {
    // Gives 4 to 13 words a line.
    const std::size_t words = 4 + random() % 10;
    for (std::size_t w = 0; w < words; ++w) {
      if (w != 0) line += u' ';
      line += kWords[random() % std::size(kWords)];
    }
    line += u'\n';
  }
  std::u16string out;
  // The longest possible line is 13 seven-letter words, 12 spaces and a newline, 104 units, so the
  // overshoot fits in the 256 spare units and the string never reallocates. distinctLines must not
  // be zero, as the pool's size is the divisor below.
  out.reserve(units + 256);
  while (out.size() < units) out += lines[random() % lines.size()];
  return out;
}

void setRate(benchmark::State& state, std::size_t units) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * units * 2));
}

void BM_Base64EncodedString(benchmark::State& state) {
  const std::u16string text = prose(kUnits, 1 << 16);
  for (auto _ : state) benchmark::DoNotOptimize(base64EncodedString(text));
  setRate(state, text.size());
}
BENCHMARK(BM_Base64EncodedString)->Unit(benchmark::kMillisecond);

// Rates of the Base64 text read, wrapped at 76 columns as tools write it.
void BM_Base64DecodedString(benchmark::State& state) {
  const std::u16string flat = base64EncodedString(prose(kUnits, 1 << 16));
  std::u16string wrapped;
  // append stops at the end of flat, so the last line may be shorter than 76 but still gets its
  // newline.
  for (std::size_t i = 0; i < flat.size(); i += 76) wrapped.append(flat, i, 76).push_back(u'\n');
  for (auto _ : state) {
    // The decoder is handed the string by move, so each iteration needs its own copy, made while
    // the clock is stopped.
    state.PauseTiming();
    std::u16string text = wrapped;
    state.ResumeTiming();
    benchmark::DoNotOptimize(base64DecodedString(std::move(text)));
  }
  setRate(state, wrapped.size());
}
BENCHMARK(BM_Base64DecodedString)->Unit(benchmark::kMillisecond);

void BM_AsciiString(benchmark::State& state) {
  const std::u16string text = prose(kUnits, 1 << 16);
  for (auto _ : state) benchmark::DoNotOptimize(asciiString(text));
  setRate(state, text.size());
}
BENCHMARK(BM_AsciiString)->Unit(benchmark::kMillisecond);

void BM_NormalizeDecomposedToC(benchmark::State& state) {
  const std::u16string text = normalizedString(prose(kUnits, 1 << 16), NormalizationForm::D);
  for (auto _ : state) benchmark::DoNotOptimize(normalizedString(std::u16string_view(text)));
  setRate(state, text.size());
}
BENCHMARK(BM_NormalizeDecomposedToC)->Unit(benchmark::kMillisecond);

// 200,000 distinct lines repeated, exactly and ignoring case.
void BM_RemoveDuplicateLines(benchmark::State& state) {
  // Lines average about 47 units, so some 357,000 are drawn from the pool of 200,000 and many
  // occur more than once.
  const std::u16string text = prose(kUnits, 200000);
  const auto sameness = static_cast<LineSameness>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(stringByRemovingDuplicateLines(text, sameness));
  setRate(state, text.size());
}
BENCHMARK(BM_RemoveDuplicateLines)
    ->Arg(static_cast<int>(LineSameness::Exact))
    ->Arg(static_cast<int>(LineSameness::IgnoringCase))
    ->Unit(benchmark::kMillisecond);

void BM_NaturallySortedLines(benchmark::State& state) {
  std::mt19937 random(9);
  static constexpr std::u16string_view kForms[] = {u"IMG_", u"DSC", u"Scan ", u"track", u"report-v1."};
  std::u16string text;
  // A quarter of the size the other benchmarks use, about 4 Mi units.
  while (text.size() < kUnits / 4) {
    text += kForms[random() % std::size(kForms)];
    // Numbers are not padded, so natural order differs from plain code unit order: IMG_9 belongs
    // before IMG_10.
    text += utf16FromUtf8(std::to_string(random() % 100000));
    text += u".jpg\n";
  }
  for (auto _ : state) benchmark::DoNotOptimize(naturallySortedLines(text, false));
  setRate(state, text.size());
}
BENCHMARK(BM_NaturallySortedLines)->Unit(benchmark::kMillisecond);

void BM_UnwrapMailProse(benchmark::State& state) {
  const std::u16string text = prose(kUnits, 1 << 16);
  for (auto _ : state) benchmark::DoNotOptimize(reformattedMailing(text));
  setRate(state, text.size());
}
BENCHMARK(BM_UnwrapMailProse)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora
