// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/base/cpu_features.h"

#include <cpuid.h>

// glibc has asked the processor already, before main: reading its answers
// costs nothing, while the compiler's own check runs cpuid a dozen times at
// start, and cpuid is slow in a virtual machine.
// clang has no _Bool in C++, which that header uses.
#if __has_include(<sys/platform/x86.h>) && !defined(__clang__)
#include <sys/platform/x86.h>
#define QUILLORA_CPU(glibcName, gccName) CPU_FEATURE_ACTIVE(glibcName)
#else
#define QUILLORA_CPU(glibcName, gccName) (__builtin_cpu_init(), __builtin_cpu_supports(gccName))
#endif

namespace quillora {

namespace {

bool supports(SimdLevel level) {
  switch (level) {
    case SimdLevel::Avx2: return QUILLORA_CPU(AVX2, "avx2") && QUILLORA_CPU(POPCNT, "popcnt");
    case SimdLevel::Sse41: return QUILLORA_CPU(SSE4_1, "sse4.1") && QUILLORA_CPU(POPCNT, "popcnt");
    default: return true;
  }
}

}  // namespace

bool cpuRunsSsse3() {
  static const bool yes = QUILLORA_CPU(SSSE3, "ssse3") && QUILLORA_CPU(POPCNT, "popcnt");
  return yes;
}

bool cpuRuns(SimdLevel level) {
  static const bool avx2 = supports(SimdLevel::Avx2), sse41 = supports(SimdLevel::Sse41);
  switch (level) {
    case SimdLevel::Avx2: return avx2;
    case SimdLevel::Sse41: return sse41;
    default: return true;
  }
}

SimdLevel bestSimdLevel() {
  return cpuRuns(SimdLevel::Avx2) ? SimdLevel::Avx2 : cpuRuns(SimdLevel::Sse41) ? SimdLevel::Sse41 : SimdLevel::Scalar;
}

bool cpuSplitsWideVectors() {
  static const bool yes = [] {
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) return false;
    const bool amd = ebx == 0x68747541 && edx == 0x69746E65 && ecx == 0x444D4163;  // "AuthenticAMD"
    if (!amd || !__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    unsigned family = (eax >> 8) & 0xF, model = (eax >> 4) & 0xF;
    if (family == 0xF) {
      family += (eax >> 20) & 0xFF;
      model |= (eax >> 12) & 0xF0;
    }
    return family == 0x17 && model < 0x30;
  }();
  return yes;
}

}  // namespace quillora
