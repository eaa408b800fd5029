// SPDX-License-Identifier: Apache-2.0
// Normalisation to form C. Targets: 100 MB already in form C at 1 GB/s or
// more (the quick check, no normalising); decomposed text at least 3x faster
// than `uconv -x NFC` and 2x faster than Python's unicodedata.normalize.
//
//   quillora_bench --benchmark_filter=Normali
//   bench/compare_normalization.sh build     # Python and uconv on the same text
//
// The peers are compared in memory, each timing only the normalisation of a
// text it already holds: uconv -x runs ICU's transliterator "NFC", so
// BM_IcuTransliteratorNfc is uconv's work without its file and UTF-8 edges;
// Python is timed inside Python by the script. BM_IcuNormalizer2Nfc is ICU's
// normaliser called directly on the whole text, the floor of our own path.
#include <benchmark/benchmark.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/unorm2.h>

#include <memory>
#include <random>
#include <string>

#include "quillora/strings/normalization.h"

namespace {

// Words in French, German, Vietnamese and Greek spelling, composed (NFC).
std::u16string makeAccented(std::size_t units, bool latinOnly) {
  const std::u16string_view latin[] = {u"\u00E9t\u00E9",      u"caf\u00E9",       u"na\u00EFve",
                                       u"\u00FCber",          u"Stra\u00DFe",     u"gar\u00E7on",
                                       u"ti\u1EBFng",         u"Vi\u1EC7t",       u"the",
                                       u"and",                u"r\u00E9sum\u00E9", u"\u00C5ngstr\u00F6m"};
  const std::u16string_view greek[] = {u"\u03BA\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1",
                                       u"\u03AC\u03BD\u03B8\u03C1\u03C9\u03C0\u03BF\u03C2"};
  std::mt19937 rng(4);
  std::u16string text;
  text.reserve(units + 32);
  while (text.size() < units) {
    if (!latinOnly && rng() % 8 == 0) {
      text += greek[rng() % std::size(greek)];
    } else {
      text += latin[rng() % std::size(latin)];
    }
    text.push_back(rng() % 12 == 0 ? u'\n' : u' ');
  }
  return text;
}

const std::u16string& nfcLatin100MB() {
  static const std::u16string text = makeAccented(50u << 20, true);
  return text;
}

const std::u16string& nfcMixed100MB() {
  static const std::u16string text = makeAccented(50u << 20, false);
  return text;
}

const std::u16string& nfd10MB() {
  static const std::u16string text = quillora::normalizedString(makeAccented(5u << 20, false),
                                                                quillora::NormalizationForm::D);
  return text;
}

void setBytes(benchmark::State& state, const std::u16string& text) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
}

void BM_NormalizedStringOfNfcLatin(benchmark::State& state) {
  const std::u16string& text = nfcLatin100MB();
  for (auto _ : state) benchmark::DoNotOptimize(quillora::normalizedString(text).data());
  setBytes(state, text);
}
BENCHMARK(BM_NormalizedStringOfNfcLatin)->Unit(benchmark::kMillisecond);

void BM_NormalizedStringOfNfcMixedScripts(benchmark::State& state) {
  const std::u16string& text = nfcMixed100MB();
  for (auto _ : state) benchmark::DoNotOptimize(quillora::normalizedString(text).data());
  setBytes(state, text);
}
BENCHMARK(BM_NormalizedStringOfNfcMixedScripts)->Unit(benchmark::kMillisecond);

// Handing the text over: the check alone, nothing copied.
void BM_NormalizedStringTakingOverNfcLatin(benchmark::State& state) {
  std::u16string text = nfcLatin100MB();
  for (auto _ : state) {
    text = quillora::normalizedString(std::move(text));
    benchmark::DoNotOptimize(text.data());
  }
  setBytes(state, text);
}
BENCHMARK(BM_NormalizedStringTakingOverNfcLatin)->Unit(benchmark::kMillisecond);

void BM_NormalizedStringTakingOverNfcMixedScripts(benchmark::State& state) {
  std::u16string text = nfcMixed100MB();
  for (auto _ : state) {
    text = quillora::normalizedString(std::move(text));
    benchmark::DoNotOptimize(text.data());
  }
  setBytes(state, text);
}
BENCHMARK(BM_NormalizedStringTakingOverNfcMixedScripts)->Unit(benchmark::kMillisecond);

// In place: the check alone, nothing copied.
void BM_NormalizeStringInPlaceOfNfcMixedScripts(benchmark::State& state) {
  std::u16string text = nfcMixed100MB();
  for (auto _ : state) {
    quillora::normalizeString(text);
    benchmark::DoNotOptimize(text.data());
  }
  setBytes(state, text);
}
BENCHMARK(BM_NormalizeStringInPlaceOfNfcMixedScripts)->Unit(benchmark::kMillisecond);

void BM_NormalizedStringOfNfd(benchmark::State& state) {
  const std::u16string& text = nfd10MB();
  for (auto _ : state) benchmark::DoNotOptimize(quillora::normalizedString(text).data());
  setBytes(state, text);
}
BENCHMARK(BM_NormalizedStringOfNfd)->Unit(benchmark::kMillisecond);

void BM_IcuNormalizer2Nfc(benchmark::State& state) {
  const std::u16string& text = nfd10MB();
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  std::u16string out(text.size() + 16, u'\0');
  for (auto _ : state) {
    status = U_ZERO_ERROR;
    benchmark::DoNotOptimize(unorm2_normalize(nfc, text.data(), static_cast<int32_t>(text.size()), out.data(),
                                              static_cast<int32_t>(out.size()), &status));
  }
  setBytes(state, text);
}
BENCHMARK(BM_IcuNormalizer2Nfc)->Unit(benchmark::kMillisecond);

// What uconv -x NFC runs, line by line as uconv feeds it: on one long string
// the transliterator's in-place replacements make it quadratic.
void BM_IcuTransliteratorNfc(benchmark::State& state) {
  const std::u16string& text = nfd10MB();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> nfc(icu::Transliterator::createInstance("NFC", UTRANS_FORWARD, status));
  if (U_FAILURE(status)) {
    state.SkipWithError("no NFC transliterator");
    return;
  }
  for (auto _ : state) {
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find(u'\n', start);
      end = end == std::u16string::npos ? text.size() : end + 1;
      icu::UnicodeString line(text.data() + start, static_cast<int32_t>(end - start));
      nfc->transliterate(line);
      benchmark::DoNotOptimize(line.getBuffer());
      start = end;
    }
  }
  setBytes(state, text);
}
BENCHMARK(BM_IcuTransliteratorNfc)->Unit(benchmark::kMillisecond);

}  // namespace
