/*
 * Asks CPUID which vector kernels an x86 processor can run. Each answer is worked out on first use
 * and kept in a function-local static, so later calls, from whichever thread, just read it.
 */
#include "host/platform/base/cpu_features.h"

#include <cpuid.h>

namespace quillora {

namespace {

bool supports(SimdLevel level) {
  __builtin_cpu_init();
  switch (level) {
    case SimdLevel::Avx2: return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    case SimdLevel::Sse41: return __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("popcnt");
    default: return true;
  }
}

}  // namespace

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
    // Base family 0xF means the extended fields count too: extended family 8 gives 0xF + 8 = 0x17,
    // and extended model 3 with base model 1 gives 0x31, which is no longer below 0x30.
    if (family == 0xF) {
      family += (eax >> 20) & 0xFF;
      model |= (eax >> 12) & 0xF0;
    }
    return family == 0x17 && model < 0x30;
  }();
  return yes;
}

}  // namespace quillora
