// SPDX-License-Identifier: Apache-2.0
// What the processor's vector units run, asked once per process, for the
// codecs that pick a kernel at run time (UTF-8, Base64).
//
//   if (cpuRuns(SimdLevel::Avx2)) ...
#pragma once

#include "quillora/platform/base/export.h"

namespace quillora {

// The instruction sets our vector kernels are written for. Each level also
// asks for popcnt, which every processor with it has and the kernels use.
enum class SimdLevel { Scalar, Sse41, Avx2 };

// Whether this processor runs code of that level (Scalar: always).
[[nodiscard]] QUILLORA_API bool cpuRuns(SimdLevel level);

// Whether the processor runs SSSE3 and popcnt, for the one kernel written
// for them (word counts).
[[nodiscard]] QUILLORA_API bool cpuRunsSsse3();

// The highest level the processor runs.
[[nodiscard]] QUILLORA_API SimdLevel bestSimdLevel();

// Whether the processor runs every 256-bit operation as two 128-bit halves
// (the first Zen cores: AMD family 0x17 below model 0x30), where 256-bit
// kernels gain nothing over 128-bit ones and lose on lane crossings.
[[nodiscard]] QUILLORA_API bool cpuSplitsWideVectors();

}  // namespace quillora
