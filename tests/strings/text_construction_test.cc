// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/text_construction.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

// std::nullopt stands for "no string" in these tests, apart from an empty string. With no first
// part the result is none, while none among the later parts ends the list, so the u"c" behind it
// is dropped. Empty strings still count as parts, so two of them are joined into a lone dot.
TEST(StringWithComponents, Joins) {
  EXPECT_EQ(stringWithComponents(u"a", {u"b", u"c"}), u"a.b.c");
  EXPECT_EQ(stringWithComponents(u"a"), u"a");
  EXPECT_EQ(stringWithComponents(u"a", {u"b", std::nullopt, u"c"}), u"a.b") << "the list ends at none";
  EXPECT_EQ(stringWithComponents(std::nullopt, {u"b"}), std::nullopt);
  EXPECT_EQ(stringWithComponents(u"", {u""}), u".");
}

TEST(IsStringEmpty, NoneAndEmpty) {
  EXPECT_TRUE(isStringEmpty(std::nullopt));
  EXPECT_TRUE(isStringEmpty(u""));
  EXPECT_FALSE(isStringEmpty(u"a"));
  EXPECT_TRUE(isStringNotEmpty(u"a"));
  EXPECT_FALSE(isStringNotEmpty(std::nullopt));
}

TEST(StringWithCString, Bytes) {
  EXPECT_EQ(stringWithCString("caf\xE9!", 4, NSISOLatin1StringEncoding), u"caf\u00E9");
  EXPECT_EQ(stringWithCString("a\0b", 3, NSUTF8StringEncoding), std::u16string(u"a\0b", 3));
  EXPECT_EQ(stringWithCString(nullptr, 3, NSUTF8StringEncoding), std::nullopt);
  EXPECT_EQ(stringWithCString("\xFF", 1, NSUTF8StringEncoding), std::nullopt);
  EXPECT_EQ(stringWithNullTerminatedCString("ab\0cd", NSUTF8StringEncoding), u"ab");
  EXPECT_EQ(stringWithNullTerminatedCString(nullptr, NSUTF8StringEncoding), std::nullopt);
  EXPECT_EQ(initWithCString("\x82\xA0", 2, NSShiftJISStringEncoding), u"\u3042");
  EXPECT_EQ(stringWithData("\xC6", NSWindowsCP1251StringEncoding), u"\u0416");
  // 99 has no converter, so the answer is none even for a plain letter.
  EXPECT_EQ(stringWithData("a", 99), std::nullopt);
  EXPECT_EQ(stringWithCharacter(u'x'), u"x");
  EXPECT_EQ(initWithCharacter(u'\0'), std::u16string(1, u'\0'));
}

}  // namespace
}  // namespace quillora
