// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

using namespace std::string_literals;

// Pins the two pairs of Base64 functions against fixed vectors and random bytes. The text pair,
// encodebase64 and decodebase64, leaves padding off and stops at a zero, while the data pair pads
// its output and keeps zeros. The decoders are lenient: a unit outside the alphabet counts as the
// digit 0 and isn't skipped.
TEST(Base64, EncodesWithoutPaddingOnTextAndWithItOnData) {
  struct Case {
    std::string bytes;
    std::u16string_view padded;
  } cases[] = {  // RFC 4648's vectors
      {"f", u"Zg=="},     {"fo", u"Zm8="},         {"foo", u"Zm9v"},         {"foob", u"Zm9vYg=="},
      {"fooba", u"Zm9vYmE="}, {"foobar", u"Zm9vYmFy"}, {"\xFF\xEF\x00"s, u"/+8A"}, {"\0"s, u"AA=="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(encodedBase64Data(c.bytes), std::u16string(c.padded));
    std::u16string bare(c.padded);
    // Cuts the padding off: Zg== becomes Zg. Below, a pad unit of 0 must give just that, and an
    // asterisk must give Zg**.
    bare.erase(bare.find_last_not_of(u'=') + 1);
    EXPECT_EQ(encodeBase64Bytes(c.bytes, 0), bare);
    EXPECT_EQ(encodeBase64Bytes(c.bytes, u'*'), std::u16string(bare).append(c.padded.size() - bare.size(), u'*'));
  }
  // Empty input encodes to none, not to an empty text.
  EXPECT_EQ(encodedBase64Data(""), std::nullopt);
  EXPECT_EQ(encodeBase64Bytes("", u'='), std::nullopt);
}

// The text is turned into UTF-8 before encoding: U+00E9 becomes the bytes C3 A9 and so w6k.
TEST(Base64, EncodesTextAsUtf8UpToItsFirstZero) {
  EXPECT_EQ(encodebase64(u"abc"), u"YWJj");
  EXPECT_EQ(encodebase64(u"ab"), u"YWI");
  EXPECT_EQ(encodebase64(u"a"), u"YQ");
  EXPECT_EQ(encodebase64(u"\u00E9"), u"w6k");
  // The length is spelled out because a view made from the bare literal would end at the zero.
  // What follows it is dropped, so the result equals that of "ab".
  EXPECT_EQ(encodebase64(std::u16string_view(u"ab\0cd", 5)), u"YWI");
  EXPECT_EQ(encodebase64(std::u16string_view(u"\0a", 2)), std::nullopt);
  EXPECT_EQ(encodebase64(u""), std::nullopt);
  EXPECT_EQ(encodebase64(u"\xD800"), u"77+9");  // a lone surrogate is U+FFFD
}

// In the line break row the digits are 24, 22, 0 and 9, which make the bytes 61 60 09: a letter, a
// backquote and a tab.
TEST(Base64, DecodesTextLenientlyUpToTheFirstZeroByte) {
  struct Case {
    std::u16string_view in;
    std::optional<std::u16string> want;
  } cases[] = {
      {u"YQ", u"a"},
      {u"YQ==", u"a"},
      {u"YWJjZA", u"abcd"},
      {u"YWJj", u"abc"},
      {u"", u""},                   // empty text answers itself
      {u"AAAA", std::nullopt},      // the first byte is zero
      {u"YWJjAAAAZA", u"abc"},      // nothing after the zero
      {u"w6k", u"\u00E9"},
      {u"/w", std::nullopt},        // 0xFF is no UTF-8
      {u"YW\nJ", u"a`\t"},         // a line break is the digit 0, not skipped
      {u"YW\nJj", std::nullopt},    // and shifts what follows into bytes no UTF-8 has
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.in));
    EXPECT_EQ(decodebase64(c.in), c.want);
  }
  // 6Q holds the single byte E9, which is no UTF-8 by itself but is U+00E9 in code page 1252. An
  // unknown encoding number gives none.
  EXPECT_EQ(decodebase64UsingEncoding(u"6Q", NSWindowsCP1252StringEncoding), u"\u00E9");
  EXPECT_EQ(decodebase64UsingEncoding(u"6Q", 999), std::nullopt);
}

// Only padding shortens the result. Missing digits count as 0, so YQ gives three bytes where YQ==
// gives one, and a lone Y, digit 24, gives 60 00 00.
TEST(Base64, DecodesDataKeepingZerosAndDroppingPadding) {
  struct Case {
    std::u16string_view in;
    std::optional<std::string> want;
  } cases[] = {
      {u"YQ==", "a"},
      {u"YQ", "a\0\0"s},
      {u"AAAA", "\0\0\0"s},
      {u"Zm9vYmFy", "foobar"},
      {u"Zm9vYg==", "foob"},
      {u"====", std::nullopt},
      {u"", std::nullopt},
      {u"\u00E9\u4E2DAB", "\0\0\x01"s},  // units outside the alphabet count 0
      {u"Y", "\x60\0\0"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8FromUtf16(c.in));
    EXPECT_EQ(decodedBase64Data(c.in), c.want);
  }
}

TEST(Base64, DataRoundTrips) {
  // A fixed seed makes a failure repeat with the same bytes.
  std::mt19937 random(66);
  // Starts at 1 because empty data encodes to none.
  for (std::size_t n = 1; n < 300; ++n) {
    std::string bytes(n, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    const std::optional<std::u16string> text = encodedBase64Data(bytes);
    ASSERT_TRUE(text);
    // Padding fills up the last group of four: 4 bytes give (4 + 2) / 3 * 4 = 8 units. Without it
    // the decoder couldn't restore the exact length.
    EXPECT_EQ(text->size(), (n + 2) / 3 * 4);
    EXPECT_EQ(decodedBase64Data(*text), bytes) << n;
  }
}

}  // namespace
}  // namespace quillora
