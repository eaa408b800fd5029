// SPDX-License-Identifier: Apache-2.0
// The stages of an upper- or lower-case request, one at a time, on 1 MiB of
// UTF-16 (about what one read block decodes to): UTF-8 decoding, the mapping
// beside ICU's u_strToUpper / u_strToLower as the peer, UTF-8 encoding.
//   build/bench/quillora_bench --benchmark_filter=Case
// Our mapping works in place, so its figure includes copying the source into
// the working string; BM_CaseCopy is that copy alone. The working string has
// the capacity decoding gives it (the UTF-8 byte count), which upper-casing
// grows into.
#include <benchmark/benchmark.h>
#include <unicode/ustring.h>

#include <string>
#include <string_view>

#include "quillora/platform/text/unicode.h"
#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

enum Kind { kMixed, kAscii, kCjk, kGreek };
enum Direction { kUpper, kLower };

const std::u16string& sample(int kind) {
  static std::u16string texts[4];
  std::u16string& s = texts[kind];
  if (s.empty()) {
    static constexpr std::u16string_view lines[] = {
        // The line of bench/compare_case.sh: ß grows when upper-cased.
        u"Caf\u00E9 \u00FCber Stra\u00DFe \u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 "
        u"\u041F\u0440\u0438\u0432\u0435\u0442 \u4F60\u597D\u4E16\u754C \U0001F600 ok\n",
        u"The quick brown fox jumps over the lazy dog, again and again.\n",
        u"\u4F60\u597D\u4E16\u754C\uFF0C\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3067\u3059\u3002\n",
        // Capital sigmas, whose lower case depends on the word around them.
        u"\u039F\u0394\u03A5\u03A3\u03A3\u0395\u03A5\u03A3 \u03A3\u039F\u03A6\u039F\u03A3 "
        u"\u039A\u0391\u039B\u0397\u039C\u0395\u03A1\u0391 \u03A3\n",
    };
    const std::size_t units = 1u << 19;
    while (s.size() < units) s += lines[kind];
  }
  return s;
}

void setBytes(benchmark::State& state, std::size_t units) {
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(units * 2));
}

void BM_CaseMap(benchmark::State& state) {
  const std::u16string& src = sample(static_cast<int>(state.range(0)));
  const auto mapping = state.range(1) == kUpper ? CaseMapping::Upper : CaseMapping::Lower;
  std::u16string s;
  s.reserve(utf8Length(src));
  for (auto _ : state) {
    s.assign(src);
    mapCase(s, mapping);
    benchmark::DoNotOptimize(s.data());
  }
  setBytes(state, src.size());
}
BENCHMARK(BM_CaseMap)->ArgsProduct({{kMixed, kAscii, kCjk, kGreek}, {kUpper, kLower}});

void BM_CaseMapIcu(benchmark::State& state) {
  const std::u16string& src = sample(static_cast<int>(state.range(0)));
  const bool upper = state.range(1) == kUpper;
  std::u16string out(src.size() * 3, u'\0');
  const auto cap = static_cast<int32_t>(out.size());
  const auto n = static_cast<int32_t>(src.size());
  for (auto _ : state) {
    UErrorCode err = U_ZERO_ERROR;
    int32_t len = upper ? u_strToUpper(out.data(), cap, src.data(), n, "", &err)
                        : u_strToLower(out.data(), cap, src.data(), n, "", &err);
    benchmark::DoNotOptimize(len);
  }
  setBytes(state, src.size());
}
BENCHMARK(BM_CaseMapIcu)->ArgsProduct({{kMixed, kAscii, kCjk, kGreek}, {kUpper, kLower}});

void BM_CaseCopy(benchmark::State& state) {
  const std::u16string& src = sample(static_cast<int>(state.range(0)));
  std::u16string s;
  for (auto _ : state) {
    s.assign(src);
    benchmark::DoNotOptimize(s.data());
  }
  setBytes(state, src.size());
}
BENCHMARK(BM_CaseCopy)->Arg(kMixed);

// The edges a request crosses on either side of the mapping.
void BM_CaseDecode(benchmark::State& state) {
  const std::string bytes = utf8FromUtf16(sample(static_cast<int>(state.range(0))));
  std::u16string out;
  out.reserve(bytes.size());
  for (auto _ : state) {
    out.clear();
    benchmark::DoNotOptimize(decodeUtf8(bytes, out));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CaseDecode)->Arg(kMixed)->Arg(kAscii);

void BM_CaseEncode(benchmark::State& state) {
  const std::u16string& src = sample(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string out = utf8FromUtf16(src);
    benchmark::DoNotOptimize(out.data());
  }
  setBytes(state, src.size());
}
BENCHMARK(BM_CaseEncode)->Arg(kMixed)->Arg(kAscii);

}  // namespace
}  // namespace quillora
