// SPDX-License-Identifier: Apache-2.0
#include "quillora/separation/utf8.h"

#include <gtest/gtest.h>

#include "quillora/platform/text/utf.h"
#include "quillora/separation/wildcard.h"
#include "quillora/separation/word_separation.h"

namespace quillora {
namespace {

TEST(SeparationUtf8, WordsAsTheUtf16Forms) {
  // The accented letters take two bytes but one UTF-16 unit, and the four escaped bytes become a
  // surrogate pair, so offsets differ between the two forms.
  const char* texts[] = {"", "pi is 3.14", "Hello, world!", "naïve café — Über \xF0\x9F\x98\x80 ok", "Hi. Ho! Hum"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    const std::u16string t16 = utf16FromUtf8(t);
    EXPECT_EQ(numberOfWordsUsingDefaultSeparation(t), numberOfWordsUsingDefaultSeparation(t16));
    auto words = wordsUsingDefaultSeparation(t);
    auto words16 = wordsUsingDefaultSeparation(std::u16string_view(t16));
    // ASSERT leaves the test on a difference, so checking `words` alone below is enough before
    // both optionals are dereferenced.
    ASSERT_EQ(words.has_value(), words16.has_value());
    if (words) {
      ASSERT_EQ(words->size(), words16->size());
      for (std::size_t i = 0; i < words->size(); ++i) EXPECT_EQ((*words)[i], utf8FromUtf16((*words16)[i]));
    }
    auto parts = componentsUsingDefaultSeparation(t);
    auto parts16 = componentsUsingDefaultSeparation(std::u16string_view(t16));
    // The loop indexes both lists by the size of the first, so unequal sizes must stop the test
    // here.
    ASSERT_EQ(parts.size(), parts16.size());
    for (std::size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(parts[i], utf8FromUtf16(parts16[i]));
  }
}

TEST(SeparationUtf8, Wildcards) {
  struct Case {
    std::string_view text, pattern;
    bool like, unixLike, likeNoCase, unixLikeNoCase;
  } cases[] = {
      {"IMG_0042.JPG", "IMG_[0-9]???.JPG", false, true, false, true},
      {"img_0042.jpg", "IMG_[0-9]*.JPG", false, false, false, true},
      {"Über.txt", "*.txt", true, true, true, true},
      {"über", "ÜBER", false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " ~ " + std::string(c.pattern));
    EXPECT_EQ(isLikeWildcard(c.text, c.pattern), c.like);
    EXPECT_EQ(isLikeUnixWildcard(c.text, c.pattern), c.unixLike);
    EXPECT_EQ(isCaseInsensitiveLikeWildcard(c.text, c.pattern), c.likeNoCase);
    EXPECT_EQ(isCaseInsensitiveLikeUnixWildcard(c.text, c.pattern), c.unixLikeNoCase);
  }
  // The byte 0xFE never occurs in UTF-8. The text is valid here, so the exception must come from
  // decoding the pattern.
  EXPECT_THROW((void)isLikeWildcard("a", "\xFE"), InvalidUtf8);
}

}  // namespace
}  // namespace quillora
