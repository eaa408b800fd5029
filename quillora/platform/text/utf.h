// SPDX-License-Identifier: Apache-2.0
// UTF-8 <-> UTF-16 transcoding at the edges of the program.
//
//   std::u16string text;
//   Utf8Result r = decodeUtf8(bytes, text, /*final=*/true);
//   if (r.status == Utf8Status::Invalid) report(r.position);  // byte offset
//   std::string out = utf8FromUtf16(text);
//
// Every request passes through here twice, so both directions run on SSE4.1
// or AVX2 blocks when the processor has them, for ASCII and mixed scripts
// alike, with the scalar code (utf_internal.h) as the exact reference
// (bench/foundation_bench.cc). Decoding is
// strict: overlong forms, surrogates and values above U+10FFFF are invalid. A
// byte-order mark is a character like any other and is kept.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// OutputTooSmall comes only from the buffer forms.
enum class Utf8Status { Ok, Invalid, Incomplete, OutputTooSmall };

// What a decoding or check did: its status, and where in the input it stopped.
struct QUILLORA_API Utf8Result {
  // How the input ended.
  Utf8Status status;
  // Ok: bytes consumed (all). Invalid: offset of the bad sequence's first byte.
  // Incomplete (only when not final): bytes consumed; the rest starts a
  // sequence that continues in the next chunk.
  std::size_t position;
};

// Appends the UTF-16 form of `in` to `out`. On Invalid, `out` holds the units
// decoded before the bad sequence.
QUILLORA_API Utf8Result decodeUtf8(std::string_view in, std::u16string& out, bool final = true);

// Checks without decoding: Ok, or Invalid with the offset (a cut-off sequence
// at the end is invalid).
[[nodiscard]] QUILLORA_API Utf8Result validateUtf8(std::string_view in) noexcept;

// The number of bytes of the UTF-8 form of `in` (a lone surrogate counts as
// the three bytes of U+FFFD). One vectorised pass.
[[nodiscard]] QUILLORA_API std::size_t utf8Length(std::u16string_view in) noexcept;
// Appends the UTF-8 form of `in` to `out`; a lone surrogate becomes U+FFFD.
// `out` grows once, by exactly the bytes appended.
QUILLORA_API void appendUtf8(std::u16string_view in, std::string& out);
[[nodiscard]] QUILLORA_API std::string utf8FromUtf16(std::u16string_view in);
// For texts known to be valid (literals, our own files); invalid bytes become U+FFFD.
[[nodiscard]] QUILLORA_API std::u16string utf16FromUtf8(std::string_view in);

// Offset of the first invalid sequence, or none when `in` is valid UTF-8.
[[nodiscard]] QUILLORA_API std::optional<std::size_t> firstInvalidUtf8(std::string_view in) noexcept;
// True when every surrogate in `text` is part of a pair.
[[nodiscard]] QUILLORA_API bool isWellFormedUtf16(std::u16string_view text) noexcept;

// The buffer forms, for callers with storage of their own: no allocation,
// the same kernels and results as the forms above.
//
//   char16_t units[256];
//   Utf16Written w = decodeUtf8(bytes, units);   // bytes.size() <= 256
//   std::optional<std::size_t> n = encodeUtf8(text, buffer);

// What a buffer decoding did: as Utf8Result, with the number of units written.
struct QUILLORA_API Utf16Written {
  // How the input ended.
  Utf8Status status;
  // As in Utf8Result; for OutputTooSmall, the bytes taken: the sequences
  // whose units fit, none cut.
  std::size_t position;
  std::size_t written;  // units stored in `out`
};

// The UTF-16 form of `in` into `out`, as decodeUtf8 gives it. UTF-8 never
// gives more units than bytes: in.size() units are always room enough; with
// less, OutputTooSmall once the next sequence does not fit.
[[nodiscard]] QUILLORA_API Utf16Written decodeUtf8(std::string_view in, std::span<char16_t> out, bool final = true) noexcept;

// The UTF-8 form of `in` into `out` (a lone surrogate as U+FFFD), and the
// bytes written: utf8Length(in). None, with nothing written, when `out` is
// shorter than that.
[[nodiscard]] QUILLORA_API std::optional<std::size_t> encodeUtf8(std::u16string_view in, std::span<char> out) noexcept;

}  // namespace quillora
