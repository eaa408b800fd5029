// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/utf8_door.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

// Covers strict decoding of UTF-8 to UTF-16 and the conversion of UTF-16 indexes to UTF-8 byte
// offsets. Bad input raises InvalidUtf8, whose offset names the first byte of the faulty sequence,
// not the byte that proves it wrong.
TEST(Utf8Door, InvalidInputThrowsWithTheOffsetOfTheBadSequence) {
  struct Case {
    std::string_view in;
    std::size_t offset;
  } cases[] = {
      {"ab\xFF", 2},           // never a UTF-8 byte
      {"caf\xC3", 3},          // cut off at the end
      {"\xC0\xAF", 0},         // overlong
      {"x\xED\xA0\x80", 1},    // a surrogate
      {"ok \xF4\x90\x80\x80", 3},  // above U+10FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    try {
      (void)utf16FromValidUtf8(c.in);
      ADD_FAILURE() << "no exception";
    } catch (const InvalidUtf8& e) {
      EXPECT_EQ(e.offset(), c.offset);
    }
  }
  EXPECT_EQ(utf16FromValidUtf8("na\xC3\xAFve \xF0\x9F\x98\x80"), u"na\u00EFve \U0001F600");
}

TEST(Utf8Door, IndexesBecomeByteOffsets) {
  const std::u16string text = u"a\u00E9\u20AC\U0001F600z";  // 1, 2, 3, 4 and 1 bytes
  EXPECT_EQ(utf8OffsetOfIndex(text, 0), 0u);
  EXPECT_EQ(utf8OffsetOfIndex(text, 2), 3u);
  EXPECT_EQ(utf8OffsetOfIndex(text, 3), 6u);
  // The emoji takes two units, 3 and 4, so index 5 lies after 1 + 2 + 3 + 4 bytes.
  EXPECT_EQ(utf8OffsetOfIndex(text, 5), 10u);
  EXPECT_EQ(utf8OffsetOfIndex(text, text.size()), 11u);
  // Units 1 to 4 start at byte 1 and end before byte 10, hence nine bytes.
  EXPECT_EQ(utf8RangeOfRange(text, {1, 4}), (Range{1, 9}));
  EXPECT_EQ(utf8RangeOfRange(text, {kNotFound, 0}).location, kNotFound);
}

}  // namespace
}  // namespace quillora
