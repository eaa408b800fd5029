// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/base/memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace quillora {

// Rounds the start up and the end down to 2 MiB, so no page shared with a neighbour is advised: 8
// MiB at 0x300000 gives 0x400000 to 0xA00000.
void adviseHugePages(void* p, std::size_t bytes) {
  constexpr std::uintptr_t kHuge = 2u << 20;
  if (bytes < 4 * kHuge) return;
  auto begin = (reinterpret_cast<std::uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
  auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kHuge - 1);
  if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace quillora
