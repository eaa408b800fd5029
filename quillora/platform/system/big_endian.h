// SPDX-License-Identifier: Apache-2.0
// Big-endian fields of the desktop's binary file formats (resource maps,
// AppleDouble), read from and appended to byte strings.
//
//   std::uint32_t n = big_endian::read32(bytes, 4);   // bytes[4..8)
//   big_endian::append16(out, 0xFFFF);
//
// The readers do not check bounds: callers check the whole field first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillora::big_endian {

// The 16 (24, 32) bits at b[at...], most significant byte first; `at` plus the width must lie inside `b`.
[[nodiscard]] inline std::uint16_t read16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) << 8 | static_cast<unsigned char>(b[at + 1]));
}
[[nodiscard]] inline std::uint32_t read24(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<unsigned char>(b[at + 2]);
}
[[nodiscard]] inline std::uint32_t read32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(read16(b, at)) << 16 | read16(b, at + 2);
}

// Appends the low 16 (24, 32) bits of `v` to `out`, most significant byte first.
inline void append16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v >> 8 & 0xFF);
  out += static_cast<char>(v & 0xFF);
}
inline void append24(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v >> 16 & 0xFF);
  append16(out, v);
}
inline void append32(std::string& out, std::uint32_t v) {
  append16(out, v >> 16);
  append16(out, v);
}
// Overwrites the four bytes out[at...] with `v`, most significant byte first; they must exist.
inline void put32(std::string& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<char>(v >> 24 & 0xFF);
  out[at + 1] = static_cast<char>(v >> 16 & 0xFF);
  out[at + 2] = static_cast<char>(v >> 8 & 0xFF);
  out[at + 3] = static_cast<char>(v & 0xFF);
}

// Whether [offset, offset + length) lies within a buffer of `size` bytes,
// without overflow.
[[nodiscard]] inline bool fits(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

// What a parser of these formats answers when it stops at `offset` for `why`:
// no value, the offset and the reason (AppleDoubleParse, ResourceMapParse).
template <class Parse>
[[nodiscard]] Parse failedAt(std::size_t offset, std::string_view why) {
  Parse r;
  r.errorOffset = offset;
  r.error = why;
  return r;
}

}  // namespace quillora::big_endian
