// SPDX-License-Identifier: Apache-2.0
// AttributedText beside the plain way to hold runs, a std::map from run start
// to shared attributes, on a text of short runs that repeat 16 dictionaries:
//   - lookups at random positions;
//   - a left-to-right walk that replaces every run, as case mapping does:
//     the Complexity line should say N, where the map that moves the starts
//     behind each edit says N^2. When every run grows (ß to SS), both are
//     N^2: the characters behind each edit move, whatever holds the runs;
//   - copying the whole text.
//
//   build/bench/quillora_bench --benchmark_filter=AttributedText
#include <benchmark/benchmark.h>

#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "quillora/platform/text/attributed_text.h"

namespace quillora {
namespace {

constexpr std::size_t kRunLength = 8;

const std::vector<Attributes>& palette() {
  static const std::vector<Attributes> styles = [] {
    std::vector<Attributes> out;
    for (int i = 0; i < 16; ++i) {
      Attributes a;
      a.set(NSFontAttributeName, Font{i % 2 ? u"Times" : u"Helvetica", 10.0 + i % 4, i % 3 == 0, i % 5 == 0});
      if (i % 4 == 1) a.set(NSForegroundColorAttributeName, Color{i / 16.0, 0.2, 0.4, 1});
      out.push_back(std::move(a));
    }
    return out;
  }();
  return styles;
}

// Run i has palette()[i % 16]: neighbours always differ.
AttributedText document(std::size_t runs) {
  AttributedText t;
  const std::u16string piece(kRunLength, u'x');
  for (std::size_t i = 0; i < runs; ++i) t.append(piece, palette()[i % palette().size()]);
  return t;
}

// The peer: characters and a map from each run's start to its attributes.
struct MapRuns {
  std::u16string chars;
  std::map<std::size_t, std::shared_ptr<const Attributes>> runs;

  explicit MapRuns(std::size_t count) {
    std::vector<std::shared_ptr<const Attributes>> shared;
    for (const Attributes& a : palette()) shared.push_back(std::make_shared<const Attributes>(a));
    chars.assign(count * kRunLength, u'x');
    for (std::size_t i = 0; i < count; ++i) runs.emplace_hint(runs.end(), i * kRunLength, shared[i % shared.size()]);
  }

  const Attributes& at(std::size_t index) const { return *std::prev(runs.upper_bound(index))->second; }

  // Replaces the run starting at `start` (length `length`) with `with`; the
  // starts behind it move.
  void replaceRun(std::size_t start, std::size_t length, std::u16string_view with) {
    chars.replace(start, length, with);
    const auto delta = static_cast<std::ptrdiff_t>(with.size()) - static_cast<std::ptrdiff_t>(length);
    if (delta == 0) return;
    std::vector<std::pair<std::size_t, std::shared_ptr<const Attributes>>> behind(runs.upper_bound(start), runs.end());
    runs.erase(runs.upper_bound(start), runs.end());
    for (auto& [s, a] : behind) runs.emplace_hint(runs.end(), s + static_cast<std::size_t>(delta), std::move(a));
  }
};

std::vector<std::size_t> randomPositions(std::size_t length) {
  std::mt19937_64 rng(7);
  std::vector<std::size_t> out(4096);
  for (std::size_t& p : out) p = std::uniform_int_distribution<std::size_t>(0, length - 1)(rng);
  return out;
}

void BM_AttributedTextLookup(benchmark::State& state) {
  const AttributedText t = document(static_cast<std::size_t>(state.range(0)));
  const std::vector<std::size_t> positions = randomPositions(t.length());
  for (auto _ : state) {
    for (std::size_t p : positions) {
      Range r;
      benchmark::DoNotOptimize(&t.attributesAtIndex(p, &r));
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(positions.size()));
}
BENCHMARK(BM_AttributedTextLookup)->Range(1 << 10, 1 << 20);

void BM_AttributedTextLookupMapPeer(benchmark::State& state) {
  const MapRuns m(static_cast<std::size_t>(state.range(0)));
  const std::vector<std::size_t> positions = randomPositions(m.chars.size());
  for (auto _ : state) {
    for (std::size_t p : positions) benchmark::DoNotOptimize(&m.at(p));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(positions.size()));
}
BENCHMARK(BM_AttributedTextLookupMapPeer)->Range(1 << 10, 1 << 20);

const std::u16string& longer() {
  static const std::u16string s(kRunLength + 1, u'X');
  return s;
}

// `grow`: each run gets one character more, so the characters behind each
// edit move too, whatever holds the runs.
void walkEditingEachRun(benchmark::State& state, bool grow) {
  const AttributedText source = document(static_cast<std::size_t>(state.range(0)));
  const std::u16string_view with = grow ? std::u16string_view(longer()) : std::u16string_view(longer()).substr(1);
  for (auto _ : state) {
    state.PauseTiming();
    AttributedText t = source;
    state.ResumeTiming();
    for (std::size_t p = 0; p < t.length();) {
      Range run;
      (void)t.attributesAtIndex(p, &run, {p, t.length() - p});
      t.mutableString().replaceCharactersInRange(run, with);
      p += with.size();
    }
    benchmark::DoNotOptimize(t.length());
  }
  state.SetComplexityN(state.range(0));
}

void BM_AttributedTextWalkEditingEachRun(benchmark::State& state) { walkEditingEachRun(state, false); }
BENCHMARK(BM_AttributedTextWalkEditingEachRun)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity();

void BM_AttributedTextWalkGrowingEachRun(benchmark::State& state) { walkEditingEachRun(state, true); }
BENCHMARK(BM_AttributedTextWalkGrowingEachRun)->RangeMultiplier(2)->Range(1 << 10, 1 << 14)->Complexity();

void walkEditingEachRunMapPeer(benchmark::State& state, bool grow) {
  const MapRuns source(static_cast<std::size_t>(state.range(0)));
  const std::u16string_view with = grow ? std::u16string_view(longer()) : std::u16string_view(longer()).substr(1);
  for (auto _ : state) {
    state.PauseTiming();
    MapRuns m = source;
    state.ResumeTiming();
    for (auto it = m.runs.begin(); it != m.runs.end();) {
      const std::size_t start = it->first;
      m.replaceRun(start, kRunLength, with);
      it = m.runs.upper_bound(start);
    }
    benchmark::DoNotOptimize(m.chars.size());
  }
  state.SetComplexityN(state.range(0));
}

void BM_AttributedTextWalkEditingEachRunMapPeer(benchmark::State& state) { walkEditingEachRunMapPeer(state, false); }
BENCHMARK(BM_AttributedTextWalkEditingEachRunMapPeer)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity();

void BM_AttributedTextWalkGrowingEachRunMapPeer(benchmark::State& state) { walkEditingEachRunMapPeer(state, true); }
BENCHMARK(BM_AttributedTextWalkGrowingEachRunMapPeer)->RangeMultiplier(2)->Range(1 << 10, 1 << 14)->Complexity();

void BM_AttributedTextCopy(benchmark::State& state) {
  const AttributedText t = document(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    AttributedText copy = t;
    benchmark::DoNotOptimize(copy.runCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AttributedTextCopy)->Range(1 << 10, 1 << 20);

void BM_AttributedTextCopyMapPeer(benchmark::State& state) {
  const MapRuns m(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    MapRuns copy = m;
    benchmark::DoNotOptimize(copy.runs.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AttributedTextCopyMapPeer)->Range(1 << 10, 1 << 20);

}  // namespace
}  // namespace quillora
