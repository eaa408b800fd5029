// SPDX-License-Identifier: Apache-2.0
// The detab and entab kernels on plain text, beside the copy that bounds them.
//
//   quillora_bench --benchmark_filter='Detab|Entab|TabsFloor'
//
// Each case converts 16 Mi units of code-like text (lines indented by TABs,
// TABs before comments) onto an empty result, as the services do, and reports
// bytes/s of UTF-16 input. "Floor" appends the same text unchanged: the
// allocation and the memory traffic every kernel pays. bench/compare_tabs.sh
// times the whole process against expand and unexpand.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "quillora/text/tabs.h"

namespace quillora {
namespace {

constexpr std::size_t kUnits = 16u << 20;

const char16_t* const kWords[] = {u"harbour", u"opens", u"at", u"six", u"and", u"the", u"first", u"ferry",
                                  u"leaves", u"a", u"little", u"later", u"than", u"usual", u"tide"};

const std::u16string& codeText() {
  static const std::u16string text = [] {
    std::mt19937 rng(3);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
    std::uniform_int_distribution<int> depth(0, 3), count(2, 8), coin(0, 9);
    std::u16string t;
    while (t.size() < kUnits) {
      t.append(static_cast<std::size_t>(depth(rng)), u'\t');
      for (int i = count(rng); i > 0; --i) {
        t += kWords[pick(rng)];
        if (i > 1) t += u' ';
      }
      if (coin(rng) < 3) t += u"\t// note";
      t += u'\n';
    }
    return t;
  }();
  return text;
}

// The same text with its TABs expanded: what entab is given.
const std::u16string& spacedText() {
  static const std::u16string text = [] {
    std::u16string t;
    appendDecodingTabs(t, codeText(), 4);
    return t;
  }();
  return text;
}

template <class Op>
void run(benchmark::State& state, const std::u16string& input, Op op) {
  for (auto _ : state) {
    std::u16string out;
    op(out, input);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size() * sizeof(char16_t)));
}

void BM_TabsFloor(benchmark::State& s) {
  run(s, codeText(), [](std::u16string& out, const std::u16string& in) { out.append(in); });
}
void BM_DetabWidth4(benchmark::State& s) {
  run(s, codeText(), [](std::u16string& out, const std::u16string& in) { appendDecodingTabs(out, in, 4); });
}
void BM_DetabWidth3(benchmark::State& s) {  // a width that is no power of two divides
  run(s, codeText(), [](std::u16string& out, const std::u16string& in) { appendDecodingTabs(out, in, 3); });
}
void BM_DetabSizingOnly(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(decodedTabsLength(codeText(), 4));
  s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations() * codeText().size() * sizeof(char16_t)));
}
void BM_EntabWidth4(benchmark::State& s) {
  run(s, spacedText(), [](std::u16string& out, const std::u16string& in) {
    out.reserve(in.size());
    appendEncodingTabs(out, in, 4);
  });
}

BENCHMARK(BM_TabsFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetabWidth4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetabWidth3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetabSizingOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntabWidth4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora
