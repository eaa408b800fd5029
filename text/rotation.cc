#include "text/rotation.h"

namespace quillora {

namespace {

// No table and no branch per unit: the letter test is an unsigned range check
// on the unit folded to lower case, so the loop vectorises (bench/rotation_bench.cc).
void rotateUnits(char16_t* p, std::size_t n, unsigned k) {
  if (k == 0) return;
  const auto up = static_cast<char16_t>(k);
  const auto down = static_cast<char16_t>(26 - k);
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = p[i];
    const auto index = static_cast<char16_t>((c | 0x20) - u'a');  // 0..25 for a letter
    const bool letter = index < 26;  // (c | 0x20) in a..z: c is in A..Z or a..z
    const char16_t shifted = index < 26 - k ? static_cast<char16_t>(c + up) : static_cast<char16_t>(c - down);
    p[i] = letter ? shifted : c;
  }
}

}  // namespace

void rotate(std::u16string& text, std::uint64_t n) { rotateUnits(text.data(), text.size(), static_cast<unsigned>(n % 26)); }

void rotate13(std::u16string& text) { rotate(text, 13); }

std::u16string stringByRotating(std::u16string_view text, std::uint64_t n) {
  std::u16string out(text);
  rotate(out, n);
  return out;
}

std::u16string stringByRotating13(std::u16string_view text) { return stringByRotating(text, 13); }

}  // namespace quillora
