/*
 * Tests the public UTF-8 and UTF-16 conversions with faulty input, input split between calls,
 * random text and lone surrogates. The random test encodes, compares the bytes with ICU's, then
 * decodes and expects the starting text back.
 */
#include "host/platform/utf.h"

#include <gtest/gtest.h>
#include <unicode/ustring.h>

#include <random>

namespace quillora {
namespace {

TEST(DecodeUtf8, InvalidSequencesReportTheirOffset) {
  struct Case {
    const char* name;
    std::string_view in;
    std::size_t offset;
  };
  // Each row holds one fault, at the start or after valid bytes, and the expected position points
  // at the start of the faulty sequence.
  const Case cases[] = {
      {"lone continuation", "ab\x80", 2},
      {"overlong two-byte", "\xC0\xAF", 0},
      {"overlong three-byte", "x\xE0\x80\xAF", 1},
      {"surrogate", "abcdefgh\xED\xA0\x80", 8},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
      {"truncated at end", "hello\xE2\x82", 5},
      {"bad second byte", "\xE2(\xA1", 0},
      {"invalid lead F5", "0123456789\xF5", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string out;
    Utf8Result r = decodeUtf8(c.in, out);
    EXPECT_EQ(r.status, Utf8Status::Invalid);
    EXPECT_EQ(r.position, c.offset);
  }
}

TEST(DecodeUtf8, KeepsByteOrderMarkAndSplitsAcrossChunks) {
  std::u16string out;
  EXPECT_EQ(decodeUtf8("\xEF\xBB\xBFx", out).status, Utf8Status::Ok);
  EXPECT_EQ(out, u"\uFEFFx");

  // Needed because decoding adds to the string and does not replace it.
  out.clear();
  std::string_view emoji = "a\xF0\x9F\x98\x80";
  Utf8Result r = decodeUtf8(emoji.substr(0, 3), out, /*final=*/false);
  EXPECT_EQ(r.status, Utf8Status::Incomplete);
  EXPECT_EQ(r.position, 1u);
  // Decoding resumes at the reported position 1, so the bytes of the unfinished emoji are passed a
  // second time.
  EXPECT_EQ(decodeUtf8(emoji.substr(1), out).status, Utf8Status::Ok);
  EXPECT_EQ(out, u"a\U0001F600");
}

TEST(Utf8, RoundTripsRandomTextLikeIcu) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> kind(0, 9);
  for (int round = 0; round < 300; ++round) {
    std::u16string text;
    int n = std::uniform_int_distribution<int>(0, 80)(rng);
    for (int i = 0; i < n; ++i) {
      switch (kind(rng)) {
        case 0: text += u'\u00E9'; break;
        case 1: text += u'\u4E00'; break;
        case 2: text += u"\U0001F600"; break;
        // U+FFFF is a noncharacter but still valid in UTF-8, so it must survive the round trip.
        case 3: text += u'\uFFFF'; break;
        default: text += static_cast<char16_t>(u'a' + i % 26);
      }
    }
    std::string utf8 = utf8FromUtf16(text);
    // ICU agrees on the bytes.
    std::string want(utf8.size() + 4, '\0');
    int32_t len = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strToUTF8(want.data(), static_cast<int32_t>(want.size()), &len, text.data(), static_cast<int32_t>(text.size()), &err);
    ASSERT_TRUE(U_SUCCESS(err));
    // Cuts the buffer to the length ICU reported, since the padding would spoil the comparison.
    want.resize(static_cast<std::size_t>(len));
    ASSERT_EQ(utf8, want);
    std::u16string back;
    ASSERT_EQ(decodeUtf8(utf8, back).status, Utf8Status::Ok);
    ASSERT_EQ(back, text);
  }
}

TEST(Utf8, LoneSurrogateBecomesReplacementCharacter) {
  EXPECT_EQ(utf8FromUtf16(u"a\xD800" u"b"), "a\xEF\xBF\xBD" "b");
  // Built from a count and a value to hold a single low surrogate, which has no partner to form a
  // character.
  EXPECT_EQ(utf8FromUtf16(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace quillora
