// Rotation of the ASCII letters: ROT13 and its general form.
//
//   stringByRotating13(u"Hello")   // u"Uryyb"; applied twice gives the text back
//   stringByRotating(u"zZ", 1)     // u"aA"
//
// Only U+0041..U+005A and U+0061..U+007A move, each within its own alphabet;
// every other unit, accented letters and surrogates included, stays. The
// result has the length of the input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillora {

[[nodiscard]] std::u16string stringByRotating13(std::u16string_view text);

// Every ASCII letter moved n places on (n mod 26). For an empty text or a
// multiple of 26, the text unchanged.
[[nodiscard]] std::u16string stringByRotating(std::u16string_view text, std::uint64_t n);

// In place, for callers that own the text.
void rotate13(std::u16string& text);
void rotate(std::u16string& text, std::uint64_t n);

}  // namespace quillora
