/*
 * Checks the conversion of text to base64 and back, first through the plain functions and then
 * through the service requests. Text passes through UTF-8 in between, so decoding can fail on the
 * digits, on the padding or on the bytes they yield. The request test adds that a failure reports
 * its message and leaves the input in place.
 */
#include "services/base64_services.h"

#include <gtest/gtest.h>

#include "tests/services/service_fixture.h"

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

}  // namespace
}  // namespace quillora
