// SPDX-License-Identifier: Apache-2.0
// Rotation of the ASCII letters: ROT13 and its general form.
//
//   stringByRotating13(u"Hello")   // u"Uryyb"; applied twice gives the text back
//   stringByRotating(u"zZ", 1)     // u"aA"
//   stringByRotating(u"aA", -1)    // u"zZ": a negative count turns back
//
// Only U+0041..U+005A and U+0061..U+007A move, each within its own alphabet;
// every other unit, accented letters and surrogates included, stays. The
// result has the length of the input.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"

namespace quillora {

// `text` with every ASCII letter moved 13 places on in its alphabet; empty for empty text.
[[nodiscard]] QUILLORA_API std::u16string stringByRotating13(std::u16string_view text);

// Every ASCII letter moved n places on (n mod 26). For an empty text or a
// multiple of 26, the text unchanged.
[[nodiscard]] QUILLORA_API std::u16string stringByRotating(std::u16string_view text, std::uint64_t n);

// In place, for callers that own the text.
QUILLORA_API void rotate13(std::u16string& text);
QUILLORA_API void rotate(std::u16string& text, std::uint64_t n);

// A signed count: n places on, or -n places back for a negative n, which is
// the same as ((n mod 26) + 26) mod 26 places on. (An unsigned count takes
// the forms above, so stringByRotating(t, 1) and a uint64_t both work.)
[[nodiscard]] constexpr std::uint64_t rotationPlaces(std::int64_t n) {
  return static_cast<std::uint64_t>((n % 26 + 26) % 26);
}
template <std::signed_integral N>
[[nodiscard]] std::u16string stringByRotating(std::u16string_view text, N n) {
  return stringByRotating(text, rotationPlaces(static_cast<std::int64_t>(n)));
}
template <std::signed_integral N>
void rotate(std::u16string& text, N n) {
  rotate(text, rotationPlaces(static_cast<std::int64_t>(n)));
}

}  // namespace quillora
