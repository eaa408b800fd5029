// SPDX-License-Identifier: Apache-2.0
#include "quillora/text/rotation.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(StringByRotating13, Letters) {
  struct Case {
    const char* name;
    std::u16string_view in, want;
  };
  const Case cases[] = {
      {"word", u"Hello", u"Uryyb"},
      {"ends of the alphabets", u"azAZmnMN", u"nmNMzaZA"},
      {"neighbours of the letters stay", u"@[`{", u"@[`{"},
      {"digits and punctuation stay", u"0123456789 .,;!?\n", u"0123456789 .,;!?\n"},
      {"accented and other scripts stay", u"\u00E9\u00C5\u0391\u0430\uFF21", u"\u00E9\u00C5\u0391\u0430\uFF21"},
      {"units that fold into a..z stay", u"\u0141\u0161\u2061\uFF41", u"\u0141\u0161\u2061\uFF41"},
      {"surrogate pair stays", u"\U0001D400x", u"\U0001D400k"},
      {"empty", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stringByRotating13(c.in), c.want);
    // Two turns of 13 make 26, a full alphabet, so a second call must give the input back: "Hello"
    // goes to "Uryyb" and returns.
    EXPECT_EQ(stringByRotating13(stringByRotating13(c.in)), c.in);
  }
}

TEST(StringByRotating13, EveryUnitAgainstTheDefinition) {
  std::u16string all(0x10000, u'\0');
  // Each index is stored as its own unit, lone surrogates included, so rotated[i] is the answer
  // for unit i. The counter is wider than char16_t, which would wrap at 0xFFFF and never reach
  // 0x10000.
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char16_t>(i);
  std::u16string rotated = stringByRotating13(all);
  for (std::size_t i = 0; i < all.size(); ++i) {
    char16_t want = static_cast<char16_t>(i);
    // For 'z' the offset is 25, and (25 + 13) % 26 = 12 gives 'm'; without the remainder it would
    // run past the alphabet.
    if (i >= u'a' && i <= u'z') want = static_cast<char16_t>(u'a' + (i - u'a' + 13) % 26);
    if (i >= u'A' && i <= u'Z') want = static_cast<char16_t>(u'A' + (i - u'A' + 13) % 26);
    ASSERT_EQ(rotated[i], want) << "unit " << i;
  }
}

TEST(StringByRotating, Places) {
  struct Case {
    // Unsigned, so that UINT64_MAX arrives as 2^64 - 1, 15 places on; taken as -1 it would give
    // zyZY! instead of poPO!.
    std::uint64_t n;
    std::u16string_view want;
  };
  const Case cases[] = {
      {0, u"azAZ!"}, {1, u"baBA!"}, {25, u"zyZY!"}, {26, u"azAZ!"}, {27, u"baBA!"},
      {13, u"nmNM!"}, {UINT64_MAX, u"poPO!"},  // 2^64 - 1 = 15 mod 26
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(stringByRotating(u"azAZ!", c.n), c.want);
  }
}

// A negative count turns back: -1 undoes 1, and the count is taken modulo 26
// on the right side of zero (-27 is 25 places on, not a wrong-way remainder).
TEST(StringByRotating, NegativePlaces) {
  struct Case {
    std::int64_t n;
    std::u16string_view want;
  };
  const Case cases[] = {
      {-1, u"zyZY!"}, {-25, u"baBA!"}, {-26, u"azAZ!"}, {-27, u"zyZY!"}, {-13, u"nmNM!"},
      {INT64_MIN, u"srSR!"},  // -2^63 = 18 mod 26, with no overflow on the way
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(stringByRotating(u"azAZ!", c.n), c.want);
  }
  EXPECT_EQ(stringByRotating(stringByRotating(u"Hello, World", 5), -5), u"Hello, World");
  std::u16string text = u"abc";
  // The in-place form with a negative count: 'a' and 'b' wrap to 'y' and 'z', and 'c' goes
  // straight to 'a'.
  rotate(text, -2);
  EXPECT_EQ(text, u"yza");
}

}  // namespace
}  // namespace quillora
