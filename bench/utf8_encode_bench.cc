// SPDX-License-Identifier: Apache-2.0
// UTF-8 encoding beside ICU's u_strToUTF8 on four kinds of text, 64 MiB
// (memory-bound) and 128 KiB (in cache):
//   build/bench/quillora_bench --benchmark_filter=Utf8Encode
#include <benchmark/benchmark.h>
#include <unicode/ustring.h>

#include <string>

#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

enum Kind { kAscii, kLatin, kCjk, kEmoji };

const std::u16string& sample(int kind, bool small) {
  static std::u16string texts[2][4];
  std::u16string& s = texts[small][kind];
  if (s.empty()) {
    static constexpr std::u16string_view lines[] = {
        u"The quick brown fox jumps over the lazy dog, again and again.\n",
        u"Caf\u00E9 \u00FCber Stra\u00DFe, na\u00EFve fa\u00E7ade, \u00E5ngstr\u00F6m \u00E6on.\n",
        u"\u4F60\u597D\u4E16\u754C\uFF0C\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3067\u3059\u3002\n",
        u"\U0001F600\U0001F680 ok \U0001F44D\U0001F3FD \U0001F389\n",
    };
    // 64 MiB of UTF-16, or 128 KiB that stay in cache.
    const std::size_t units = small ? 64u << 10 : 32u << 20;
    while (s.size() < units) s += lines[kind];
  }
  return s;
}

void setBytes(benchmark::State& state, const std::u16string& text) {
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * 2));
}

void BM_Utf8EncodeQuillora(benchmark::State& state) {
  const std::u16string& text = sample(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    std::string out = utf8FromUtf16(text);
    benchmark::DoNotOptimize(out.data());
  }
  setBytes(state, text);
}
BENCHMARK(BM_Utf8EncodeQuillora)->ArgsProduct({{kAscii, kLatin, kCjk, kEmoji}, {0, 1}});

// ICU as a caller uses it: measure, then convert into a string of that size.
void BM_Utf8EncodeIcu(benchmark::State& state) {
  const std::u16string& text = sample(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    std::string out(static_cast<std::size_t>(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), length, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
    benchmark::DoNotOptimize(out.data());
  }
  setBytes(state, text);
}
BENCHMARK(BM_Utf8EncodeIcu)->ArgsProduct({{kAscii, kLatin, kCjk, kEmoji}, {0, 1}});

// ICU into a buffer of the worst-case size, without the measuring pass.
void BM_Utf8EncodeIcuOnePass(benchmark::State& state) {
  const std::u16string& text = sample(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    std::string out(text.size() * 3, '\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                static_cast<int32_t>(text.size()), &status);
    out.resize(static_cast<std::size_t>(length));
    benchmark::DoNotOptimize(out.data());
  }
  setBytes(state, text);
}
BENCHMARK(BM_Utf8EncodeIcuOnePass)->ArgsProduct({{kAscii, kLatin, kCjk, kEmoji}, {0, 1}});

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

// The sizing pass alone: the part of the encoder that ICU's callers do as
// its preflight.
void BM_Utf8Length(benchmark::State& state) {
  const std::u16string& text = sample(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(utf8Length(text));
  setBytes(state, text);
}
BENCHMARK(BM_Utf8Length)->ArgsProduct({{kAscii, kLatin, kCjk, kEmoji}, {1}});

}  // namespace
}  // namespace quillora
