// SPDX-License-Identifier: Apache-2.0
// Reading and writing RTF: a document of 100,000 style runs is about 10 MB.
// The runs go from a quarter to double that, and the Complexity line shows
// whether time grows linearly with size (it should: one pass, no allocation
// per character, runs appended in order).
//
//   build/bench/quillora_bench --benchmark_filter=RTF
// Whole-process comparison with unrtf: bench/rtf_vs_unrtf.sh.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "quillora/platform/rich/rtf_reader.h"
#include "quillora/platform/rich/rtf_writer.h"
#include "bench/rtf_timing.h"

namespace quillora {
namespace {

// Runs of about 65 characters (100 bytes of RTF): plain, bold, italic, coloured, sized, some
// links, a few non-ASCII characters, a paragraph every ten runs.
AttributedText document(std::size_t runs) {
  static const std::u16string kWords[] = {
      u"The harbour master counts the boats that come in with the tide, ",
      u"and writes their names in the ledger: Möwe, Ξένια, 海鳥 and more. ",
      u"Nets are mended on the quay while the gulls wait for the catch ",
  };
  AttributedText t;
  for (std::size_t i = 0; i < runs; ++i) {
    Attributes a;
    a.set(NSFontAttributeName, Font{i % 7 == 3 ? u"Times" : u"Helvetica", 10.0 + double(i % 5), i % 3 == 1, i % 4 == 2});
    ParagraphStyle p;
    p.paragraphSpacing = double((i / 10) % 3) * 6;
    a.set(NSParagraphStyleAttributeName, p);
    if (i % 6 == 5) a.set(NSForegroundColorAttributeName, Color{double(i % 8) / 7, 0.2, 0.4, 1});
    if (i % 50 == 25) a.set(NSLinkAttributeName, Link{u"https://example.com/ledger?entry=" + std::u16string(1, u'a' + i % 26)});
    std::u16string text = kWords[i % 3];
    if (i % 10 == 9) text.back() = u'\n';
    t.append(text, a);
  }
  return t;
}

const AttributedText& cachedDocument(std::size_t runs) {
  static std::map<std::size_t, AttributedText> cache;
  auto it = cache.find(runs);
  if (it == cache.end()) it = cache.emplace(runs, document(runs)).first;
  return it->second;
}

const Data& cachedRTF(std::size_t runs) {
  static std::map<std::size_t, Data> cache;
  auto it = cache.find(runs);
  if (it == cache.end()) {
    const AttributedText& t = cachedDocument(runs);
    it = cache.emplace(runs, writeRTF(t, {0, t.length()})).first;
  }
  return it->second;
}

void BM_RTFRead(benchmark::State& state) {
  const Data& rtf = cachedRTF(static_cast<std::size_t>(state.range(0)));
  bench::timeRTFRead(state, rtf, static_cast<std::int64_t>(rtf.size()));
}

void BM_RTFWrite(benchmark::State& state) {
  bench::timeRTFWrite(state, cachedDocument(static_cast<std::size_t>(state.range(0))), true);
}

BENCHMARK(BM_RTFRead)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_RTFWrite)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
}  // namespace quillora
