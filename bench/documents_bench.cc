// SPDX-License-Identifier: Apache-2.0
// Attributed documents: HTML import, highlighting and replace-all on styled
// text of growing size.
//
//   quillora_bench --benchmark_filter='HTMLImport|HighlightStrings|ReplaceString'
//
// Each case grows the input (1, 5 and 10 MB of HTML; 1, 5 and 10 Mi units of
// styled text with a run every 100 units) and fits the time to the size:
// "BigO" near N and a small "RMS" mean linear time. Replace-all meets one
// occurrence every 100 units, 100,000 at 10 Mi units. bench/compare_html.sh
// times the whole import process against LibreOffice.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/html_pages.h"
#include "quillora/documents/attributed_replacements.h"
#include "quillora/documents/highlighting.h"
#include "quillora/platform/rich/html_reader.h"

namespace quillora {
namespace {

const char16_t* const kWords[] = {u"harbour", u"opens", u"at", u"six", u"and", u"the", u"first", u"ferry",
                                  u"leaves", u"a", u"little", u"later", u"than", u"usual", u"tide", u"pier"};

// Words with a run of its own every 100 units or so: plain, bold, coloured,
// linked; "MARK" once every 100 units for the replacements.
AttributedText styledText(std::size_t units) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
  const Attributes kinds[] = {
      {{std::string(NSFontAttributeName), Font{u"Helvetica", 12}}},
      {{std::string(NSFontAttributeName), Font{u"Helvetica", 12, true}}},
      {{std::string(NSFontAttributeName), Font{u"Helvetica", 12}},
       {std::string(NSForegroundColorAttributeName), Color{0.8, 0, 0, 1}}},
      {{std::string(NSFontAttributeName), Font{u"Helvetica", 12}},
       {std::string(NSLinkAttributeName), Link{u"https://example.org/"}}},
  };
  AttributedText t;
  std::u16string piece;
  for (std::size_t run = 0; t.length() < units; ++run) {
    piece = u"MARK ";
    while (piece.size() < 100) {
      piece += kWords[pick(rng)];
      piece += u' ';
    }
    t.append(piece, kinds[run % std::size(kinds)]);
  }
  return t;
}

// Times `edit` on a fresh copy of `source` per iteration; copying it and
// freeing the last result stay outside the timing.
template <class Edit>
void timeEdits(benchmark::State& state, const AttributedText& source, Edit&& edit) {
  std::unique_ptr<AttributedText> text;
  for (auto _ : state) {
    state.PauseTiming();
    text = std::make_unique<AttributedText>(source);
    state.ResumeTiming();
    edit(*text);
  }
  state.SetComplexityN(static_cast<std::int64_t>(source.length()));
}

// Times importing the page `make` gives for the benchmark's size in MB.
void timeImport(benchmark::State& state, std::string (*make)(std::size_t)) {
  const std::string html = make(static_cast<std::size_t>(state.range(0)) << 20);
  for (auto _ : state) benchmark::DoNotOptimize(initWithHTML(html));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
  state.SetComplexityN(static_cast<std::int64_t>(html.size()));
}

void HTMLImport(benchmark::State& state) { timeImport(state, bench::htmlPage); }
BENCHMARK(HTMLImport)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Tables and lists, each cell and item carrying its blocks and lists.
void HTMLTableImport(benchmark::State& state) { timeImport(state, bench::htmlTablePage); }
BENCHMARK(HTMLTableImport)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void HighlightStrings(benchmark::State& state) {
  const AttributedText source = styledText(static_cast<std::size_t>(state.range(0)) << 20);
  // Ten terms that together make about half the words of the text hits.
  const std::vector<std::u16string> terms = {u"harbour", u"ferry", u"tide", u"pier",  u"usual",
                                             u"later",   u"first", u"opens", u"little", u"six"};
  timeEdits(state, source, [&](AttributedText& text) {
    benchmark::DoNotOptimize(highlightStrings(text, terms, std::nullopt, std::nullopt, false, false, true, false));
  });
}
BENCHMARK(HighlightStrings)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void ReplaceString(benchmark::State& state) {
  const AttributedText source = styledText(static_cast<std::size_t>(state.range(0)) << 20);
  std::size_t replaced = 0;
  timeEdits(state, source, [&](AttributedText& text) { replaced = replaceString(text, u"MARK", u"NOTE here"); });
  state.counters["occurrences"] = static_cast<double>(replaced);
}
BENCHMARK(ReplaceString)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void ReplaceStringWithLink(benchmark::State& state) {
  const AttributedText source = styledText(static_cast<std::size_t>(state.range(0)) << 20);
  timeEdits(state, source, [&](AttributedText& text) {
    benchmark::DoNotOptimize(replaceStringWithLink(text, u"MARK", LinkTarget(u"https://example.org/m"), u"m"));
  });
}
BENCHMARK(ReplaceStringWithLink)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
}  // namespace quillora
