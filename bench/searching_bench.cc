// SPDX-License-Identifier: Apache-2.0
// Substring search, counting and replace-all over 100 Mi units, beside
// memmem on the same bytes; the one-unit searches; mail unwrapping.
//
//   quillora_bench --benchmark_filter='Memmem|Substring|Character|ReplaceAll|Mailing'
//
// The text is lower-case words with capitals now and then; the needles of 1,
// 4 and 32 units are planted every 64 Ki units. "Find" cases look for a
// needle that occurs only at the very end (one full scan), "Count" cases count
// the planted ones. memmem gets the UTF-16 bytes and the needle's bytes, so
// both sides read the same 200 MB. ReplaceAll and ReformattedMailing fit the
// time to the size (10, 50, 100 Mi units): "BigO" near N and a small "RMS"
// mean linear time. Their results are fresh memory, whose first touch the
// kernel pays for; on a busy machine that varies, so fit the medians:
// --benchmark_repetitions=5 --benchmark_report_aggregates_only=true. bench/compare_strings.sh times whole processes beside
// grep -c -F, sed, fmt and iconv.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstring>
#include <random>
#include <string>

#include "quillora/strings/mail_unwrapping.h"
#include "quillora/strings/replacing.h"
#include "quillora/strings/searching.h"
#include "quillora/text/character_search.h"

namespace quillora {
namespace {

constexpr std::size_t kUnits = 100u << 20;
constexpr std::size_t kPlantEvery = 64u << 10;

const char16_t* const kWords[] = {u"harbour", u"opens",  u"at",     u"six",  u"and",   u"the",  u"first", u"ferry",
                                  u"leaves",  u"little", u"later",  u"than", u"usual", u"tide", u"when",  u"weather",
                                  u"Monday",  u"north",  u"Station", u"in",  u"of",    u"pier", u"keeper", u"lamp"};

std::u16string wordText(std::size_t units, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
  std::u16string s;
  s.reserve(units + 16);
  std::size_t line = 0;
  while (s.size() < units) {
    s += kWords[pick(rng)];
    s += ++line % 12 == 0 ? u'\n' : u' ';
  }
  s.resize(units);
  return s;
}

std::u16string_view needle(int units) {
  switch (units) {
    case 1: return u"Q";
    case 4: return u"zqxj";
    default: return u"Zebras quietly x-ray jugs (#32)!";
  }
}

// The text with the needle planted every kPlantEvery units, or only at the end.
const std::u16string& plantedText(int units, bool everywhere) {
  static std::u16string texts[2][3];
  std::u16string& t = texts[everywhere][units == 1 ? 0 : units == 4 ? 1 : 2];
  if (t.empty()) {
    t = wordText(kUnits, 7);
    const std::u16string_view n = needle(units);
    if (everywhere) {
      for (std::size_t at = kPlantEvery; at + n.size() < t.size(); at += kPlantEvery) t.replace(at, n.size(), n);
    }
    t.replace(t.size() - n.size(), n.size(), n);
  }
  return t;
}

std::size_t memmemCount(const std::u16string& text, std::u16string_view n, bool firstOnly) {
  const char* p = reinterpret_cast<const char*>(text.data());
  const char* end = p + text.size() * 2;
  std::size_t count = 0;
  while (const void* hit = memmem(p, static_cast<std::size_t>(end - p), n.data(), n.size() * 2)) {
    ++count;
    if (firstOnly) break;
    p = static_cast<const char*>(hit) + n.size() * 2;
  }
  return count;
}

void setBytes(benchmark::State& state, std::size_t units) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * units * 2));
}

