// SPDX-License-Identifier: Apache-2.0
// Base64 (RFC 4648) into a caller's buffer, with the standard alphabet
// ("A"-"Z", "a"-"z", "0"-"9", "+", "/") or the URL one ("-", "_"), and the
// allocating forms over them. The lowest layer's codec: every layer above
// (data: URIs of the HTML reader, the Base64 text operations of files/) uses
// this one.
//
//   char out[base64EncodedLength(3, true)];
//   encodeBase64("abc", out);                         // {None, 4}: "YWJj"
//   std::array<char, 16> bytes;
//   decodeBase64("YW Jj\nZA==", bytes);               // {None, 4}: "abcd"
//   decodeBase64("YW*j", bytes);                      // {InvalidCharacter, 2}
//
// Encoding and decoding run on AVX2 or SSE4.1 blocks, chosen once at run time
// (detail/base64.h), with the scalar code as the exact reference; a block
// holding anything but alphabet digits is left to the scalar code, which
// then hands back to the blocks at the next group. Time O(n), no allocation
// in the buffer forms (bench/base64_bench.cc).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// Why a buffer form stopped; None when it did not.
enum class Base64Error : unsigned char {
  None,
  InvalidCharacter,  // not a digit of the alphabet, white space or padding; or a lone last digit
  OutputTooSmall,    // the buffer is shorter than the result
};

// What a buffer form did: with None, `count` is the units written; otherwise
// it is the position in the input of the fault (for OutputTooSmall, of the
// first group that did not fit; what came before it is written).
struct QUILLORA_API Base64Result {
  // None, or why the form stopped.
  Base64Error error = Base64Error::None;
  // With None, the units written; otherwise the input position of the fault.
  std::size_t count = 0;
  // Member-wise equality, for tests.
  friend bool operator==(const Base64Result&, const Base64Result&) = default;
};

// The two digits after 'z' and '9' that a decoder accepts.
enum class Base64Alphabet : unsigned char {
  Standard,  // "+" and "/"
  Url,       // "-" and "_"
  Either,    // both, as data: URIs are written in the wild
};

// The length of n bytes encoded: 4 for every 3 bytes, the last group 2 or 3
// characters long, or 4 with padding.
[[nodiscard]] constexpr std::size_t base64EncodedLength(std::size_t bytes, bool padded) noexcept {
  return padded ? (bytes + 2) / 3 * 4 : bytes / 3 * 4 + (bytes % 3 == 0 ? 0 : bytes % 3 + 1);
}

// Room enough for the bytes that n units of Base64 decode to.
[[nodiscard]] constexpr std::size_t base64DecodedRoom(std::size_t units) noexcept { return (units + 3) / 4 * 3; }

// The bytes encoded with the standard alphabet into `out`, the last group
// followed by `pad` (0: no padding). OutputTooSmall, writing nothing, when
// `out` is shorter than base64EncodedLength.
[[nodiscard]] QUILLORA_API Base64Result encodeBase64(std::string_view bytes, std::span<char> out, char pad = '=') noexcept;
[[nodiscard]] QUILLORA_API Base64Result encodeBase64(std::string_view bytes, std::span<char16_t> out,
                                        char16_t pad = u'=') noexcept;

// The bytes `text` encodes, into `out`. ASCII white space (space, TAB, CR,
// LF, FF) is skipped anywhere; "=" ends the data, and only "=" and white
// space may follow it; a last group of 2 or 3 digits gives 1 or 2 bytes
// (its spare bits are not checked), one of a single digit is an error.
// base64DecodedRoom(text.size()) is always room enough.
[[nodiscard]] QUILLORA_API Base64Result decodeBase64(std::string_view text, std::span<char> out,
                                        Base64Alphabet alphabet = Base64Alphabet::Standard) noexcept;
[[nodiscard]] QUILLORA_API Base64Result decodeBase64(std::u16string_view text, std::span<char> out,
                                        Base64Alphabet alphabet = Base64Alphabet::Standard) noexcept;

// The allocating forms: the bytes encoded with padding; the bytes decoded,
// none where decodeBase64 gives an error.
[[nodiscard]] QUILLORA_API std::string base64Encoded(std::string_view bytes);
[[nodiscard]] QUILLORA_API std::optional<std::string> base64Decoded(std::string_view text,
                                                       Base64Alphabet alphabet = Base64Alphabet::Standard);

}  // namespace quillora
