// SPDX-License-Identifier: Apache-2.0
#include "quillora/services/base64_services.h"

#include <gtest/gtest.h>

#include <random>

#include "quillora/files/base64.h"
#include "quillora/platform/text/utf.h"
#include "tests/services/service_fixture.h"
#include "quillora/text/character_classes.h"

namespace quillora {
namespace {

using testing::ServiceFixture;

TEST(Base64Services, EncodeWithPadding) {
  // Digits are taken from the UTF-8 bytes, not from the UTF-16 units: U+00E9 and U+20AC make 2 + 3
  // = 5 bytes, hence eight characters with one pad. The text with a zero unit needs its explicit
  // length, since a view built from the bare literal would end at the zero.
  struct Case {
    std::u16string_view in, want;
  } cases[] = {
      {u"", u""},
      {u"a", u"YQ=="},
      {u"ab", u"YWI="},
      {u"abc", u"YWJj"},
      {u"hi\n", u"aGkK"},
      {u"\u00E9\u20AC", u"w6nigqw="},
      {u"\U0001F600", u"8J+YgA=="},
      {std::u16string_view(u"a\0b", 3), u"YQBi"},
      {u"\xD800", u"77+9"},  // a lone surrogate is U+FFFD
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.want.begin(), c.want.end()));
    EXPECT_EQ(base64EncodedString(c.in), c.want);
  }
}

TEST(Base64Services, DecodeWhatIsBase64OfText) {
  // Padding is either complete or absent, so "YQ==" and "YQ" pass but "YQ=" does not. A single
  // digit left over carries 6 bits, too few for a byte. "w6" is well-formed base64, but its one
  // byte, C3, opens a UTF-8 sequence that never continues.
  struct Case {
    const char* what;
    std::u16string_view in;
    std::optional<std::u16string_view> want;
  } cases[] = {
      {"padded", u"YQ==", u"a"},
      {"unpadded", u"YQ", u"a"},
      {"one pad", u"YWI=", u"ab"},
      {"no pad needed", u"YWJj", u"abc"},
      {"line breaks of wrapped output", u"YWJj\r\nZGVm\nZw==\n", u"abcdefg"},
      {"blanks anywhere, padding too", u" Y W\tI = ", u"ab"},
      {"multi-byte text", u"w6nigqw=", u"\u00E9\u20AC"},
      {"a zero byte is text too", u"YQBi", std::u16string_view(u"a\0b", 3)},
      {"blank", u" \n", u""},
      {"empty", u"", u""},
      {"a unit outside the alphabet", u"YW$J", std::nullopt},
      {"the URL-safe alphabet", u"_-8=", std::nullopt},
      {"a letter outside ASCII", u"YW\u00E9J", std::nullopt},
      {"a digit after the padding", u"YQ==YQ==", std::nullopt},
      {"padding in the middle", u"Y=Q=", std::nullopt},
      {"three pads", u"Y===", std::nullopt},
      {"a pad where none is needed", u"YWJj=", std::nullopt},
      {"a missing pad beside a given one", u"YQ=", std::nullopt},
      {"one digit left over", u"YWJjZ", std::nullopt},
      {"bytes that are no UTF-8", u"/w==", std::nullopt},
      {"a cut UTF-8 sequence", u"w6", std::nullopt},
      {"an encoded surrogate", u"7aCA", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<std::u16string> got = base64DecodedString(std::u16string(c.in));
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.want);
    }
  }
}

TEST(Base64Services, RoundTrip) {
  std::u16string text;
  // Stops below the surrogates, because a lone one would come back as U+FFFD and break the
  // comparison. The range covers one to three UTF-8 bytes, and the emoji adds four.
  for (char16_t c = 1; c < 0xD800; c += 7) text += c;
  text += u"\U0001F600";
  EXPECT_EQ(base64DecodedString(base64EncodedString(text)), text);
}

