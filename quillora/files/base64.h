// SPDX-License-Identifier: Apache-2.0
// Base64 with the standard alphabet ("A"-"Z", "a"-"z", "0"-"9", "+", "/"),
// and three rules of this library that callers rely on: encoded text carries
// no padding, the decoders take any character (one outside the alphabet,
// "=" and white space included, counts as the digit 0), and decoding to text
// stops at the first zero byte.
//
//   encodebase64(u"abc")                  // u"YWJj"
//   encodebase64(u"a")                    // u"YQ"
//   encodedBase64Data("a")                // u"YQ=="
//   decodebase64(u"YQ==")                 // u"a"
//   decodedBase64Data(u"YQ")              // "a\0\0": three bytes, no padding to drop
//
// A thin layer over the codec of quillora/platform/base/base64.h and its
// vector kernels (which also take these lenient rules); a caller with a
// buffer of its own, or wanting errors for bad digits, uses that one. Every
// function is O(n).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/encoding.h"
#include "quillora/platform/text/pasteboard_types.h"

namespace quillora {

// The bytes encoded, 4 characters for every 3 bytes. When the length is not
// a multiple of 3 the last group is shorter (2 or 3 characters), followed by
// `pad` twice or once unless pad is 0. None for no bytes.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> encodeBase64Bytes(std::string_view bytes, char16_t pad);

// The UTF-8 bytes of text up to its first U+0000 (a lone surrogate counts as
// U+FFFD), encoded without padding. None when that leaves no bytes.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> encodebase64(std::u16string_view text);

// The bytes encoded, padded with "=". None for no bytes.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> encodedBase64Data(std::string_view data);

// decodebase64UsingEncoding with UTF-8.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> decodebase64(std::u16string_view text);

// The text read four units at a time (missing units at the end count as 0),
// each group giving three bytes, up to the first zero byte, which ends the
// output; those bytes read as text in `encoding` (UTF-8, 4, strictly; or one
// of the encodings of encoding.h). Empty text gives empty text; none when no
// byte comes before a zero, when the bytes are not valid in the encoding or
// the encoding is not known.
[[nodiscard]] QUILLORA_API std::optional<std::u16string> decodebase64UsingEncoding(std::u16string_view text,
                                                                      StringEncoding encoding);

// The text read four units at a time, every group's three bytes kept (zero
// bytes too), then as many bytes dropped from the end as the text ends with
// "=". None for empty text or when nothing is left.
[[nodiscard]] QUILLORA_API std::optional<Data> decodedBase64Data(std::u16string_view text);

}  // namespace quillora
