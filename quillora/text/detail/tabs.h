// SPDX-License-Identifier: Apache-2.0
// The kernels behind tabs.h, by instruction set, for the tests that hold
// each to the same results whatever processor they run on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora::tabs_internal {

enum class Kernel { Scalar, Sse2, Avx2 };

// Whether this build and processor run `kernel`.
[[nodiscard]] QUILLORA_API bool kernelSupported(Kernel kernel);

// decodedTabsLength, appendDecodingTabs and appendEncodingTabs on one kernel;
// the public forms take the best the processor runs.
[[nodiscard]] QUILLORA_API std::size_t decodedTabsLengthWith(Kernel kernel, std::u16string_view text, unsigned width);
QUILLORA_API void appendDecodingTabsWith(Kernel kernel, std::u16string& out, std::u16string_view text, unsigned width);
QUILLORA_API void appendEncodingTabsWith(Kernel kernel, std::u16string& out, std::u16string_view text, unsigned width);

}  // namespace quillora::tabs_internal
