// SPDX-License-Identifier: Apache-2.0
// Reading and writing RTF: a document of 100,000 style runs is about 10 MB.
// The runs go from a quarter to double that, and the Complexity line shows
// whether time grows linearly with size (it should: one pass, no allocation
// per character, runs appended in order).
//
//   build/bench/quillora_bench --benchmark_filter=RTF
// Whole-process comparison with unrtf: bench/rtf_vs_unrtf.sh.
//
// Tables: a document that is a table of four columns, 2,500 to 10,000 rows
// (5 to 20 MB of RTF), read and written, against the same characters and
// runs with no table (cells as TAB-separated text).
//
//   build/bench/quillora_bench --benchmark_filter=RTFTable
#include <benchmark/benchmark.h>

#include <map>
#include <utility>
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

// A row of four cells of a few sentences each, a bold run in each; in a
// table the cells carry blocks with borders and padding, as a word
// processor's table has them.
AttributedText tableDocument(std::size_t rows, bool table) {
  static const std::u16string kSentences[] = {
      u"The harbour master counts the boats that come in with the tide. ",
      u"He writes their names in the ledger: Möwe, Ξένια, 海鳥 and more. ",
      u"Nets are mended on the quay while the gulls wait for the catch. ",
      u"By noon the market smells of salt, tar and fresh bread rolls. ",
  };
  AttributedText t;
  Attributes plain, bold;
  plain.set(NSFontAttributeName, Font{u"Helvetica", 11});
  bold.set(NSFontAttributeName, Font{u"Helvetica", 11, true});
  TextTableBlock block;
  block.table.identity = 1;
  block.width = 120;
  block.padding = {5.4, 0, 5.4, 0};
  for (TextBorder& b : block.borders) b = {TextBorderStyle::Single, 0.5, Color{0, 0, 0, 1}};
  block.cellGap = 5.4;
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::int64_t c = 0; c < 4; ++c) {
      ParagraphStyle p;
      if (table) {
        block.row = static_cast<std::int64_t>(r);
        block.column = c;
        p.textBlocks = {block};
      }
      plain.set(NSParagraphStyleAttributeName, p);
      bold.set(NSParagraphStyleAttributeName, p);
      std::u16string text;
      for (std::size_t s = 0; s < 6; ++s) text += kSentences[(r + std::size_t(c) + s) % 4];
      t.append(u"Entry " + std::u16string(1, u'A' + c) + u": ", bold);
      text.back() = c < 3 ? u'\t' : u'\n';
      t.append(text, plain);
    }
  }
  return t;
}

const AttributedText& cachedTable(std::size_t rows, bool table) {
  static std::map<std::pair<std::size_t, bool>, AttributedText> cache;
  auto it = cache.find({rows, table});
  if (it == cache.end()) it = cache.emplace(std::make_pair(rows, table), tableDocument(rows, table)).first;
  return it->second;
}

void BM_RTFRead(benchmark::State& state) {
  const Data& rtf = cachedRTF(static_cast<std::size_t>(state.range(0)));
  bench::timeRTFRead(state, rtf, static_cast<std::int64_t>(rtf.size()));
}

void BM_RTFWrite(benchmark::State& state) {
  bench::timeRTFWrite(state, cachedDocument(static_cast<std::size_t>(state.range(0))), true);
}

void BM_RTFTableRead(benchmark::State& state, bool table) {
  static std::map<std::pair<std::size_t, bool>, Data> cache;
  const auto rows = static_cast<std::size_t>(state.range(0));
  auto it = cache.find({rows, table});
  if (it == cache.end()) {
    const AttributedText& t = cachedTable(rows, table);
    it = cache.emplace(std::make_pair(rows, table), writeRTF(t, {0, t.length()})).first;
  }
  bench::timeRTFRead(state, it->second, static_cast<std::int64_t>(it->second.size()));
}

void BM_RTFTableWrite(benchmark::State& state, bool table) {
  bench::timeRTFWrite(state, cachedTable(static_cast<std::size_t>(state.range(0)), table), true);
}

BENCHMARK(BM_RTFRead)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_RTFWrite)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_RTFTableRead, table, true)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_RTFTableRead, plain, false)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_RTFTableWrite, table, true)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_RTFTableWrite, plain, false)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
}  // namespace quillora
