// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/dumps.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

// Fixes the exact layout of two text dumps of UTF-16 units, one in rows of twelve with the
// characters in front, the other as a C array; empty text gives no dump.
TEST(DumpText, LinesOfTwelve) {
  EXPECT_EQ(dumpText(u"hello"), u"hello       : 0068 0065 006c 006c 006f \n");
  EXPECT_EQ(dumpText(u""), std::nullopt);
  EXPECT_EQ(dumpText(u"abcdefghijkl"),
            u"abcdefghijkl: 0061 0062 0063 0064 0065 0066 0067 0068 0069 006a 006b 006c \n");
  // Fourteen units need two rows, and the dump then gains an extra line feed at each end, which a
  // single row lacks. The short row is padded to twelve columns so that the colons line up.
  EXPECT_EQ(dumpText(u"abcdefghijklM\u00E9"),
            u"\nabcdefghijkl: 0061 0062 0063 0064 0065 0066 0067 0068 0069 006a 006b 006c \n"
            u"M\u00E9          : 004d 00e9 \n\n");
}

TEST(DumpAsArrayText, EightValuesARow) {
  EXPECT_EQ(dumpAsArrayText(u"hi"), u"\nhi:\nunichar string[] = {\n\t0x0068, 0x0069\n};\n ");
  // With nine values the eighth keeps its comma before the row break.
  EXPECT_EQ(dumpAsArrayText(u"abcdefghi"),
            u"\nabcdefghi:\nunichar string[] = {\n\t"
            u"0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068,\n\t"
            u"0x0069\n};\n ");
  EXPECT_EQ(dumpAsArrayText(u"abcdefgh"),
            u"\nabcdefgh:\nunichar string[] = {\n\t"
            u"0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068\n};\n ")
      << "the last value closes the array, even on a row's end";
  EXPECT_EQ(dumpAsArrayText(u""), std::nullopt);
}

}  // namespace
}  // namespace quillora
