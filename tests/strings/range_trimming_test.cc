// SPDX-License-Identifier: Apache-2.0
#include "quillora/strings/range_trimming.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillora {
namespace {

// Checks how a range of a text is narrowed until no blank is left at either end, and the copy made
// from such a range. A range may reach past the text and is clipped to it. When nothing remains,
// the result is the empty range at the original range's end.
TEST(TrimSpacesInRange, Ranges) {
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  struct Case {
    const char* name;
    std::u16string_view text;
    Range range;
    bool feeds;
    Range want;
  };
  // The end is computed from the range as given: {5, 3} on two units gives {8, 0}. Where that sum
  // would overflow, it stays at the largest value.
  const Case cases[] = {
      {"both ends", u" ab\n", {0, 4}, true, {1, 2}},
      {"blanks only give the empty range at the end", u"word   ", {4, 3}, true, {7, 0}},
      {"an empty range stays where it ends", u"ab", {1, 0}, true, {1, 0}},
      {"a trailing LF stays without feeds", u"a\n", {0, 2}, false, {0, 2}},
      {"and goes with them", u"a\n", {0, 2}, true, {0, 1}},
      {"a part of the text", u"x  a b  y", {1, 7}, false, {3, 3}},
      {"reaching past the end", u"ab ", {0, 10}, false, {0, 2}},
      {"wholly past the end", u"ab", {5, 3}, false, {8, 0}},
      {"a huge length does not wrap", u"ab", {1, kMax}, false, {1, 1}},
      {"nothing left, huge length saturates", u"a ", {1, kMax}, false, {kMax, 0}},
      {"NUL is trimmed like a blank", std::u16string_view(u"\0a\0", 3), {0, 3}, false, {1, 1}},
      {"U+000B is white but no space", u"\u000Ba", {0, 2}, false, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(trimSpacesInRange(c.text, c.range, c.feeds), c.want);
    if (c.feeds) {
      EXPECT_EQ(trimWhiteSpacesInRange(c.text, c.range), c.want);
    }
  }
}

TEST(StringByTrimmingSpacesInRange, Texts) {
  EXPECT_EQ(stringByTrimmingSpacesInRange(u"ab ", {0, 10}, false), u"ab");
  EXPECT_EQ(stringByTrimmingSpacesInRange(u"  ", {0, 2}, false), u"");
  // The range covers "\n b". With feeds trimmed only b is left; without them the feed stops the
  // trimming and shields the blank behind it.
  EXPECT_EQ(stringByTrimmingSpacesInRange(u"a\n b", {1, 3}, true), u"b");
  EXPECT_EQ(stringByTrimmingSpacesInRange(u"a\n b", {1, 3}, false), u"\n b");
}

}  // namespace
}  // namespace quillora
