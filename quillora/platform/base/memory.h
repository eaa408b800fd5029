// SPDX-License-Identifier: Apache-2.0
// Hints to the kernel about large buffers.
#pragma once

#include <cstddef>
#include <vector>

#include "quillora/platform/base/export.h"

namespace quillora {

// Asks for transparent huge pages over the whole pages inside [p, p + bytes),
// before they are first touched: a 200 MB text then faults in about 100
// times instead of 50,000 (bench/compare_case.sh). Small buffers and
// kernels without the feature are left alone.
QUILLORA_API void adviseHugePages(void* p, std::size_t bytes);

// Reserves room for `n` elements and advises huge pages over it.
template <class Container>
void reserveLarge(Container& c, std::size_t n) {
  c.reserve(n);
  adviseHugePages(c.data() + c.size(), (c.capacity() - c.size()) * sizeof(*c.data()));
}

// A vector of n values whose pages are asked for as huge pages before they
// are first touched.
template <class T>
std::vector<T> largeVector(std::size_t n) {
  std::vector<T> v;
  v.reserve(n);
  adviseHugePages(v.data(), n * sizeof(T));
  v.resize(n);
  return v;
}

}  // namespace quillora
