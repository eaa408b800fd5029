// SPDX-License-Identifier: Apache-2.0
// Hex digits, for the readers that meet them in escapes and data: "%41" in
// URIs, "\x41" in mount tables, "<41>" in property lists, "\'41" in RTF.
//
//   hexDigitValue('b')    // 11
//   hexDigitValue(u'G')   // -1
#pragma once

#include <type_traits>

namespace quillora {

// The value of a hex digit ("0"-"9", "a"-"f", "A"-"F", either case), -1 for
// any other unit. Takes a byte (char, unsigned char) or a UTF-16 unit; a
// byte is read as unsigned, so no byte above 0x7F is a digit.
template <class Unit>
[[nodiscard]] constexpr int hexDigitValue(Unit unit) noexcept {
  static_assert(std::is_integral_v<Unit>);
  const auto c = static_cast<char32_t>(static_cast<std::make_unsigned_t<Unit>>(unit));
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  const char32_t lower = c | 0x20;  // "A"-"F" to "a"-"f"; moves nothing else into that range
  if (lower >= U'a' && lower <= U'f') return static_cast<int>(lower - U'a' + 10);
  return -1;
}

}  // namespace quillora
