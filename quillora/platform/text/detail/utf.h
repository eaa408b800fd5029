// SPDX-License-Identifier: Apache-2.0
// The plain one-sequence-at-a-time transcoders behind utf.h. They are the
// reference the vector paths must match exactly (units, status, offset), and
// the vector paths fall back on them for whatever a block cannot take.
#pragma once

#include "quillora/platform/base/cpu_features.h"
#include "quillora/platform/base/export.h"
#include "quillora/platform/text/utf.h"

#include <string_view>

namespace quillora::utf_internal {

// Decodes into raw storage with room for in.size() units; `d` ends past the
// last unit written. Same results as decodeUtf8 on a single slice.
QUILLORA_API Utf8Result decodeUtf8Scalar(std::string_view in, char16_t*& d, bool final);
QUILLORA_API Utf8Result validateUtf8Scalar(std::string_view in);
// Encodes into raw storage with room for three bytes per unit; returns the
// end of what was written.
QUILLORA_API char* encodeUtf8Scalar(std::u16string_view in, char* d);
// The bytes encodeUtf8Scalar writes for `in`.
QUILLORA_API std::size_t utf8LengthScalar(std::u16string_view in);

// The vector paths, by instruction set. Each gives the same results as the
// scalar code for every input; kernelSupported says whether this processor
// runs it.
using Kernel = SimdLevel;
[[nodiscard]] QUILLORA_API bool kernelSupported(Kernel kernel);
QUILLORA_API Utf8Result decodeUtf8With(Kernel kernel, std::string_view in, char16_t*& d, bool final);
QUILLORA_API Utf8Result validateUtf8With(Kernel kernel, std::string_view in);
QUILLORA_API char* encodeUtf8With(Kernel kernel, std::u16string_view in, char* d);
QUILLORA_API std::size_t utf8LengthWith(Kernel kernel, std::u16string_view in);

// The versions decodeUtf8, validateUtf8 and appendUtf8 use: the best kernel
// the processor runs.
QUILLORA_API Utf8Result decodeUtf8Fast(std::string_view in, char16_t*& d, bool final);
QUILLORA_API Utf8Result validateUtf8Fast(std::string_view in);
QUILLORA_API char* encodeUtf8Fast(std::u16string_view in, char* d);
QUILLORA_API std::size_t utf8LengthFast(std::u16string_view in);

}  // namespace quillora::utf_internal
