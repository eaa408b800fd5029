// SPDX-License-Identifier: Apache-2.0
// The forms of encoding.h that say why: every reason, and the same answer as
// the plain forms when there is one.
#include <gtest/gtest.h>

#include <string>

#include "quillora/platform/text/encoding.h"

namespace quillora {
namespace {

// Runs tables of cases through the calls that return a status with their value, and checks the
// code, the message and the value. A success must equal what the plain form gives for the same
// input, and a decoding or encoding failure must be none there too, so the two forms cannot drift
// apart. Messages are matched by a part of their text, which leaves the wording around it free to
// change. The number 12345 has no converter, and the message has to repeat it.
constexpr StringEncoding kNoConverter = 12345;

struct DecodeCase {
  const char* name;
  std::string bytes;
  StringEncoding encoding;
  // False means that more bytes may follow, so a sequence cut off at the end is no error: "a\xC3"
  // succeeds with false, while a lead byte left at the end of complete input fails.
  bool complete;
  StatusCode code;
  const char* message;  // a part of the message; null for ok
};

TEST(DecodeText, GivesEveryReasonAndAgreesOnSuccess) {
  using namespace std::string_literals;
  // Offsets in the messages count bytes from the start of the input, a byte-order mark included:
  // in EF BB BF 61 C3 the cut-off byte is number 4. Literals such as "\xFF" "cd" are split because
  // c and d would otherwise be read as more hex digits, and the s suffix keeps the NUL bytes of
  // the UTF-16 case.
  const DecodeCase cases[] = {
      {"utf8", "caf\xC3\xA9", NSUTF8StringEncoding, true, StatusCode::ok, nullptr},
      {"utf8 start of a longer text", "a\xC3", NSUTF8StringEncoding, false, StatusCode::ok, nullptr},
      {"shift-jis", "\x82\xA0", NSShiftJISStringEncoding, true, StatusCode::ok, nullptr},
      {"no converter", "abc", kNoConverter, true, StatusCode::unknownEncoding, "12345"},
      {"utf8 bad byte", "ab\xFF" "cd", NSUTF8StringEncoding, true, StatusCode::undecodable, "UTF-8 at byte 2"},
      {"utf8 bad byte, not complete", "ab\xFF" "cd", NSUTF8StringEncoding, false, StatusCode::undecodable,
       "at byte 2"},
      {"utf8 cut off after a mark", "\xEF\xBB\xBF" "a\xC3", NSUTF8StringEncoding, true, StatusCode::undecodable,
       "cut off at byte 4"},
      {"ascii", "abc\x80", NSASCIIStringEncoding, true, StatusCode::undecodable, "US-ASCII at byte 3"},
      {"windows-1252 undefined byte", "xy\x81", NSWindowsCP1252StringEncoding, true, StatusCode::undecodable,
       "windows-1252 at byte 2"},
      {"icu undefined byte", "ab\xA1", Encoding::iso8859_6, true, StatusCode::undecodable, "at byte 2"},
      {"icu cut off", "a\xA4\xA2\xA4", NSJapaneseEUCStringEncoding, true, StatusCode::undecodable,
       "cut off at byte 3"},
      {"icu lone surrogate", "a\0\0\xD8" "b\0"s, Encoding::utf16LE, true, StatusCode::undecodable, "at byte 2"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<std::u16string> r = decodeText(c.bytes, c.encoding, c.complete);
    EXPECT_EQ(r.status().code(), c.code) << r.status().message();
    if (c.code == StatusCode::ok) {
      // ASSERT leaves the test here, so *r is not read from a failed result.
      ASSERT_TRUE(r.ok());
      EXPECT_EQ(*r, initWithData(c.bytes, c.encoding, c.complete));
    } else {
      EXPECT_FALSE(initWithData(c.bytes, c.encoding, c.complete));
      // The message of an ok case is null, so it may be searched for in this branch only.
      EXPECT_NE(r.status().message().find(c.message), std::string::npos) << r.status().message();
    }
  }
}

struct EncodeCase {
  const char* name;
  std::u16string text;
  StringEncoding encoding;
  StatusCode code;
  const char* message;
};

TEST(EncodeText, NamesTheFirstCharacterThatCannotBeWritten) {
  const EncodeCase cases[] = {
      {"windows-1252", u"caf\u00E9 \u20AC", NSWindowsCP1252StringEncoding, StatusCode::ok, nullptr},
      {"utf8 pair", u"a\U0001F600", NSUTF8StringEncoding, StatusCode::ok, nullptr},
      {"koi8-r", u"\u0416", Encoding::koi8R, StatusCode::ok, nullptr},
      {"no converter", u"a", kNoConverter, StatusCode::unknownEncoding, "12345"},
      {"ascii", u"ab\u00E9c", NSASCIIStringEncoding, StatusCode::unencodable, "U+00E9 at index 2 cannot be written in US-ASCII"},
      {"latin 1", u"a\u20AC", NSISOLatin1StringEncoding, StatusCode::unencodable, "U+20AC at index 1"},
      {"windows-1252 undefined", u"xy\u0081", NSWindowsCP1252StringEncoding, StatusCode::unencodable,
       "U+0081 at index 2"},
      {"windows-1252 beyond the bmp", u"\u00E9\U0001F600", NSWindowsCP1252StringEncoding, StatusCode::unencodable,
       "U+1F600 at index 1"},
      {"utf8 lone surrogate", std::u16string(u"ab") + char16_t(0xD800), NSUTF8StringEncoding,
       StatusCode::unencodable, "the lone surrogate U+D800 at index 2"},
      {"icu", u"\u0416\u0416\u00E9\u00E8", Encoding::koi8R, StatusCode::unencodable, "U+00E9 at index 2 cannot be written in KOI8-R"},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<Data> r = encodeText(c.text, c.encoding);
    EXPECT_EQ(r.status().code(), c.code) << r.status().message();
    if (c.code == StatusCode::ok) {
      ASSERT_TRUE(r.ok());
      EXPECT_EQ(*r, dataUsingEncoding(c.text, c.encoding));
    } else {
      EXPECT_FALSE(dataUsingEncoding(c.text, c.encoding));
      EXPECT_NE(r.status().message().find(c.message), std::string::npos) << r.status().message();
    }
  }
}

TEST(EncodingNamed, FindsWhatEncodingForCharsetNameFindsAndNamesWhatItDoesNot) {
  for (const char* name : {"latin1", "utf8", "KOI8-R", "windows-1252"}) {
    SCOPED_TRACE(name);
    const Result<StringEncoding> r = encodingNamed(name);
    ASSERT_TRUE(r.ok()) << r.status().message();
    EXPECT_EQ(*r, encodingForCharsetName(name));
  }
  for (const char* name : {"no-such-charset", ""}) {
    const Result<StringEncoding> r = encodingNamed(name);
    EXPECT_EQ(r.status().code(), StatusCode::unknownEncoding);
    // The name is looked for with its quotes, so the empty name must show up as two quotes side by
    // side; a search for the bare empty string would succeed in any message.
    EXPECT_NE(r.status().message().find('"' + std::string(name) + '"'), std::string::npos);
  }
}

}  // namespace
}  // namespace quillora
