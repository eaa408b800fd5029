// SPDX-License-Identifier: Apache-2.0
#include "quillora/text/rotation.h"

namespace quillora {

namespace {

// One unit: the letter test is an unsigned range check on the unit folded to
// lower case ((c | 0x20) in a..z holds exactly for A..Z and a..z).
inline char16_t rotateUnit(char16_t c, char16_t up, char16_t down, char16_t wrapAt) {
  const auto index = static_cast<char16_t>((c | 0x20) - u'a');
  const char16_t shifted = index < wrapAt ? static_cast<char16_t>(c + up) : static_cast<char16_t>(c - down);
  return index < 26 ? shifted : c;
}

// No table and no branch per unit. The fixed-length inner loop is what GCC's
// default (-O2, very cheap) vectoriser accepts; a plain loop over n stays
// scalar there and runs at a third of the speed (bench/rotation_bench.cc).
void rotateUnits(char16_t* p, std::size_t n, unsigned k) {
  if (k == 0) return;
  const auto up = static_cast<char16_t>(k);
  const auto down = static_cast<char16_t>(26 - k);
  const auto wrapAt = static_cast<char16_t>(26 - k);
  constexpr std::size_t kBlock = 32;
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    for (std::size_t j = 0; j < kBlock; ++j) p[i + j] = rotateUnit(p[i + j], up, down, wrapAt);
  }
  for (; i < n; ++i) p[i] = rotateUnit(p[i], up, down, wrapAt);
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
