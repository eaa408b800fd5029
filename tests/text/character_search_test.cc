#include "text/character_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace quillora {
namespace {

TEST(FindCharacter, Positions) {
  constexpr std::size_t none = kNotFound;
  struct Case {
    const char* name;
    std::u16string_view text;
    char16_t c;
    std::size_t start;
    bool caseInsensitive;
    std::size_t want;
  };
  const Case cases[] = {
      {"first of several", u"axx", u'x', 0, false, 1},
      {"from a start on it", u"axx", u'x', 2, false, 2},
      {"start at the end", u"axx", u'x', 3, false, none},
      {"start far beyond", u"axx", u'x', 1000, false, none},
      {"empty text", u"", u'x', 0, false, none},
      {"absent", u"abc", u'z', 0, false, none},
      {"case-sensitive lower case finds itself only", u"Aa", u'a', 0, false, 1},
      {"case-sensitive upper case finds itself only", u"aA", u'A', 0, false, 1},
      {"ignoring case", u"ba", u'A', 0, true, 1},
      {"ignoring case, the other way", u"bA", u'a', 0, true, 1},
      {"ignoring case from a start", u"AbA", u'a', 1, true, 2},
      {"uncased unit ignoring case", u"a\u201Cb", u'\u201C', 0, true, 1},
      {"sharp s has no one-unit upper case", u"S\u00DF", u'\u00DF', 0, true, 1},
      {"NUL is a unit", std::u16string_view(u"a\0b", 3), u'\0', 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(findCharacter(c.text, c.c, c.start, c.caseInsensitive), c.want);
  }
}

TEST(FindCharacter, NotFoundIsTheLargestSigned64BitInteger) {
  EXPECT_EQ(findCharacter(u"a", u'b'), static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max()));
}

}  // namespace
}  // namespace quillora
