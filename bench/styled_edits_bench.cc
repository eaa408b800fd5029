// SPDX-License-Identifier: Apache-2.0
// Edits of styled text that change lengths run by run, on 10, 50 and 100 MB
// (UTF-16) of prose with a style change every few words: upper-, lower- and
// capital-casing (ß becomes SS, ﬁ becomes FI, some runs start or end at
// such a character) and smart quotes (one unit to several). Each case fits
// its time to the size: "BigO" near N with a small "RMS" means one pass,
// where editing run after run in place moved the rest of the text each time.
//
//   quillora_bench --benchmark_filter=StyledEdit
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/text/attributed_text.h"
#include "quillora/services/case_operations.h"
#include "quillora/services/quote_operations.h"

namespace quillora {
namespace {

// Words of mixed length, a few with characters that grow when upper-cased.
const std::u16string_view kWords[] = {
    u"the",     u"harbour", u"Stra\u00DFe", u"opens",  u"at",        u"six",    u"and",     u"\uFB01rst",
    u"ferry",   u"leaves",  u"a",           u"little", u"\"later\"", u"than",   u"usual",   u"Gr\u00FC\u00DFe",
    u"it's",    u"tide",    u"pier",        u"\uFB02ow", u"gro\u00DF", u"caf\u00E9", u"\u00FCber", u"o'clock"};

// `units` of prose: lines of 1 to 20 words, some indented by a TAB, a blank
// line now and then, a new style every 1 to 6 words (plain, bold, italic,
// coloured), so that some runs begin or end at a growing character.
AttributedText styledProse(std::size_t units) {
  std::mt19937 rng(24);
  std::uniform_int_distribution<std::size_t> word(0, std::size(kWords) - 1), lineWords(1, 20), runWords(1, 6),
      kind(0, 3), chance(0, 9);
  const Attributes kinds[] = {
      {{std::string(NSFontAttributeName), Font{u"Helvetica", 12}}},
      {{std::string(NSFontAttributeName), Font{u"Helvetica", 12, true}}},
      {{std::string(NSFontAttributeName), Font{u"Helvetica", 12, false, true}}},
      {{std::string(NSFontAttributeName), Font{u"Helvetica", 12}},
       {std::string(NSForegroundColorAttributeName), Color{0.8, 0, 0, 1}}},
  };
  std::u16string text;
  text.reserve(units + 64);
  std::vector<AttributedText::RunSpec> runs;
  std::vector<Attributes> dictionaries(std::begin(kinds), std::end(kinds));
  std::size_t left = 0;
  while (text.size() < units) {
    if (chance(rng) == 0) text += u'\t';
    for (std::size_t n = lineWords(rng); n > 0; --n) {
      if (left == 0) {
        runs.push_back({text.size(), kind(rng)});
        left = runWords(rng);
      }
      --left;
      text += kWords[word(rng)];
      if (n > 1) text += u' ';
    }
    text += chance(rng) == 0 ? u"\n\n" : u"\n";
  }
  return AttributedText::fromRuns(std::move(text), std::move(dictionaries), runs);
}

template <class Edit>
void timeStyledEdit(benchmark::State& state, Edit edit) {
  const std::size_t units = static_cast<std::size_t>(state.range(0)) * (1u << 20) / 2;
  const AttributedText source = styledProse(units);
  for (auto _ : state) {
    state.PauseTiming();
    AttributedText t = source;
    state.ResumeTiming();
    edit(t);
    benchmark::DoNotOptimize(t.length());
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.length() * 2));
}

void BM_StyledEditUpper(benchmark::State& state) { timeStyledEdit(state, [](AttributedText& t) { uppercase(t); }); }
void BM_StyledEditLower(benchmark::State& state) { timeStyledEdit(state, [](AttributedText& t) { lowercase(t); }); }
void BM_StyledEditCapitalize(benchmark::State& state) {
  timeStyledEdit(state, [](AttributedText& t) { capitalize(t); });
}
void BM_StyledEditSmartQuotes(benchmark::State& state) {
  timeStyledEdit(state, [](AttributedText& t) { smartenQuotes(t, SmartQuotes{u"\u00AB\u00A0", u"\u00A0\u00BB", u"\u2019"}); });
}

// Sizes in MB of UTF-16; a few iterations each, the largest texts take a while.
void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10)->Arg(50)->Arg(100)->Iterations(2)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}
BENCHMARK(BM_StyledEditUpper)->Apply(sizes);
BENCHMARK(BM_StyledEditLower)->Apply(sizes);
BENCHMARK(BM_StyledEditCapitalize)->Apply(sizes);
BENCHMARK(BM_StyledEditSmartQuotes)->Apply(sizes);

}  // namespace
}  // namespace quillora
