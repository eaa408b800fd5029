// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/base/hex.h"

#include <gtest/gtest.h>

#include <string_view>

namespace quillora {
namespace {

// Every byte, and the UTF-16 units whose low byte is a digit: only the 22
// digits have a value, so "\xC1" (a byte above 0x7F) or U+0141 never reads as one.
TEST(HexDigitValue, OnlyTheDigitsOfEitherCaseHaveAValue) {
  constexpr std::string_view digits = "0123456789abcdef", upper = "ABCDEF";
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    int want = -1;
    if (const std::size_t at = digits.find(c); at != std::string_view::npos) want = static_cast<int>(at);
    if (const std::size_t at = upper.find(c); at != std::string_view::npos) want = static_cast<int>(at) + 10;
    ASSERT_EQ(hexDigitValue(c), want) << b;
    ASSERT_EQ(hexDigitValue(static_cast<unsigned char>(b)), want) << b;
    ASSERT_EQ(hexDigitValue(static_cast<char16_t>(b)), want) << b;
    ASSERT_EQ(hexDigitValue(static_cast<char16_t>(0x100 | b)), -1) << b;
  }
}

}  // namespace
}  // namespace quillora
