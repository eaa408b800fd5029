// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/base/base64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "quillora/platform/base/detail/base64.h"

namespace quillora {
namespace {

using base64_internal::Kernel;
using namespace std::string_view_literals;

TEST(Base64Buffer, EncodesIntoTheBufferWithOrWithoutPadding) {
  struct Case {
    std::string_view in, padded, bare;
  } cases[] = {{"", "", ""},         {"f", "Zg==", "Zg"},         {"fo", "Zm8=", "Zm8"},
               {"foo", "Zm9v", "Zm9v"}, {"foob", "Zm9vYg==", "Zm9vYg"}, {"\xFF\xFE\x00"sv, "//4A", "//4A"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    for (bool padded : {true, false}) {
      const std::string_view want = padded ? c.padded : c.bare;
      ASSERT_EQ(base64EncodedLength(c.in.size(), padded), want.size());
      std::string out(want.size() + 2, '#');
      const Base64Result r = encodeBase64(c.in, std::span<char>(out), padded ? '=' : '\0');
      EXPECT_EQ(r, (Base64Result{Base64Error::None, want.size()}));
      EXPECT_EQ(out, std::string(want) + "##");  // nothing past what it answers
      std::u16string wide(want.size(), u'#');
      ASSERT_EQ(encodeBase64(c.in, std::span<char16_t>(wide), padded ? u'=' : u'\0').count, want.size());
      EXPECT_EQ(wide, std::u16string(want.begin(), want.end()));
    }
  }
  EXPECT_EQ(base64Encoded("foob"), "Zm9vYg==");
}

TEST(Base64Buffer, EncodeRefusesAShortBufferAndWritesNothing) {
  std::string out(3, '#');
  EXPECT_EQ(encodeBase64("foo", std::span<char>(out)), (Base64Result{Base64Error::OutputTooSmall, 0}));
  EXPECT_EQ(out, "###");
}

TEST(Base64Buffer, DecodesStrictlyAndSaysWhereItStopped) {
  using enum Base64Error;
  using enum Base64Alphabet;
  struct Case {
    std::string_view in;
    Base64Alphabet alphabet;
    Base64Result want;
    std::string_view bytes;  // what is written, also before a fault
  } cases[] = {
      {"", Standard, {None, 0}, ""},
      {"Zm9vYg==", Standard, {None, 4}, "foob"},
      {"Zm9vYg", Standard, {None, 4}, "foob"},  // padding may be left out
      {" Zm9v\r\nYmFy\tZg = = \n", Standard, {None, 7}, "foobarf"},
      {"Zm9vYmE=", Standard, {None, 5}, "fooba"},
      {"-_8", Url, {None, 2}, "\xFB\xFF"},
      {"-_+/", Either, {None, 3}, "\xFB\xFF\xBF"},
      {"-_8", Standard, {InvalidCharacter, 0}, ""},
      {"+/8", Url, {InvalidCharacter, 0}, ""},
      {"Zm9v*mFy", Standard, {InvalidCharacter, 4}, "foo"},
      {"Zm9vYg==Zg", Standard, {InvalidCharacter, 8}, "foo"},  // data after the padding
      {"Zm9vY", Standard, {InvalidCharacter, 4}, "foo"},       // a lone last digit
      {"Z", Standard, {InvalidCharacter, 0}, ""},
      {"Zm9v\xC3\xA9", Standard, {InvalidCharacter, 4}, "foo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string out(base64DecodedRoom(c.in.size()), '#');
    const Base64Result r = decodeBase64(c.in, std::span<char>(out), c.alphabet);
    EXPECT_EQ(r, c.want);
    EXPECT_EQ(out.substr(0, c.bytes.size()), c.bytes);
    const std::u16string wide(c.in.begin(), c.in.end());
    if (c.in.find('\xC3') == std::string_view::npos) {  // as UTF-16 units "\xC3" would be a letter
      EXPECT_EQ(decodeBase64(wide, std::span<char>(out), c.alphabet), c.want);
    }
  }
  EXPECT_EQ(decodeBase64(u"Zm9v\u0100", std::span<char>(std::string(8, '\0').data(), 8)),
            (Base64Result{InvalidCharacter, 4}));
  EXPECT_EQ(base64Decoded("Zm9v"), "foo");
  EXPECT_EQ(base64Decoded("Zm9v!"), std::nullopt);
}

TEST(Base64Buffer, DecodeStopsAtTheFirstGroupThatDoesNotFit) {
  for (std::size_t room = 0; room < 6; ++room) {
    SCOPED_TRACE(room);
    std::string out(room, '#');
    const Base64Result r = decodeBase64("Zm9vYmFyZg", std::span<char>(out));
    const std::size_t fits = room / 3;  // whole groups; the last one needs 1 byte
    EXPECT_EQ(r, (Base64Result{Base64Error::OutputTooSmall, fits * 4}));
    EXPECT_EQ(out.substr(0, fits * 3), std::string("foobar").substr(0, fits * 3));
  }
  std::string exact(7, '#');
  EXPECT_EQ(decodeBase64("Zm9vYmFyZg", std::span<char>(exact)), (Base64Result{Base64Error::None, 7}));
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
        std::vector<char> wantBytes(units), gotBytes(units);
        base64_internal::encodeScalar(in.get(), n, wantBytes.data());
        base64_internal::encodeWith(kernel, in.get(), n, gotBytes.data());
        ASSERT_EQ(gotBytes, wantBytes) << n;
        ASSERT_TRUE(std::equal(want.begin(), want.end(), wantBytes.begin())) << n;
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

// Bytes drawn from the alphabet, with the intruders a block must hand over:
// white space (mostly line breaks, as MIME writes them), padding, bytes above
// 0x7F, the other alphabet's digits and marks next to the alphabet's ranges.
std::string randomText(std::mt19937& random, std::size_t n, int intruderOneIn) {
  static const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  static const std::string_view intruders = "\n\n\n \t\r=\xC3\xA9\x7F\x80-_.:@[`{\0";
  std::string text(n, 'A');
  for (char& c : text)
    c = intruderOneIn && random() % intruderOneIn == 0 ? intruders[random() % (intruders.size() + 1)]
                                                       : alphabet[random() % alphabet.size()];
  return text;
}

// Every length across the blocks (16, 32, 64 units) and every room across
// the slack they need at the buffer's end, each buffer exactly as long as
// asked so that the sanitizer sees a store past it; the same result and bytes as the scalar
// reference, for bytes and for UTF-16 units.
TEST(Base64Kernels, StrictDecodeLikeTheScalarCode) {
  std::mt19937 random(28);
  for (Kernel kernel : vectorKernels()) {
    SCOPED_TRACE(static_cast<int>(kernel));
    for (int intruderOneIn : {0, 300, 60, 8}) {
      for (int round = 0; round < 3; ++round) {
        for (std::size_t n = 0; n <= 200; ++n) {
          const std::string text = randomText(random, n, intruderOneIn);
          const std::u16string wide(text.begin(), text.end());
          const Base64Alphabet alphabet = static_cast<Base64Alphabet>(random() % 3);
          const std::size_t full = base64DecodedRoom(n);
          // Every room across the blocks' 4 bytes of slack and a group or two more.
          for (std::size_t room = full > 10 ? full - 10 : 0; room <= full; ++room) {
            std::unique_ptr<char[]> want(new char[room]), got(new char[room]);
            const Base64Result w = base64_internal::decodeStrictWith(Kernel::Scalar, text.data(), n, want.get(),
                                                                     room, alphabet);
            const std::size_t written = w.error == Base64Error::None ? w.count : 0;
            Base64Result g = base64_internal::decodeStrictWith(kernel, text.data(), n, got.get(), room, alphabet);
            ASSERT_EQ(g, w) << n << " " << room;
            ASSERT_TRUE(std::equal(want.get(), want.get() + written, got.get())) << n;
            g = base64_internal::decodeStrictWith(kernel, wide.data(), n, got.get(), room, alphabet);
            ASSERT_EQ(g, w) << n << " " << room << " (UTF-16)";
            ASSERT_TRUE(std::equal(want.get(), want.get() + written, got.get())) << n;
          }
        }
      }
    }
  }
}

// More than every block and the 1 MiB a caller's piece may be, wrapped at 76
// as mail is: the blocks must hand back after each line break, and the
// whole must read back.
TEST(Base64Buffer, ReadsBackAWrappedMegabyte) {
  std::mt19937 random(76);
  std::string bytes((1 << 20) + 17, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  const std::string flat = base64Encoded(bytes);
  std::string wrapped;
  for (std::size_t i = 0; i < flat.size(); i += 76) wrapped.append(flat, i, 76).append("\r\n");
  for (const std::string* text : {&flat, static_cast<const std::string*>(&wrapped)}) {
    std::string out(base64DecodedRoom(text->size()), '\0');
    const Base64Result r = decodeBase64(*text, std::span<char>(out));
    ASSERT_EQ(r, (Base64Result{Base64Error::None, bytes.size()}));
    out.resize(r.count);
    EXPECT_EQ(out, bytes);
  }
}

}  // namespace
}  // namespace quillora
