// SPDX-License-Identifier: Apache-2.0
// The timing loops of the RTF benchmarks: reading given RTF, writing given
// styled text, with the bytes per second and the size for the Complexity
// line (`n`: what the case grows by).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "quillora/platform/rich/rtf_reader.h"
#include "quillora/platform/rich/rtf_writer.h"

namespace quillora::bench {

inline void timeRTFRead(benchmark::State& state, const Data& rtf, std::int64_t n) {
  for (auto _ : state) {
    auto t = readRTF(rtf);
    benchmark::DoNotOptimize(t);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rtf.size()));
  state.SetComplexityN(n);
  state.counters["MB"] = double(rtf.size()) / 1e6;
}

inline void timeRTFWrite(benchmark::State& state, const AttributedText& t, bool sizeIsN) {
  std::size_t size = 0;
  for (auto _ : state) {
    Data rtf = writeRTF(t, {0, t.length()});
    size = rtf.size();
    benchmark::DoNotOptimize(rtf);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.SetComplexityN(sizeIsN ? static_cast<std::int64_t>(size) : state.range(0));
  state.counters["MB"] = double(size) / 1e6;
}

}  // namespace quillora::bench
