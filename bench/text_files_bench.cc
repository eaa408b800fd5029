// SPDX-License-Identifier: Apache-2.0
// Reading 100 MB files into text: Windows-1252 given, UTF-8 given, and UTF-8
// with the encoding detected (the mark check and the UTF-8 pass that then
// serves as the reading), beside ICU's converter on the same bytes in memory.
//
//   quillora_bench --benchmark_filter='ReadFile|IcuToUnicode'
//
// bench/compare_strings.sh times the whole process beside iconv.
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "quillora/strings/text_files.h"

namespace quillora {
namespace {

constexpr std::size_t kBytes = 100u << 20;

std::u16string latinText() {
  const std::u16string_view line = u"Caf\u00E9 \u00FCber Stra\u00DFe na\u00EFve fa\u00E7ade \u2013 \u201Cquoted\u201D 10 \u20AC\n";
  std::u16string s;
  while (s.size() < kBytes) s += line;
  s.resize(kBytes);
  return s;
}

// One file per encoding, written once per run of the benchmark binary.
const std::filesystem::path& benchFile(StringEncoding encoding) {
  static std::filesystem::path files[2];
  std::filesystem::path& p = files[encoding == NSUTF8StringEncoding];
  if (p.empty()) {
    p = std::filesystem::temp_directory_path() /
        ("quillora-bench-" + std::to_string(::getpid()) + "-" + std::to_string(encoding) + ".txt");
    const Data bytes = *dataUsingEncoding(latinText(), encoding);
    std::ofstream(p, std::ios::binary) << bytes;
    static struct Cleanup {
      ~Cleanup() {
        std::error_code ec;
        for (const auto& f : files) if (!f.empty()) std::filesystem::remove(f, ec);
      }
    } cleanup;
  }
  return p;
}

void BM_ReadFile(benchmark::State& state, StringEncoding file, StringEncoding asked) {
  const std::filesystem::path& p = benchFile(file);
  for (auto _ : state) benchmark::DoNotOptimize(stringWithContentsOfFile(p, asked));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(p)));
}
BENCHMARK_CAPTURE(BM_ReadFile, Cp1252Given, NSWindowsCP1252StringEncoding, NSWindowsCP1252StringEncoding)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFile, Utf8Given, NSUTF8StringEncoding, NSUTF8StringEncoding)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFile, Utf8Detected, NSUTF8StringEncoding, 0)->Unit(benchmark::kMillisecond);

// ICU's own converter over the bytes in memory, for scale.
void BM_IcuToUnicodeCp1252(benchmark::State& state) {
  const Data bytes = *dataUsingEncoding(latinText(), NSWindowsCP1252StringEncoding);
  UErrorCode err = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open("windows-1252", &err);
  std::u16string out(bytes.size(), u'\0');
  for (auto _ : state) {
    err = U_ZERO_ERROR;
    benchmark::DoNotOptimize(ucnv_toUChars(cnv, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                                           static_cast<int32_t>(bytes.size()), &err));
  }
  ucnv_close(cnv);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_IcuToUnicodeCp1252)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora
