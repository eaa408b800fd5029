// SPDX-License-Identifier: Apache-2.0
#include "quillora/files/base64.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "quillora/files/detail/base64.h"
#include "quillora/platform/text/utf.h"

namespace quillora {
namespace {

using namespace std::string_literals;
using base64_internal::Kernel;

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
    bare.erase(bare.find_last_not_of(u'=') + 1);
    EXPECT_EQ(encodeBase64Bytes(c.bytes, 0), bare);
    EXPECT_EQ(encodeBase64Bytes(c.bytes, u'*'), std::u16string(bare).append(c.padded.size() - bare.size(), u'*'));
  }
  EXPECT_EQ(encodedBase64Data(""), std::nullopt);
  EXPECT_EQ(encodeBase64Bytes("", u'='), std::nullopt);
}

TEST(Base64, EncodesTextAsUtf8UpToItsFirstZero) {
  EXPECT_EQ(encodebase64(u"abc"), u"YWJj");
  EXPECT_EQ(encodebase64(u"ab"), u"YWI");
  EXPECT_EQ(encodebase64(u"a"), u"YQ");
  EXPECT_EQ(encodebase64(u"\u00E9"), u"w6k");
  EXPECT_EQ(encodebase64(std::u16string_view(u"ab\0cd", 5)), u"YWI");
  EXPECT_EQ(encodebase64(std::u16string_view(u"\0a", 2)), std::nullopt);
  EXPECT_EQ(encodebase64(u""), std::nullopt);
  EXPECT_EQ(encodebase64(u"\xD800"), u"77+9");  // a lone surrogate is U+FFFD
}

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
  EXPECT_EQ(decodebase64UsingEncoding(u"6Q", NSWindowsCP1252StringEncoding), u"\u00E9");
  EXPECT_EQ(decodebase64UsingEncoding(u"6Q", 999), std::nullopt);
}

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
  std::mt19937 random(66);
  for (std::size_t n = 1; n < 300; ++n) {
    std::string bytes(n, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    const std::optional<std::u16string> text = encodedBase64Data(bytes);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), (n + 2) / 3 * 4);
    EXPECT_EQ(decodedBase64Data(*text), bytes) << n;
  }
}

// The kernels this machine runs, beside the scalar reference.
std::vector<Kernel> vectorKernels() {
  std::vector<Kernel> out;
  for (Kernel k : {Kernel::Sse41, Kernel::Avx2})
    if (base64_internal::kernelSupported(k)) out.push_back(k);
  return out;
}

// Units mostly from the alphabet, with the kinds of intruder a vector block
// must hand over: padding, white space, Latin-1, units above 255, and runs of
// "A" that decode to zero bytes.
std::vector<char16_t> randomUnits(std::mt19937& random, std::size_t n, int intruderOneIn) {
  static const std::u16string_view alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  static const std::u16string_view intruders = u"= \n\u00E9\u0141\u4E2D\u0000\u007F\u0080\u00FF\u0100\uFFFF-_.";
  std::vector<char16_t> units(n);
  for (std::size_t k = 0; k < n; ++k) {
    if (intruderOneIn && random() % intruderOneIn == 0) units[k] = intruders[random() % intruders.size()];
    else if (random() % 20 == 0) units[k] = u'A';
    else units[k] = alphabet[random() % alphabet.size()];
  }
  return units;
}

TEST(Base64Kernels, EncodeLikeTheScalarCode) {
  std::mt19937 random(64);
  for (Kernel kernel : vectorKernels()) {
    SCOPED_TRACE(static_cast<int>(kernel));
    for (int round = 0; round < 20; ++round) {
      for (std::size_t n = 0; n <= 160; ++n) {
        // Exactly n bytes on the heap, so that the sanitizer sees a read past them.
        std::unique_ptr<unsigned char[]> in(new unsigned char[n]);
        for (std::size_t k = 0; k < n; ++k) in[k] = static_cast<unsigned char>(random());
        const std::size_t units = (n + 2) / 3 * 4;
        std::vector<char16_t> want(units), got(units);
        base64_internal::encodeScalar(in.get(), n, want.data());
        base64_internal::encodeWith(kernel, in.get(), n, got.data());
        ASSERT_EQ(got, want) << n;
      }
    }
  }
}

TEST(Base64Kernels, DecodeLikeTheScalarCode) {
  std::mt19937 random(46);
  for (Kernel kernel : vectorKernels()) {
    SCOPED_TRACE(static_cast<int>(kernel));
    for (int intruderOneIn : {0, 200, 40, 5}) {
      for (int round = 0; round < 10; ++round) {
        for (std::size_t n = 0; n <= 200; ++n) {
          const std::vector<char16_t> units = randomUnits(random, n, intruderOneIn);
          std::unique_ptr<char16_t[]> in(new char16_t[n]);
          std::copy(units.begin(), units.end(), in.get());
          const std::size_t room = (n + 3) / 4 * 3 + 32;
          std::vector<unsigned char> want(room), got(room);
          const std::size_t wantData = base64_internal::decodeDataScalar(in.get(), n, want.data());
          ASSERT_EQ(base64_internal::decodeDataWith(kernel, in.get(), n, got.data()), wantData) << n;
          ASSERT_TRUE(std::equal(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(wantData), got.begin()))
              << n;
          const std::size_t wantText = base64_internal::decodeTextScalar(in.get(), n, want.data());
          ASSERT_EQ(base64_internal::decodeTextWith(kernel, in.get(), n, got.data()), wantText) << n;
          ASSERT_TRUE(std::equal(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(wantText), got.begin()))
              << n;
        }
      }
    }
  }
}

// An intruder at every position of a vector block: the kernel must hand over
// exactly there, whichever lane it is in.
TEST(Base64Kernels, HandOverAtEveryLane) {
  for (Kernel kernel : vectorKernels()) {
    SCOPED_TRACE(static_cast<int>(kernel));
    for (char16_t intruder : {u'=', u' ', u'\u00E9', u'\u0100', u'-', u'\u007B', u'\u0040'}) {
      for (std::size_t at = 0; at < 64; ++at) {
        std::u16string text(64, u'Q');
        text[at] = intruder;
        std::vector<unsigned char> want(100), got(100);
        const std::size_t n = base64_internal::decodeDataScalar(text.data(), text.size(), want.data());
        ASSERT_EQ(base64_internal::decodeDataWith(kernel, text.data(), text.size(), got.data()), n);
        ASSERT_TRUE(std::equal(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(n), got.begin()))
            << at << " " << static_cast<int>(intruder);
      }
    }
  }
}

}  // namespace
}  // namespace quillora