// Random text of every width of UTF-8: ASCII, Latin, CJK, pairs and now
// and then a lone surrogate.
std::u16string randomText(std::mt19937& random, std::size_t units) {
  std::u16string t;
  while (t.size() < units) {
    switch (random() % 8) {
      case 0: t += static_cast<char16_t>(0x80 + random() % 0x780); break;
      case 1: t += static_cast<char16_t>(0x4E00 + random() % 0x5000); break;
      case 2: t += u"\U0001F600"; break;
      case 3:
        if (random() % 16 == 0) t += static_cast<char16_t>(0xD800 + random() % 0x800);
        break;
      default: t += static_cast<char16_t>(0x20 + random() % 0x5F);
    }
  }
  return t;
}

// The encoding works through UTF-8 in pieces of 16 Ki units: every length
// about a piece's end, with a pair across it, must give the bytes' encoding.
TEST(Base64Services, EncodeEqualsTheEncodingOfTheWholeUtf8) {
  std::mt19937 random(3);
  constexpr std::size_t kPiece = 16 * 1024;
  for (std::size_t length : {kPiece - 1, kPiece, kPiece + 1, kPiece + 2, 3 * kPiece + 5}) {
    for (std::size_t pairAt : {kPiece - 2, kPiece - 1, kPiece}) {
      std::u16string text = randomText(random, length);
      text.resize(length);
      if (pairAt + 1 < length) {
        text[pairAt] = 0xD83D;
        text[pairAt + 1] = 0xDE00;
      }
      SCOPED_TRACE(std::to_string(length) + " units, a pair at " + std::to_string(pairAt));
      EXPECT_EQ(base64EncodedString(text), encodedBase64Data(utf8FromUtf16(text)).value());
    }
  }
}

// The rules of the header, read the plain way: the white space out, the
// padding checked, the digits decoded whole, the bytes read as strict UTF-8.
std::optional<std::u16string> plainReading(std::u16string_view text) {
  static constexpr std::u16string_view kAlphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::u16string digits;
  std::size_t pads = 0;
  for (char16_t c : text) {
    if (kAlphabet.find(c) != std::u16string_view::npos) {
      if (pads != 0) return std::nullopt;
      digits += c;
    } else if (c == u'=') {
      ++pads;
    } else if (!isMember(whiteCharacterSetRep(), c)) {
      return std::nullopt;
    }
  }
  if (digits.size() % 4 == 1 || pads > 2 || (pads != 0 && (digits.size() + pads) % 4 != 0)) return std::nullopt;
  if (digits.empty()) return std::u16string();
  digits.append((4 - digits.size() % 4) % 4, u'=');
  std::optional<Data> bytes = decodedBase64Data(digits);
  std::u16string out;
  if (!bytes || decodeUtf8(*bytes, out, true).status != Utf8Status::Ok) return std::nullopt;
  return out;
}

// Decoding runs vector blocks over runs of digits and hands the bytes to the
// UTF-8 decoder 64 KiB at a time; long texts, wrapped at every width and
// then spoilt in one place, must read as the plain reading reads them.
TEST(Base64Services, DecodeEqualsThePlainReading) {
  std::mt19937 random(5);
  const std::u16string spoilers[] = {u"$", u"=", u"==", u"\u00E9", u"A", u" ", u"\u00A0", u"\u2028", u"-", u"/w=="};
  for (int round = 0; round < 40; ++round) {
    const std::u16string text = randomText(random, 1000 + random() % 200000);
    const std::u16string flat = base64EncodedString(text);
    const std::size_t width = 1 + random() % 100;
    std::u16string wrapped;
    for (std::size_t i = 0; i < flat.size(); i += width) wrapped.append(flat, i, width).append(random() % 2 ? u"\n" : u"\r\n");
    SCOPED_TRACE("round " + std::to_string(round) + ", width " + std::to_string(width));
    EXPECT_EQ(base64DecodedString(wrapped), plainReading(wrapped));
    if (isWellFormedUtf16(text)) {
      EXPECT_EQ(base64DecodedString(wrapped), text);
    }
    std::u16string spoilt = wrapped;
    spoilt.insert(random() % (spoilt.size() + 1), spoilers[random() % std::size(spoilers)]);
    EXPECT_EQ(base64DecodedString(spoilt), plainReading(spoilt));
  }
}

