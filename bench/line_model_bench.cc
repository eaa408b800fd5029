// SPDX-License-Identifier: Apache-2.0
// lines() over large texts: the target is at least 1 GB/s of UTF-16 input
// with at most one allocation per line.
//
//   quillora_bench --benchmark_filter=Lines
//
// Run with GLIBC_TUNABLES=glibc.malloc.trim_threshold=4000000000 to measure a
// warm heap: otherwise every iteration hands its 100 MB back to the kernel and
// faults it in again, which on a virtual machine costs more than the work.
//
// The "allocs/line" counter counts calls of operator new during the timed
// loop, divided by the lines made. This file holds the one replacement of the
// global operator new in quillora_bench; it costs one relaxed atomic add.
#include <benchmark/benchmark.h>

// GCC takes the free() in the replaced operator delete for a mismatch with new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>

#include "quillora/text/line_model.h"

namespace {

std::atomic<std::size_t> allocations{0};

}  // namespace

void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Prose-like lines of 20 to 100 units (mean about 60), LF or CR LF ended.
std::u16string makeText(std::size_t units, bool crlf) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> len(20, 100), letter(0, 30);
  std::u16string text;
  text.reserve(units + 128);
  while (text.size() < units) {
    for (int n = len(rng); n > 0; --n) {
      int l = letter(rng);
      text.push_back(l < 26 ? static_cast<char16_t>(u'a' + l) : u' ');
    }
    if (crlf) text.push_back(u'\r');
    text.push_back(u'\n');
  }
  return text;
}

const std::u16string& text100MB() {
  static const std::u16string t = makeText(50u << 20, false);  // 50 Mi units = 100 MiB of UTF-16
  return t;
}

void BM_Lines(benchmark::State& state) {
  const std::u16string& text = text100MB();
  std::size_t made = 0;
  const std::size_t before = allocations.load();
  for (auto _ : state) {
    std::vector<std::u16string> ls = quillora::lines(text);
    made += ls.size();
    benchmark::DoNotOptimize(ls.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
  state.counters["allocs/line"] = static_cast<double>(allocations.load() - before) / static_cast<double>(made);
}
BENCHMARK(BM_Lines)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// lines() alone: the list is freed outside the timed part.
void BM_LinesWithoutFree(benchmark::State& state) {
  const std::u16string& text = text100MB();
  for (auto _ : state) {
    std::vector<std::u16string> ls = quillora::lines(text);
    benchmark::DoNotOptimize(ls.data());
    state.PauseTiming();
    ls = {};
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_LinesWithoutFree)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The scan alone: what the services use instead of the copied list.
void BM_ForEachLine(benchmark::State& state) {
  const std::u16string& text = text100MB();
  for (auto _ : state) {
    std::size_t total = 0;
    quillora::forEachLine(text, [&](std::u16string_view line) { total += line.size(); });
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_ForEachLine)->Unit(benchmark::kMillisecond);

void BM_NumberOfLinesCrLf(benchmark::State& state) {
  static const std::u16string text = makeText(8u << 20, true);
  for (auto _ : state) benchmark::DoNotOptimize(quillora::numberOfLines(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_NumberOfLinesCrLf)->Unit(benchmark::kMillisecond);

// The same walk with a unit-by-unit scan, the reference for the vector scan
// in line_model.cc.
void BM_ForEachLineScalarScan(benchmark::State& state) {
  const std::u16string& text = text100MB();
  for (auto _ : state) {
    std::size_t total = 0;
    const std::size_t n = text.size();
    for (std::size_t start = 0; start < n;) {
      std::size_t i = start;
      while (i < n && !quillora::isFeedCharacter(text[i])) ++i;
      const std::size_t end = quillora::line_model_internal::endAfterFeed(text.data(), i, n);
      total += end - start;
      start = end;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_ForEachLineScalarScan)->Unit(benchmark::kMillisecond);

}  // namespace
