// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/unicode_converters.h"

#include <gtest/gtest.h>
#include <unicode/utypes.h>

#include <string>

namespace quillora {
namespace {

// Mind the two conventions in these tests: the converters between UTF-8 and UTF-16 return 0 for
// success and an error code otherwise, while convertEncodingToUnicode returns 1 for success and 0
// for failure.
TEST(ConvertUTF8ToUnicode, StatusAndCount) {
  EXPECT_TRUE(initUnicodeConverters());
  char16_t units[8];
  std::size_t written = 99;
  EXPECT_EQ(convertUTF8ToUnicode("caf\xC3\xA9", units, &written), 0);
  EXPECT_EQ(std::u16string_view(units, written), u"caf\u00E9");
  // The span has room for two of the three units. The call fails, yet the count still says how
  // many were written.
  EXPECT_EQ(convertUTF8ToUnicode("abc", std::span<char16_t>(units, 2), &written), U_BUFFER_OVERFLOW_ERROR);
  EXPECT_EQ(written, 2u);
  // C0 AF would spell '/' in two bytes, which UTF-8 forbids.
  EXPECT_NE(convertUTF8ToUnicode("a\xC0\xAF", units, &written), 0) << "overlong";
  EXPECT_NE(convertUTF8ToUnicode("a\xE2\x82", units, &written), 0) << "cut off";
  // The state of a failed call does not reach the next one.
  EXPECT_EQ(convertUTF8ToUnicode("ok", units, &written), 0);
  EXPECT_EQ(std::u16string_view(units, written), u"ok");
  // The count may be left out.
  EXPECT_EQ(convertUTF8ToUnicode("", units), 0);
}

TEST(ConvertUnicodeToUTF8, StatusAndCount) {
  char bytes[8];
  std::size_t written = 0;
  EXPECT_EQ(convertUnicodeToUTF8(u"\u20AC!", bytes, &written), 0);
  EXPECT_EQ(std::string_view(bytes, written), "\xE2\x82\xAC!");
  // The euro sign needs three bytes, and the span has two.
  EXPECT_EQ(convertUnicodeToUTF8(u"\u20AC", std::span<char>(bytes, 2)), U_BUFFER_OVERFLOW_ERROR);
  EXPECT_NE(convertUnicodeToUTF8(u"a\xD800", bytes), 0) << "a lone surrogate";
}

TEST(ConvertEncodingToUnicode, SuccessIsOne) {
  char16_t units[4];
  std::size_t written = 99;
  EXPECT_EQ(convertEncodingToUnicode("\x82\xA0" "a", NSShiftJISStringEncoding, units, &written), 1);
  EXPECT_EQ(std::u16string_view(units, written), u"\u3042a");
  // Four of the five letters fit. The count reports them although the call fails.
  EXPECT_EQ(convertEncodingToUnicode("abcde", NSASCIIStringEncoding, units, &written), 0) << "does not fit";
  EXPECT_EQ(written, 4u);
  // 82 is the first half of a two-byte character, so nothing can be written.
  EXPECT_EQ(convertEncodingToUnicode("\x82", NSShiftJISStringEncoding, units, &written), 0) << "cut off";
  EXPECT_EQ(written, 0u);
  // No converter: 0, never a status that reads as success.
  written = 99;
  EXPECT_EQ(convertEncodingToUnicode("a", 0x12345, units, &written), 0);
  EXPECT_EQ(written, 0u);
}

TEST(IsAsciiString, Bytes) {
  EXPECT_TRUE(isAsciiString(""));
  // 7F is the last ASCII value, and 80 below is the first one outside.
  EXPECT_TRUE(isAsciiString("A\x7F"));
  EXPECT_FALSE(isAsciiString("\x41\x80"));
}

}  // namespace
}  // namespace quillora