using Base64ServiceRequests = ServiceFixture;

TEST_F(Base64ServiceRequests, InvalidInputFailsAndWritesNothing) {
  expectPlainResult("doEncodeBase64Service", u"hi\n", u"aGkK");
  expectPlainResult("doDecodeBase64Service", u"aGkK\n", u"hi\n");
  testing::ServiceResult r = runPlain("doDecodeBase64Service", u"not base64!");
  EXPECT_EQ(r.error, u"Error: Couldn't Base64-decode string.");
  EXPECT_FALSE(r.written);
  EXPECT_EQ(r.plain, u"not base64!");
  expectFailureWithoutText("doEncodeBase64Service", u"Error: Couldn't Base64-encode string.");
  expectFailureWithoutText("doDecodeBase64Service", u"Error: Couldn't Base64-decode string.");
}

// Plain text read from a file stays its UTF-8 bytes on the pasteboard, and
// both services read those bytes without a UTF-16 copy: the results and the
// failures must be those of the text read as a string.
TEST_F(Base64ServiceRequests, TextHeldAsBytesReadsAsTheString) {
  struct Case {
    const char* handler;
    std::string bytes;
  };
  const Case cases[] = {
      {"doEncodeBase64Service", "hi\n"},
      {"doEncodeBase64Service", ""},
      {"doEncodeBase64Service", "\xEF\xBB\xBF" "caf\xC3\xA9 \xF0\x9F\x98\x80"},  // a byte-order mark is text
      {"doEncodeBase64Service", "ab\xFF"},                                   // not UTF-8
      {"doEncodeBase64Service", "\xED\xA0\x80"},                           // an encoded surrogate
      {"doDecodeBase64Service", "aGkK\n"},
      {"doDecodeBase64Service", "YWJj\r\nZGVm\xC2\xA0Zw==\xE2\x80\xA8"},  // white space outside ASCII
      {"doDecodeBase64Service", "YW\xC3\xA9J"},                              // a letter outside ASCII
      {"doDecodeBase64Service", "aGkK\xFF"},                                 // not UTF-8
      {"doDecodeBase64Service", "/w=="},                                     // decodes to no UTF-8
      {"doDecodeBase64Service", " \n"},
      {"doDecodeBase64Service", "YQ=="},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // Long texts, encoded 12 KiB at a time: about a piece's end and past it.
  std::mt19937 random(8);
  for (std::size_t length : {12 * 1024 - 1, 12 * 1024, 12 * 1024 + 1, 12 * 1024 + 2, 100000}) {
    std::string bytes = utf8FromUtf16(randomText(random, length));
    bytes.resize(length);
    // The cut may split the last character: its bytes become letters.
    if (const Utf8Result r = validateUtf8(bytes); r.status != Utf8Status::Ok) bytes.replace(r.position, length, length - r.position, 'x');
    all.push_back({"doEncodeBase64Service", bytes});
    all.push_back({"doDecodeBase64Service", utf8FromUtf16(base64EncodedString(utf16FromUtf8(bytes)))});
  }
  for (const Case& c : all) {
    SCOPED_TRACE(std::string(c.handler) + " of \"" + c.bytes.substr(0, 40) + "\"");
    expectBytesReadAsTheString(c.handler, c.bytes);
  }
}

// A chain: the second service reads what the first stored.
TEST_F(Base64ServiceRequests, DecodedBytesReadOnAsText) {
  Pasteboard pb("service");
  pb.declareTypes({std::string(NSStringPboardType)});
  pb.setData("w6nigqw=", NSStringPboardType);
  ASSERT_FALSE(run("doDecodeBase64Service", pb).error);
  const testing::ServiceResult r = run("doEncodeBase64Service", pb);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.plain, u"w6nigqw=");
}

}  // namespace
}  // namespace quillora
