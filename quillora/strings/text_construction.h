// SPDX-License-Identifier: Apache-2.0
// Making texts: from components, bytes, a single unit; the empty tests.
//
//   stringWithComponents(u"a", {u"b", u"c"});                       // u"a.b.c"
//   stringWithCString("caf\xE9", 4, NSISOLatin1StringEncoding);     // u"caf\u00E9"
//   isStringEmpty(std::nullopt);                                    // true
//
// Bytes are decoded strictly in the platform's encoding numbers
// (host/platform/text/encoding.h): bytes invalid in the encoding, or an
// encoding without a converter, give none.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/encoding.h"

namespace quillora {

// True for none and for the empty text; isStringNotEmpty is the opposite.
[[nodiscard]] inline bool isStringEmpty(std::optional<std::u16string_view> text) { return !text || text->empty(); }
[[nodiscard]] inline bool isStringNotEmpty(std::optional<std::u16string_view> text) { return !isStringEmpty(text); }

// `first`, then each further text preceded by ".", up to the first none
// among them; none when `first` is none.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> stringWithComponents(
    std::optional<std::u16string_view> first, std::initializer_list<std::optional<std::u16string_view>> rest = {});

// The text of `bytes` in `encoding`, or none.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> stringWithData(std::string_view bytes, StringEncoding encoding);

// A text of the one unit `c`.
[[nodiscard]] inline std::u16string stringWithCharacter(char16_t c) { return std::u16string(1, c); }

// The text of exactly `length` bytes at `bytes` (which may hold zero bytes);
// none for null bytes.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> stringWithCString(const char* bytes, std::size_t length,
                                                              StringEncoding encoding);
// The text of the bytes up to the first zero byte; none for null bytes. For
// the 8-bit encodings only: in UTF-16 and UTF-32 a zero byte is part of a
// character.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> stringWithNullTerminatedCString(const char* bytes,
                                                                            StringEncoding encoding);

// The same under the names of the initialisers.
[[nodiscard]] inline std::u16string initWithCharacter(char16_t c) { return stringWithCharacter(c); }
[[nodiscard]] inline std::optional<std::u16string> initWithCString(const char* bytes, std::size_t length,
                                                                   StringEncoding encoding) {
  return stringWithCString(bytes, length, encoding);
}
[[nodiscard]] inline std::optional<std::u16string> initWithNullTerminatedCString(const char* bytes,
                                                                                 StringEncoding encoding) {
  return stringWithNullTerminatedCString(bytes, encoding);
}

}  // namespace quillora
