// SPDX-License-Identifier: Apache-2.0
// Detecting the encoding of prose (Russian in Windows-1251, German in Mac OS
// Roman, from the corpus of tests/support/encoding_corpus.h) at 1 KB, 16 KB
// and 100 KB, beside uchardet alone on the same bytes: detection is uchardet
// plus the strict decoding and plausibility pass of each candidate.
//
//   quillora_bench --benchmark_filter='Detect|Uchardet'
#include <benchmark/benchmark.h>
#include <uchardet.h>

#include <string>

#include "quillora/platform/text/encoding_detection.h"
#include "tests/support/encoding_corpus.h"

namespace quillora {
namespace {

std::string prose(const char* language, const char* encoding, std::size_t size) {
  const auto sentences =
      testing::corpusSentences(std::filesystem::path(QUILLORA_ENCODING_SAMPLES) / language);
  return testing::corpusCase(sentences, {encoding, ""}, size)->bytes;
}

void BM_DetectTextEncodings(benchmark::State& state, const char* language, const char* encoding) {
  const std::string bytes = prose(language, encoding, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(detectTextEncodings(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK_CAPTURE(BM_DetectTextEncodings, RussianWindows1251, "ru.txt", "WINDOWS-1251")
    ->Arg(1000)->Arg(16000)->Arg(100000);
BENCHMARK_CAPTURE(BM_DetectTextEncodings, GermanMacRoman, "de.txt", "MACINTOSH")->Arg(1000)->Arg(16000)->Arg(100000);

void BM_UchardetAlone(benchmark::State& state, const char* language, const char* encoding) {
  const std::string bytes = prose(language, encoding, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    uchardet_t ud = uchardet_new();
    uchardet_handle_data(ud, bytes.data(), bytes.size());
    uchardet_data_end(ud);
    benchmark::DoNotOptimize(uchardet_get_charset(ud));
    uchardet_delete(ud);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK_CAPTURE(BM_UchardetAlone, RussianWindows1251, "ru.txt", "WINDOWS-1251")->Arg(1000)->Arg(16000)->Arg(100000);
BENCHMARK_CAPTURE(BM_UchardetAlone, GermanMacRoman, "de.txt", "MACINTOSH")->Arg(1000)->Arg(16000)->Arg(100000);

}  // namespace
}  // namespace quillora
