// SPDX-License-Identifier: Apache-2.0
// Reading and writing RTF lists: a to-do document of numbered items with
// bulleted notes and lettered steps under them, a new list every fifty
// items. The Complexity line shows whether time grows linearly with the
// items (it should: each level is made once, each item costs the same).
//
//   build/bench/quillora_bench --benchmark_filter=RTFLists
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "quillora/platform/rich/rtf_reader.h"
#include "quillora/platform/rich/rtf_writer.h"
#include "quillora/platform/text/utf.h"
#include "bench/rtf_timing.h"

namespace quillora {
namespace {

AttributedText document(std::size_t items) {
  static const std::u16string kWords[] = {
      u"Check the moorings on the north quay before the evening tide",
      u"Order rope and paint for the pilot boat, and ask about the winch",
      u"Write the harbour dues for March into the ledger",
  };
  const TextList numbers{u"{decimal}.", 1, false, 0}, bullets{u"{disc}", 1, false, 0},
      letters{u"({lower-alpha})", 1, false, 0};
  AttributedText t;
  Attributes a;
  a.set(NSFontAttributeName, Font{u"Helvetica", 12});
  for (std::size_t i = 0; i < items; ++i) {
    const std::int64_t identity = static_cast<std::int64_t>(i / 50) + 1;
    ParagraphStyle p;
    p.textLists.push_back(numbers);
    std::u16string marker = utf16FromUtf8(std::to_string(i % 50 + 1)) + u".";
    if (i % 3 == 1) {
      p.textLists.push_back(bullets);
      marker = u"\t\u2022";
    } else if (i % 3 == 2) {
      p.textLists.push_back(bullets);
      p.textLists.push_back(letters);
      marker = u"\t\t(a)";
    }
    for (TextList& l : p.textLists) l.identity = identity;
    p.headIndent = 36.0 * double(p.textLists.size());
    a.set(NSParagraphStyleAttributeName, p);
    t.append(marker + u"\t" + kWords[i % 3] + u"\n", a);
  }
  return t;
}

const AttributedText& cachedDocument(std::size_t items) {
  static std::map<std::size_t, AttributedText> cache;
  auto it = cache.find(items);
  if (it == cache.end()) it = cache.emplace(items, document(items)).first;
  return it->second;
}

void BM_RTFListsRead(benchmark::State& state) {
  const AttributedText& t = cachedDocument(static_cast<std::size_t>(state.range(0)));
  bench::timeRTFRead(state, writeRTF(t, {0, t.length()}), state.range(0));
}

void BM_RTFListsWrite(benchmark::State& state) {
  bench::timeRTFWrite(state, cachedDocument(static_cast<std::size_t>(state.range(0))), false);
}

BENCHMARK(BM_RTFListsRead)->Arg(12500)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_RTFListsWrite)->Arg(12500)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
}  // namespace quillora
