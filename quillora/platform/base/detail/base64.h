// SPDX-License-Identifier: Apache-2.0
// The Base64 kernels behind base64.h: the scalar reference and the vector
// paths, each of which must give exactly the scalar result for every input.
// Units are UTF-16 code units (char16_t) or bytes (char); the vector blocks
// are the same for both but for how they load and store.
#pragma once

#include <cstddef>

#include "quillora/platform/base/export.h"
#include "quillora/platform/base/base64.h"
#include "quillora/platform/base/cpu_features.h"

namespace quillora::base64_internal {

using Kernel = SimdLevel;

// Whether this processor runs the kernel; the kernel base64.h uses: AVX2,
// except on processors that split 256-bit vectors in halves, then SSE4.1.
[[nodiscard]] QUILLORA_API bool kernelSupported(Kernel kernel) noexcept;
[[nodiscard]] QUILLORA_API Kernel bestKernel() noexcept;

// Encodes n bytes into 4 * ceil(n / 3) units, the last group formed as if
// zero bytes followed the input. The caller shortens the last group.
QUILLORA_API void encodeScalar(const unsigned char* in, std::size_t n, char16_t* out) noexcept;
QUILLORA_API void encodeScalar(const unsigned char* in, std::size_t n, char* out) noexcept;
QUILLORA_API void encodeWith(Kernel kernel, const unsigned char* in, std::size_t n, char16_t* out) noexcept;
QUILLORA_API void encodeWith(Kernel kernel, const unsigned char* in, std::size_t n, char* out) noexcept;

// The lenient rules of the text layer: every unit outside the alphabet counts
// as the digit 0. Decodes n units into 3 * ceil(n / 4) bytes (missing units
// count as 0) and answers that count. `out` has room for it and 32 bytes more.
QUILLORA_API std::size_t decodeDataScalar(const char16_t* in, std::size_t n, unsigned char* out) noexcept;
QUILLORA_API std::size_t decodeDataWith(Kernel kernel, const char16_t* in, std::size_t n, unsigned char* out) noexcept;

// The same up to the first zero byte, which is not stored; answers the bytes
// stored.
QUILLORA_API std::size_t decodeTextScalar(const char16_t* in, std::size_t n, unsigned char* out) noexcept;
QUILLORA_API std::size_t decodeTextWith(Kernel kernel, const char16_t* in, std::size_t n, unsigned char* out) noexcept;

// The strict decoder of base64.h with a chosen kernel (Scalar: the reference).
QUILLORA_API Base64Result decodeStrictWith(Kernel kernel, const char* in, std::size_t n, char* out, std::size_t room,
                              Base64Alphabet alphabet) noexcept;
QUILLORA_API Base64Result decodeStrictWith(Kernel kernel, const char16_t* in, std::size_t n, char* out, std::size_t room,
                              Base64Alphabet alphabet) noexcept;

// The vector parts alone: how many leading input bytes (a multiple of 3) or
// units (a multiple of 4) they took, writing the output for those. Decoding
// takes only whole blocks of units of the standard alphabet, and with
// stopAtZero only blocks that give no zero byte; it stores up to 4 bytes past
// the output of the units it takes.
QUILLORA_API std::size_t encodeBlocks(Kernel kernel, const unsigned char* in, std::size_t n, char16_t* out) noexcept;
QUILLORA_API std::size_t encodeBlocks(Kernel kernel, const unsigned char* in, std::size_t n, char* out) noexcept;
QUILLORA_API std::size_t decodeBlocks(Kernel kernel, const char16_t* in, std::size_t n, unsigned char* out,
                         bool stopAtZero) noexcept;
QUILLORA_API std::size_t decodeBlocks(Kernel kernel, const char* in, std::size_t n, unsigned char* out) noexcept;

}  // namespace quillora::base64_internal