void BM_MemmemFind(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  const std::u16string& t = plantedText(m, false);
  for (auto _ : state) benchmark::DoNotOptimize(memmemCount(t, needle(m), true));
  setBytes(state, t.size());
}
BENCHMARK(BM_MemmemFind)->Arg(1)->Arg(4)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_SubstringFind(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  const std::u16string& t = plantedText(m, false);
  for (auto _ : state) benchmark::DoNotOptimize(rangeOfString(t, needle(m), {0, t.size()}));
  setBytes(state, t.size());
}
BENCHMARK(BM_SubstringFind)->Arg(1)->Arg(4)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_SubstringFindNoCase(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  const std::u16string& t = plantedText(m, false);
  for (auto _ : state) benchmark::DoNotOptimize(rangeOfString(t, needle(m), {0, t.size()}, false));
  setBytes(state, t.size());
}
BENCHMARK(BM_SubstringFindNoCase)->Arg(1)->Arg(4)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_MemmemCount(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  const std::u16string& t = plantedText(m, true);
  for (auto _ : state) benchmark::DoNotOptimize(memmemCount(t, needle(m), false));
  setBytes(state, t.size());
}
BENCHMARK(BM_MemmemCount)->Arg(1)->Arg(4)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_CountSubstring(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  const std::u16string& t = plantedText(m, true);
  for (auto _ : state) benchmark::DoNotOptimize(countSubstring(t, needle(m)));
  setBytes(state, t.size());
}
BENCHMARK(BM_CountSubstring)->Arg(1)->Arg(4)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_CountSubstringNoCase(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  const std::u16string& t = plantedText(m, true);
  for (auto _ : state) benchmark::DoNotOptimize(countSubstring(t, needle(m), false));
  setBytes(state, t.size());
}
BENCHMARK(BM_CountSubstringNoCase)->Arg(1)->Arg(4)->Arg(32)->Unit(benchmark::kMillisecond);

// One unit: the vector scan against the platform's memchr-like find.
void BM_CountCharacter(benchmark::State& state) {
  const std::u16string& t = plantedText(1, true);
  const bool ci = state.range(0) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(countCharacter(t, u'q', 0, ci));
  setBytes(state, t.size());
}
BENCHMARK(BM_CountCharacter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Replace-all of a 4-unit needle by 8 units, one hit per 100 units (a million
// in 100 Mi units), over growing sizes.
// Every result of the sizes below is a fresh mapping, as in a one-shot call.
// glibc would otherwise raise its mapping threshold after the first free and
// hand the smallest size recycled pages, which makes the fit meaningless.
// (In effect for the cases that run later too.)
void freshPagesForLargeBuffers() {
  static const bool once = [] { return mallopt(M_MMAP_THRESHOLD, 8 << 20) == 1; }();
  (void)once;
}

void BM_ReplaceAll(benchmark::State& state) {
  freshPagesForLargeBuffers();
  const std::size_t units = static_cast<std::size_t>(state.range(0)) << 20;
  std::u16string source = wordText(units, 9);
  for (std::size_t at = 50; at + 4 < source.size(); at += 100) source.replace(at, 4, u"abcd");
  std::size_t hits = 0;
  std::u16string t;
  for (auto _ : state) {
    state.PauseTiming();
    t = source;  // the copy to edit is the caller's, not the operation's
    state.ResumeTiming();
    hits = *replaceString(t, u"abcd", u"abcdefgh");
    benchmark::DoNotOptimize(t.data());
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.SetComplexityN(state.range(0));
  setBytes(state, units);
}
BENCHMARK(BM_ReplaceAll)->Arg(10)->Arg(50)->Arg(100)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// Mail text wrapped at 72 columns, with paragraphs, quotes and lists.
std::u16string mailText(std::size_t units) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> kind(0, 19);
  const std::u16string words = wordText(units + units / 4, 13);
  std::u16string out;
  out.reserve(units + 80);
  std::size_t w = 0;
  while (out.size() < units) {
    const int k = kind(rng);
    if (k == 0) out += u"> ";
    else if (k == 1) out += u"- ";
    std::size_t column = 0;
    while (column < 72 && w < words.size()) {
      const char16_t c = words[w++];
      if (c == u'\n') continue;
      out += c;
      ++column;
    }
    out += k == 2 ? u"\n\n" : u"\n";
  }
  out.resize(units);
  return out;
}

void BM_ReformattedMailing(benchmark::State& state) {
  freshPagesForLargeBuffers();
  const std::size_t units = static_cast<std::size_t>(state.range(0)) << 20;
  const std::u16string text = mailText(units);
  for (auto _ : state) benchmark::DoNotOptimize(reformattedMailing(text));
  state.SetComplexityN(state.range(0));
  setBytes(state, units);
}
BENCHMARK(BM_ReformattedMailing)->Arg(10)->Arg(50)->Arg(100)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora
