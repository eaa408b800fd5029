// Hints to the kernel about large buffers.
#pragma once

#include <cstddef>

namespace quillora {

// Asks for transparent huge pages over the whole pages inside [p, p + bytes),
// before they are first touched: a 200 MB text then faults in about 100
// times instead of 50,000 (bench/compare_case.sh). Small buffers and
// kernels without the feature are left alone.
void adviseHugePages(void* p, std::size_t bytes);

// Reserves room for `n` elements and advises huge pages over it.
template <class Container>
void reserveLarge(Container& c, std::size_t n) {
  c.reserve(n);
  adviseHugePages(c.data() + c.size(), (c.capacity() - c.size()) * sizeof(*c.data()));
}

}  // namespace quillora
