// SPDX-License-Identifier: Apache-2.0
// Converters between bytes and UTF-16 into buffers of the caller's, and the
// ASCII test of bytes.
//
//   char16_t units[64];
//   std::size_t written;
//   if (convertUTF8ToUnicode("caf\xC3\xA9", units, &written) == 0) use({units, written});
//   convertEncodingToUnicode("\x82\xA0", NSShiftJISStringEncoding, units, &written);   // 1, written 1
//
// The UTF-8 converters are made once per process (initUnicodeConverters, on
// first use) and kept; each use clears their state first. They are strict:
// an invalid or cut-off sequence, or a lone surrogate, is an error.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/encoding.h"

namespace quillora {

// Makes the two UTF-8 converters on the first call; later calls do nothing.
// False when ICU cannot make them.
QUILLORA_API bool initUnicodeConverters();

// Converts `bytes` into `out`. 0 for success, else ICU's error code:
// U_BUFFER_OVERFLOW_ERROR (15) when the text does not fit, U_ILLEGAL_CHAR_FOUND
// (12), U_TRUNCATED_CHAR_FOUND (11) and the like for bad input. `written`,
// when given, gets the number of units written, also on failure.
[[nodiscard]] QUILLORA_API int convertUTF8ToUnicode(std::string_view bytes, std::span<char16_t> out,
                                       std::size_t* written = nullptr);
// The same from UTF-16 units to UTF-8 bytes.
[[nodiscard]] QUILLORA_API int convertUnicodeToUTF8(std::u16string_view units, std::span<char> out,
                                       std::size_t* written = nullptr);

// Converts `bytes` in `source` (a number of host/platform/text/encoding.h)
// into `out` with a converter made for this call: 1 when all of it was
// converted and fits, 0 otherwise, also when no converter can be made for
// `source`. `written` gets the units written: on overflow as many as fit,
// on any other failure 0.
[[nodiscard]] QUILLORA_API int convertEncodingToUnicode(std::string_view bytes, StringEncoding source, std::span<char16_t> out,
                                           std::size_t* written = nullptr);

// True when every byte is below 0x80; true for no bytes.
[[nodiscard]] QUILLORA_API bool isAsciiString(std::string_view bytes);

}  // namespace quillora
